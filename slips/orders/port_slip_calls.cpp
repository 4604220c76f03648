// qdxcall registrations of the slips written to a port, under frmTM88II.NAME
// and NAME. They print on the form's default object, so a copy and the next
// kitchen slip see the title and number the call before left, also across
// the lines of "qdxcall -".
#include "core/calls.h"
#include "data/db_call.h"
#include "slips/kitchen/port_kitchen_slips.h"
#include "slips/orders/port_order_slips.h"
#include "slips/orders/print_form.h"

namespace qdx {
namespace {

void registerFormCall(const char* name, const char* usage, ArgLimit most, const CallFn& fn) {
    registerDbCall(QStringLiteral("frmTM88II.") + QString::fromLatin1(name), QString::fromLatin1(usage), most, fn);
    registerDbCall(QString::fromLatin1(name), QString::fromLatin1(usage), most, fn);
}

std::optional<QString> optionalArg(const CallArgs& a, qsizetype i) {
    return a.has(i) ? std::optional<QString>(a.str(i)) : std::nullopt;
}

} // namespace

QDX_REGISTER_CALLS {
    registerFormCall("TM_LPTorder", "pvOrderPID pvOrderTime pvLPTport [pvCopy] [pvOrderDate]", 5, [](CallArgs& a) -> CallResult {
        return TM_LPTorder(defaultOrderPrintForm(), {a.str(0), a.str(1), a.str(2), optionalArg(a, 3), optionalArg(a, 4)});
    });
    registerFormCall("TM_LPTpack", "pvTblName pvTblSeq pvOrderTime pvLPTport", 4,
                     [](CallArgs& a) -> CallResult { return TM_LPTpack(a.str(0), a.str(1), a.str(2), a.str(3)); });
    registerFormCall("TM_LPTtogo", "pvTblName pvTblSeq pvOrderTime pvLPTport", 4,
                     [](CallArgs& a) -> CallResult { return TM_LPTtogo(a.str(0), a.str(1), a.str(2), a.str(3)); });
    registerFormCall("TM_LPTKPort", "pvOrderPID pvOrderTime pvKPort pvLPTport pvPrintList pvPrintItem", 6,
                     [](CallArgs& a) -> CallResult {
                         return TM_LPTKPort(defaultOrderPrintForm(), {a.str(0), a.str(1), a.str(2), a.str(3), a.str(4), a.str(5)});
                     });
    using ListFn = bool (*)(const QString&, const QString&, const QString&);
    const std::pair<const char*, ListFn> lists[] = {
        {"TM_LptKLIST", &TM_LptKLIST}, {"TM_KLIST_WQ", &TM_KLIST_WQ}, {"TM_KLIST_WQ58", &TM_KLIST_WQ58}};
    for (const auto& [name, fn] : lists)
        registerFormCall(name, "pvOrderPID pvOrderTime pvLPTport", 3,
                         [fn = fn](CallArgs& a) -> CallResult { return fn(a.str(0), a.str(1), a.str(2)); });
}

} // namespace qdx
