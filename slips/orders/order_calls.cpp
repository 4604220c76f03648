// qdxcall registrations of the order slips. The order print form frmTM88II
// of qdxcall is the default form object: it stays loaded between lines of
// "qdxcall -", so a copy finds the title the slip before it left.
#include "slips/orders/print_form.h"
#include "core/calls.h"
#include "common/format.h"
#include "data/db_call.h"
#include "slips/orders/order_list.h"
#include "slips/orders/order_service.h"
#include "slips/orders/order_slip.h"

namespace qdx {
namespace {

// A missing argument gives nullopt, which the slips can tell apart from an argument passed as an
// empty string.
std::optional<QString> optionalArg(const CallArgs& a, qsizetype i) {
    return a.has(i) ? std::optional<QString>(a.str(i)) : std::nullopt;
}

// Arguments are read by position: 0 is the order id, 1 the time, 2 the preview flag, and 3 to 5
// are the optional copy, date and printer.
OrderSlipArgs slipArgs(const CallArgs& a) {
    OrderSlipArgs s;
    s.orderPID = a.str(0);
    s.orderTime = a.str(1);
    s.preview = a.flag(2);
    s.copy = optionalArg(a, 3);
    s.orderDate = optionalArg(a, 4);
    s.printer = optionalArg(a, 5);
    return s;
}

// A procedure of a form under FORM.NAME and, as no other form holds one of
// that name, under NAME; it runs on the shared connection.
void registerFormCall(const char* form, const char* name, const char* usage, ArgLimit most, const CallFn& fn) {
    // The same function is registered under both names, with the same usage text and argument
    // limit.
    registerDbCall(QString::fromLatin1(form) + QLatin1Char('.') + QString::fromLatin1(name), QString::fromLatin1(usage), most, fn);
    registerDbCall(QString::fromLatin1(name), QString::fromLatin1(usage), most, fn);
}

// Form values that FORM.Get and FORM.Set reach.
QString* formValue(OrderPrintForm& f, const QString& name) {
    // Names are matched case-insensitively, so "orderslipTitle" finds OrderSlipTitle. The returned
    // pointer lets Get read and Set write the same field.
    if (name.compare(QLatin1String("OrderSlipTitle"), Qt::CaseInsensitive) == 0) return &f.OrderSlipTitle;
    if (name.compare(QLatin1String("OrderSlipTime"), Qt::CaseInsensitive) == 0) return &f.OrderSlipTime;
    if (name.compare(QLatin1String("ServiceRate"), Qt::CaseInsensitive) == 0) return &f.ServiceRate;
    return nullptr;
}

} // namespace

QDX_REGISTER_CALLS {
    const char* slipUsage = "pvOrderPID pvOrderTime pvPreview [pvCopy] [pvOrderDate] [pvPrinter]";
    using SlipFn = bool (*)(OrderPrintForm&, const OrderSlipArgs&);
    const std::pair<const char*, SlipFn> slips[] = {
        {"PrintOrderS1", &PrintOrderS1},
        {"PrintOrder58S1", &PrintOrder58S1},
        {"PrintOrder_VQ", &PrintOrder_VQ},
        {"PrintOrder_QK", &PrintOrder_QK},
    };
    for (const auto& [name, fn] : slips) {
        // The init-capture copies the function pointer into each call, so the call no longer
        // depends on the loop's array.
        registerFormCall("frmTM88II", name, slipUsage, 6, [fn = fn](CallArgs& a) -> CallResult {
            return fn(defaultOrderPrintForm(), slipArgs(a));
        });
    }
    registerFormCall("frmTM88II", "CalcOrderService",
                     "pvOPDate pvOrderPID pvAreaNo pvTblNo pvTblName [pvService] [pvOrderAmt] [pvDeductAmt]", 8,
                     [](CallArgs& a) -> CallResult {
                         // The three amounts are in-out values. They start from the caller's
                         // arguments and are written back as references after the calculation,
                         // even when it returns false.
                         double service = a.number(5), amount = a.number(6), deduct = a.number(7);
                         const bool ok = CalcOrderService(defaultOrderPrintForm().ServiceRate, a.str(0), a.str(1), a.str(2),
                                                          a.str(3), a.str(4), service, amount, deduct);
                         // Each written-back amount is formatted by plainNumber.
                         a.setRef(QStringLiteral("pvService"), plainNumber(service));
                         a.setRef(QStringLiteral("pvOrderAmt"), plainNumber(amount));
                         a.setRef(QStringLiteral("pvDeductAmt"), plainNumber(deduct));
                         return ok;
                     });
    registerFormCall("frmTM88II", "GetEngName", "itemName", 1, [](CallArgs& a) -> CallResult { return GetEngName(a.str(0)); });
    registerFormCall("frmTM88II", "CheckNewOrderData", "orderDate pvOrderPID pvOrderTime", 3,
                     [](CallArgs& a) -> CallResult { return CheckNewOrderData(a.str(0), a.str(1), a.str(2)); });
    registerFormCall("fmQDXPrintSlip", "PrintOrderList", "pvOrderPID", 1, [](CallArgs& a) -> CallResult {
        // The id is copied so it can be passed by reference and then handed back through the
        // pvOrderPID reference. The call itself returns no value.
        QString pid = a.str(0);
        PrintOrderList(pid);
        a.setRef(QStringLiteral("pvOrderPID"), pid);
        return std::monostate{};
    });

    // The form's other values stay with the Get registered before this one.
    const CallEntry* prior = findCall(QStringLiteral("frmTM88II.Get"));
    const CallFn priorGet = prior ? prior->fn : CallFn();
    registerCall(QStringLiteral("frmTM88II.Get"), QStringLiteral("name"), 1, [priorGet](CallArgs& a) -> CallResult {
        // Lookup order: first the three fields Set can also write, then KPortSlipNo, which only
        // Get reaches, then the Get registered earlier, and error 438 when none of these has the
        // name.
        if (QString* v = formValue(defaultOrderPrintForm(), a.str(0))) return *v;
        if (a.str(0).compare(QLatin1String("KPortSlipNo"), Qt::CaseInsensitive) == 0) return defaultOrderPrintForm().KPortSlipNo;
        if (priorGet) return priorGet(a);
        throw QdxError(438, QStringLiteral("Object doesn't support this property or method"));
    });
    registerCall(QStringLiteral("frmTM88II.Set"), QStringLiteral("name value"), 2, [](CallArgs& a) -> CallResult {
        // Set has no earlier handler to fall back on, so any name outside the three fields,
        // KPortSlipNo included, raises error 438.
        const QString value = a.str(1);
        QString* v = formValue(defaultOrderPrintForm(), a.str(0));
        if (!v) throw QdxError(438, QStringLiteral("Object doesn't support this property or method"));
        *v = value;
        return std::monostate{};
    });
    registerCall(QStringLiteral("frmTM88II.Unload"), QString(), 0, [](CallArgs&) -> CallResult {
        // Unload calls reload() on the same default form object and returns no value.
        defaultOrderPrintForm().reload();
        return std::monostate{};
    });
}

} // namespace qdx
