// qdxcall registrations of the guest checks written to a port or a file.
#include "common/globals.h"
#include "core/calls.h"
#include "slips/checks/check_values.h"
#include "data/connection.h"
#include "data/qdx6_settings.h"
#include "slips/checks/check_port.h"

namespace qdx {
namespace {

using check_values::ensureCheckSettings;

} // namespace

// Each layout is registered twice, under its frmTM88II-qualified name and its plain name, and both
// names share one callable; TM_LPTCheck takes five arguments and the two layouts in the loop take
// four.
QDX_REGISTER_CALLS {
    const CallFn std = [](CallArgs& a) -> CallResult {
        // The check settings are made sure of on each call, before any argument is passed on to
        // the printer code.
        ensureCheckSettings();
        return TM_LPTCheck(a.str(0), a.str(1), a.str(2), a.str(3), a.str(4));
    };
    registerCall("frmTM88II.TM_LPTCheck", "port|file checkNo [changeMsg] [rePrintFlag] [qrCodeType]", 5, std);
    registerCall("TM_LPTCheck", "port|file checkNo [changeMsg] [rePrintFlag] [qrCodeType]", 5, std);
    using Print = bool (*)(const QString&, const QString&, const QString&, const QString&);
    const std::pair<const char*, Print> layouts[] = {{"TM_LPTCheckINV", &TM_LPTCheckINV}, {"TM_LPTCheckENG", &TM_LPTCheckENG}};
    for (const auto& [name, fn] : layouts) {
        // The init-capture copies this iteration's function pointer into the lambda, so each
        // registered call prints its own layout.
        const CallFn call = [fn = fn](CallArgs& a) -> CallResult {
            ensureCheckSettings();
            return fn(a.str(0), a.str(1), a.str(2), a.str(3));
        };
        registerCall(QStringLiteral("frmTM88II.") + QLatin1String(name), "port|file checkNo [changeMsg] [rePrintFlag]", 4, call);
        // The plain name gets the same callable, so both names behave identically.
        registerCall(name, "port|file checkNo [changeMsg] [rePrintFlag]", 4, call);
    }
}

} // namespace qdx
