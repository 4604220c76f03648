// qdxcall registrations of the further drawn guest checks, the paged check
// of the print form and the guest check of the kitchen-slip form.
#include "common/globals.h"
#include "core/calls.h"
#include "data/connection.h"
#include "data/qdx6_settings.h"
#include "slips/checks/check_call_settings.h"
#include "slips/checks/check_variant_entries.h"
#include "slips/checks/paged_check.h"
#include "slips/kitchen/kitchen_form.h"
#include "slips/orders/print_form.h"

namespace qdx {
namespace {

using Variant = bool (*)(OrderPrintForm&, const QString&, const QString&, bool, const QString&, const QString&);

// Under its own name and with its form's name in front.
void registerVariant(const char* name, Variant fn) {
    const CallFn call = [fn](CallArgs& a) -> CallResult {
        ensureCheckCallSettings();
        return fn(defaultOrderPrintForm(), a.str(0), a.str(1), previewArg(a.str(2)), a.str(3), a.str(4));
    };
    registerCall(QLatin1String(name), QStringLiteral("printer checkNo preview [changeMsg] [rePrintFlag]"), 5, call);
    registerCall(QStringLiteral("frmTM88II.") + QLatin1String(name), QStringLiteral("printer checkNo preview [changeMsg] [rePrintFlag]"), 5, call);
}

} // namespace

QDX_REGISTER_CALLS {
    registerVariant("PrintCheck58S1", &PrintCheck58S1);
    registerVariant("PrintCheckS1INV", &PrintCheckS1INV);
    registerVariant("PrintCheckS1INV_S", &PrintCheckS1INV_S);
    const CallFn noPreview = [](CallArgs& a) -> CallResult {
        ensureCheckCallSettings();
        return PrintCheckS1_NF(defaultOrderPrintForm(), a.str(0), a.str(1), a.str(2), a.str(3));
    };
    registerCall("PrintCheckS1_NF", "printer checkNo [changeMsg] [rePrintFlag]", 4, noPreview);
    registerCall("frmTM88II.PrintCheckS1_NF", "printer checkNo [changeMsg] [rePrintFlag]", 4, noPreview);
    // Two forms have a PrintCheck: each is named with its form.
    registerCall("frmTM88II.PrintCheck", "printer checkNo preview", 3, [](CallArgs& a) -> CallResult {
        ensureCheckCallSettings();
        return PrintCheckPaged(defaultOrderPrintForm(), a.str(0), a.str(1), previewArg(a.str(2)));
    });
    registerCall("frmTMSlip.PrintCheck", "printer checkNo preview", 3, [](CallArgs& a) -> CallResult {
        ensureCheckCallSettings();
        return PrintCheckOnKitchenForm(kitchenSlipForm(), a.str(0), a.str(1), previewArg(a.str(2)));
    });
}

} // namespace qdx
