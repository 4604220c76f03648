// qdxcall registration of the stand-alone 58-mm list:
// frmTMSlip.PrintList58 ORDERPID ORDERTIME KPORT PRINTER PRINTLIST PRINTITEM [PREVIEW];
// after the result it prints "KPortSlipNo=" of the list.
#include "core/calls.h"
#include "slips/kitchen/kitchen_common.h"
#include "slips/kitchen/kitchen_form.h"
#include "slips/kitchen/kitchen_list58.h"

namespace qdx {
QDX_REGISTER_CALLS {
    registerCall("frmTMSlip.PrintList58", "orderPID orderTime kport printer printList printItem [preview]", 7,
                 [](CallArgs& a) -> CallResult {
                     ensureKitchenSettings();
                     const bool ok = PrintList58({a.str(0), a.str(1), a.str(2), a.str(3), a.str(4), a.str(5), a.flag(6), {}});
                     a.setRef(QStringLiteral("KPortSlipNo"), QString::number(kitchenSlipForm().KPortSlipNo));
                     return ok;
                 });
}
} // namespace qdx
