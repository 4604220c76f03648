// qdxcall registrations of the ESC/POS kitchen route, the rush slips and the
// kitchen-display strips. ESCKPortItem is
// registered with the other strips (a line of a round in place of the
// record set).
#include "core/calls.h"
#include "slips/kitchen/kitchen_common.h"
#include "slips/kitchen/kitchen_esc.h"
#include "slips/kitchen/kitchen_form.h"
#include "slips/kitchen/kitchen_kds.h"
#include "slips/kitchen/kitchen_rush.h"

namespace qdx {

// Every kitchen call runs ensureKitchenSettings first, except the two raw text senders, which only
// forward text into an already open document.
QDX_REGISTER_CALLS {
    registerCall("frmTMSlip.ESCKPort", "orderPID orderTime kport printer printList printItem [preview]", 7, [](CallArgs& a) -> CallResult {
        ensureKitchenSettings();
        // The eighth KitchenPortArgs field is left empty, and the optional preview argument is
        // read as a flag.
        KitchenPortArgs args{a.str(0), a.str(1), a.str(2), a.str(3), a.str(4), a.str(5), a.flag(6), QString()};
        const bool ok = ESCKPort(args);
        // KPortSlipNo is handed back by reference even when ESCKPort failed, so the caller gets
        // whatever number the form holds at that point.
        a.setRef(QStringLiteral("KPortSlipNo"), QString::number(kitchenSlipForm().KPortSlipNo));
        return ok;
    });
    registerCall("frmTMSlip.EscText", "deviceContext text", 2, [](CallArgs& a) -> CallResult {
        kitchenEscText(a.integer(0), a.str(1));
        return {};
    });
    registerCall("frmTMSlip.EscTextLF", "deviceContext text", 2, [](CallArgs& a) -> CallResult {
        kitchenEscTextLF(a.integer(0), a.str(1));
        return {};
    });
    registerCall("fmQDXPrintSlip.PrintKPFire", "psRNo", 1, [](CallArgs& a) -> CallResult {
        ensureKitchenSettings();
        PrintKPFire(a.str(0));
        return {};
    });
    registerCall("frmTMSlip.PrintKDSitem", "itemName beginRNo endRNo kport printer printList printItem [ksMark]", 8,
                 [](CallArgs& a) -> CallResult {
                     ensureKitchenSettings();
                     // ksMark is passed in and read back afterwards, so whatever value
                     // PrintKDSitem leaves in it is returned as pvKSMark.
                     QString ksMark = a.str(7);
                     const bool ok = PrintKDSitem(a.str(0), a.str(1), a.str(2), a.str(3), a.str(4), a.str(5), a.str(6), ksMark);
                     a.setRef(QStringLiteral("pvKSMark"), ksMark);
                     return ok;
                 });
}

} // namespace qdx
