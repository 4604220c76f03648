// qdxcall registrations of the QR slips, tickets, vouchers, the auto-item
// slip and the charge-account bill, each as frmTM88II.NAME and NAME. Each
// prints True when it printed and False otherwise.
#include "core/calls.h"
#include "data/db_call.h"
#include "slips/orders/auto_item_slips.h"
#include "slips/orders/print_form.h"
#include "slips/orders/qr_slips.h"
#include "slips/orders/tickets.h"

namespace qdx {
namespace {

// Registers one handler under two names, "frmTM88II.NAME" and the bare NAME, with the same usage
// text, argument limit and function, so either spelling runs the same code.
void registerTicketCall(const char* name, const char* usage, ArgLimit most, const CallFn& fn) {
    registerDbCall(QStringLiteral("frmTM88II.") + QString::fromLatin1(name), QString::fromLatin1(usage), most, fn);
    registerDbCall(QString::fromLatin1(name), QString::fromLatin1(usage), most, fn);
}

} // namespace

// Each lambda maps positional call arguments onto one printing function and returns its boolean as
// the call's result.
QDX_REGISTER_CALLS {
    registerTicketCall("PrintTagFans", "pvOrderPID [pvPrinter]", 2, [](CallArgs& a) -> CallResult {
        // The order id is copied into a local because PrintTagFans takes it by non-const
        // reference.
        QString pid = a.str(0);
        const bool ok = PrintTagFans(pid, a.str(1));
        // The possibly changed id is written back to the caller's pvOrderPID by name. This happens
        // whatever `ok` is, so the caller sees the id as PrintTagFans left it even when printing
        // failed.
        a.setRef(QStringLiteral("pvOrderPID"), pid);
        return ok;
    });
    registerTicketCall("DWMorv_PrintQRCode", "pvPrinter pvOrderPID pbCut", 3,
                       [](CallArgs& a) -> CallResult { return DWMorv_PrintQRCode(a.str(0), a.str(1), a.flag(2)); });
    registerTicketCall("PrintMKTQRCode", "", 0, [](CallArgs&) -> CallResult { return PrintMKTQRCode(); });
    registerTicketCall("Print_UMRoke_QRCode", "psText psCode", 2,
                       [](CallArgs& a) -> CallResult { return Print_UMRoke_QRCode(a.str(0), a.str(1)); });
    registerTicketCall("TestQR", "", 0, [](CallArgs&) -> CallResult { return TestQR(); });

    registerTicketCall("Print_PromoTK", "psType", 1, [](CallArgs& a) -> CallResult { return Print_PromoTK(a.str(0)); });
    registerTicketCall("Print_WAF_Promo", "psType", 1, [](CallArgs& a) -> CallResult { return Print_WAF_Promo(a.str(0)); });
    registerTicketCall("Print_TK_VUL", "psType", 1, [](CallArgs& a) -> CallResult { return Print_TK_VUL(a.str(0)); });
    registerTicketCall("Print_PromoTK_2Z7Q", "psType pvCheckNo [pvRemarkL1]", 3,
                       [](CallArgs& a) -> CallResult { return Print_PromoTK_2Z7Q(a.str(0), a.str(1), a.str(2)); });
    registerTicketCall("Print_TK_D100KEF", "pvPrinter pvPOHead pvCheckNo", 3,
                       [](CallArgs& a) -> CallResult { return Print_TK_D100KEF(a.str(0), a.str(1), a.str(2)); });
    registerTicketCall("Print_TK_TORVAN", "pvPort", 1, [](CallArgs& a) -> CallResult { return Print_TK_TORVAN(a.str(0)); });
    registerTicketCall("Print_Promo_ZX", "pvPrintPort", 1, [](CallArgs& a) -> CallResult { return Print_Promo_ZX(a.str(0)); });

    registerTicketCall("PrintAutoItem", "pvCPrinter pvCheckNo pvAutoItemCode", 3, [](CallArgs& a) -> CallResult {
        // Only PrintAutoItem and PrintSignBill_PIM are handed the default order print form; the
        // ticket functions reach it, or their port, themselves.
        return PrintAutoItem(defaultOrderPrintForm(), a.str(0), a.str(1), a.str(2));
    });
    registerTicketCall("PrintSignBill_PIM", "pvCheckNo pvType", 2,
                       [](CallArgs& a) -> CallResult { return PrintSignBill_PIM(defaultOrderPrintForm(), a.str(0), a.str(1)); });
}

} // namespace qdx
