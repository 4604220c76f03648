// qdxcall registrations of the kitchen-slip form, under its form name:
// frmTMSlip.PrintKPort, frmTMSlip.IsPrinterInstalled, and the form's
// frmTMSlip.Get NAME, frmTMSlip.Set NAME VALUE and frmTMSlip.Unload. In
// `qdxcall -` the form stays loaded from line to line. The first kitchen
// call of a process runs the common initialisation and the settings loader
// when the caller has not.
#include "common/globals.h"
#include "core/calls.h"
#include "data/connection.h"
#include "data/qdx6_settings.h"
#include "slips/kitchen/kitchen_common.h"
#include "slips/kitchen/kitchen_form.h"
#include "slips/kitchen/kitchen_port.h"

namespace qdx {
QDX_REGISTER_CALLS {
    registerCall("frmTMSlip.PrintKPort", "orderPID orderTime kport printer printList printItem [preview] [noSort]", 8,
                 [](CallArgs& a) -> CallResult {
                     ensureKitchenSettings();
                     KitchenPortArgs args;
                     args.orderPID = a.str(0);
                     args.orderTime = a.str(1);
                     args.kport = a.str(2);
                     args.printer = a.str(3);
                     args.printList = a.str(4);
                     args.printItem = a.str(5);
                     args.preview = a.flag(6);
                     args.noSort = a.str(7);
                     const bool ok = PrintKPort(args);
                     a.setRef(QStringLiteral("KPortSlipNo"), QString::number(kitchenSlipForm().KPortSlipNo));
                     return ok;
                 });
    registerCall("frmTMSlip.IsPrinterInstalled", "printer", 1, [](CallArgs& a) -> CallResult {
        ensureKitchenSettings();
        return kitchenSlipForm().IsPrinterInstalled(a.str(0));
    });
    registerCall("frmTMSlip.Get", "name", 1, [](CallArgs& a) -> CallResult {
        ensureKitchenSettings();
        const std::optional<QString> v = kitchenSlipForm().value(a.str(0));
        if (!v) throw QdxError(ErrInvalidArgument, QStringLiteral("frmTMSlip has no value named ") + a.str(0));
        return *v;
    });
    registerCall("frmTMSlip.Set", "name value", 2, [](CallArgs& a) -> CallResult {
        ensureKitchenSettings();
        if (!kitchenSlipForm().setPublic(a.str(0), a.str(1)))
            throw QdxError(ErrInvalidArgument, QStringLiteral("frmTMSlip: not a public value: ") + a.str(0));
        return {};
    });
    registerCall("frmTMSlip.Unload", "", 0, [](CallArgs&) -> CallResult {
        unloadKitchenSlipForm();
        return {};
    });
}

} // namespace qdx
