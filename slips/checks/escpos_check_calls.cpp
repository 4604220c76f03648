// qdxcall registrations of the ESC/POS guest checks and the barcode check
// digits.
#include "common/barcode_digits.h"
#include "common/globals.h"
#include "core/calls.h"
#include "slips/checks/check_values.h"
#include "data/connection.h"
#include "data/qdx6_settings.h"
#include "slips/checks/check_barcodes.h"
#include "slips/checks/check_escpos_entry.h"

namespace qdx {
namespace {

using check_values::ensureCheckSettings;

} // namespace

// The four ESC/POS layouts share one signature, so a table drives their registration. Each gets a
// bare name and a frmTM88II-prefixed name, both bound to the same call.
QDX_REGISTER_CALLS {
    using Print = bool (*)(const QString&, const QString&, const QString&, const QString&);
    const std::pair<const char*, Print> layouts[] = {
        {"PrintCheckVSPDC", &PrintCheckVSPDC}, {"PrintCheckQunoS", &PrintCheckQunoS},
        {"PrintCheckBarCode", &PrintCheckBarCode}, {"PrintCheck58mm", &PrintCheck58mm}};
    for (const auto& [name, fn] : layouts) {
        // The init-capture copies the function pointer into the lambda, so each registered call
        // keeps its own layout after the loop moves on.
        const CallFn call = [fn = fn](CallArgs& a) -> CallResult {
            ensureCheckSettings();
            return fn(a.str(0), a.str(1), a.str(2), a.str(3));
        };
        registerCall(QStringLiteral("frmTM88II.") + QLatin1String(name), "printer checkNo [changeMsg] [rePrintFlag]", 4, call);
        registerCall(name, "printer checkNo [changeMsg] [rePrintFlag]", 4, call);
    }
    // The pieces of a check as the transports would send them, one a line.
    registerCall("EscPosCheckPieces", "layout(VSPDC|QunoS|BarCode|58mm) checkNo [rePrintFlag]", 3, [](CallArgs& a) -> CallResult {
        // Returns the listing of what would be sent instead of printing: the opening pieces
        // always, and the check's own pieces only when the check row is found. The check is read
        // with vspdcLayout whatever layout name is given; only the policy and its settings follow
        // the argument.
        const QString checkNo = a.str(1), rePrintFlag = a.str(2);
        ensureCheckSettings();
        const EscPosCheckPolicy& policy = escPosCheckPolicy(a.str(0));
        const GuestCheck check = readGuestCheck(checkNo, vspdcLayout());
        if (!check.found) return escPosCheckOpening(policy).listing();
        EscPosCheckSettings settings = loadEscPosCheckSettings(policy);
        // rePrintFlag is set from the call argument after loading, so it replaces whatever
        // loadEscPosCheckSettings put there.
        settings.rePrintFlag = rePrintFlag;
        CheckPieces all = escPosCheckOpening(policy);
        all.append(buildEscPosCheck(check, policy, settings));
        return all.listing();
    });
    const CallFn checkSum = [](CallArgs& a) -> CallResult { return CheckSum21(a.str(0)); };
    registerCall("frmTM88II.CheckSum21", "code", 1, checkSum);
    registerCall("CheckSum21", "code", 1, checkSum);
    registerCall("CheckDigitA", "code", 1, [](CallArgs& a) -> CallResult { return QString(checkDigitA(a.str(0))); });
    registerCall("CheckDigitB", "code", 1, [](CallArgs& a) -> CallResult { return QString(checkDigitB(a.str(0))); });
}

} // namespace qdx
