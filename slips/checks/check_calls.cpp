// qdxcall registrations of the guest checks.
#include "slips/orders/print_form.h"
#include "core/calls.h"
#include "common/globals.h"
#include "data/connection.h"
#include "data/qdx6_settings.h"
#include "slips/checks/check_call_settings.h"
#include "slips/checks/check_content.h"
#include "slips/checks/check_entry.h"

namespace qdx {

// Both print names share one printCheck function, so a script may call it with or without the
// frmTM88II prefix and get the same result.
QDX_REGISTER_CALLS {
    const CallFn printCheck = [](CallArgs& a) -> CallResult {
        // Runs on every call, so a print from a fresh script still finds the connection and
        // settings that PrintCheckS1 reads.
        ensureCheckCallSettings();
        // The preview argument goes through previewArg, so only True, -1 or 1 previews; every
        // other argument is passed on as text.
        return PrintCheckS1(a.str(0), a.str(1), previewArg(a.str(2)), a.str(3), a.str(4));
    };
    registerCall("frmTM88II.PrintCheckS1", "printer checkNo preview [changeMsg] [rePrintFlag]", 5, printCheck);
    registerCall("PrintCheckS1", "printer checkNo preview [changeMsg] [rePrintFlag]", 5, printCheck);
    // The print form's values a script may look at between calls.
    registerCall("frmTM88II.Get", "name", 1, [](CallArgs& a) -> CallResult {
        // The values read are whatever the shared default print form holds at the time of the
        // call.
        OrderPrintForm& f = defaultOrderPrintForm();
        const std::pair<const char*, QVariant> values[] = {
            {"HeadCheckNo", f.HeadCheckNo}, {"HeadBillTime", f.HeadBillTime}, {"HeadOrderPID", f.HeadOrderPID},
            {"HeadCustTotal", f.HeadCustTotal}, {"HeadCheckAmt", f.HeadCheckAmt}, {"HeadServID", f.HeadServID},
            {"HeadUserID", f.HeadUserID}, {"HeadVIPNo", f.HeadVIPNo}, {"HeadPayLabel", f.HeadPayLabel},
            {"LeftOffset", f.LeftOffset}, {"TopOffset", f.TopOffset}, {"LineWidth", f.LineWidth}, {"PageFootY", f.PageFootY},
            {"elaMsg", f.elaMsg.caption}};
        // Names match case-insensitively, so headcheckno finds HeadCheckNo; the value comes back
        // as its QVariant text.
        for (const auto& [name, value] : values)
            if (a.str(0).compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return value.toString();
        // An unknown name raises an error rather than returning empty text, so a misspelt name
        // shows up in the script.
        throw QdxError(ErrInvalidArgument, QStringLiteral("frmTM88II has no value ") + a.str(0));
    });
    registerCall("ReadGuestCheck", "checkNo [layout]", 2, [](CallArgs& a) -> CallResult {
        ensureCheckCallSettings();
        // The layout defaults to S1; the result is the Name=value text of guestCheckText, one line
        // per value.
        return guestCheckText(readGuestCheck(a.str(0), checkLayout(a.str(1, QStringLiteral("S1")))));
    });
}

} // namespace qdx
