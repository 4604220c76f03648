// qdxcall registrations of the older paged slips, the order reprint, the
// advance-order slip and the table checklist, on the default order print
// form (it stays loaded between lines of "qdxcall -", so a copy finds the
// title the slip before it left). PrintOrder is held by two forms, so it is
// reachable only as frmTM88II.PrintOrder (the slip-file printer is
// fmQDXPrintSlip.PrintOrder).
#include "core/calls.h"
#include "data/db_call.h"
#include "slips/orders/advance_order_slip.h"
#include "slips/orders/order_reprint.h"
#include "slips/orders/paged_orders.h"
#include "slips/orders/print_form.h"

namespace qdx {
namespace {

std::optional<QString> optionalArg(const CallArgs& a, qsizetype i) {
    return a.has(i) ? std::optional<QString>(a.str(i)) : std::nullopt;
}

void registerOnForm(const char* name, const char* usage, ArgLimit most, const CallFn& fn, bool bareToo = true) {
    registerDbCall(QStringLiteral("frmTM88II.") + QString::fromLatin1(name), QString::fromLatin1(usage), most, fn);
    if (bareToo) registerDbCall(QString::fromLatin1(name), QString::fromLatin1(usage), most, fn);
}

} // namespace

QDX_REGISTER_CALLS {
    registerOnForm("PrintOrder", "pvOrderPID pvOrderTime pvPreview [pvCopy]", 4, [](CallArgs& a) -> CallResult {
        return PrintOrder(defaultOrderPrintForm(), a.str(0), a.str(1), a.flag(2), optionalArg(a, 3));
    }, false);
    registerOnForm("PrintKB", "pvOrderPID pvOrderTime pvKPort pvPreview", 4, [](CallArgs& a) -> CallResult {
        return PrintKB(defaultOrderPrintForm(), a.str(0), a.str(1), a.str(2), a.flag(3));
    });
    registerOnForm("RePrintOrder", "pvOrderPID pvOrderDate [pvItemSum] [pvSplitRemark]", 4, [](CallArgs& a) -> CallResult {
        return RePrintOrder(defaultOrderPrintForm(), a.str(0), a.str(1), optionalArg(a, 2), optionalArg(a, 3));
    });
    registerOnForm("Print_PO", "psOrderNo psType", 2, [](CallArgs& a) -> CallResult {
        return Print_PO(defaultOrderPrintForm(), a.str(0), a.str(1));
    });
    registerOnForm("PrintTblList", "pvCPrinter pvItemDscp pvTblList", 3, [](CallArgs& a) -> CallResult {
        return PrintTblList(defaultOrderPrintForm(), a.str(0), a.str(1), a.str(2));
    });
}

} // namespace qdx
