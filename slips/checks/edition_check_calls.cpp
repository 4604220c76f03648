// qdxcall registrations of the edition checks VQ and UZ and the payment
// barcode screen.
#include "common/globals.h"
#include "core/calls.h"
#include "core/run_error.h"
#include "core/val.h"
#include "data/connection.h"
#include "data/qdx6_settings.h"
#include "slips/checks/barcode_screen.h"
#include "slips/checks/check_call_settings.h"
#include "slips/checks/check_edition_checks.h"

namespace qdx {

// Each check and the barcode screen is registered twice, under its bare name and with its form's
// prefix. Both names are bound to the same CallFn, so they behave alike.
QDX_REGISTER_CALLS {
    const CallFn vq = [](CallArgs& a) -> CallResult {
        ensureCheckCallSettings();
        // Only VQ reads a preview argument; UZ passes its four strings straight through.
        return PrintCheck_VQ(a.str(0), a.str(1), previewArg(a.str(2)), a.str(3), a.str(4));
    };
    registerCall("frmTM88II.PrintCheck_VQ", "printer checkNo preview [changeMsg] [rePrintFlag]", 5, vq);
    registerCall("PrintCheck_VQ", "printer checkNo preview [changeMsg] [rePrintFlag]", 5, vq);
    const CallFn uz = [](CallArgs& a) -> CallResult {
        ensureCheckCallSettings();
        return PrintCheck_UZ(a.str(0), a.str(1), a.str(2), a.str(3));
    };
    registerCall("frmTM88II.PrintCheck_UZ", "printer checkNo [changeMsg] [rePrintFlag]", 4, uz);
    registerCall("PrintCheck_UZ", "printer checkNo [changeMsg] [rePrintFlag]", 4, uz);
    const CallFn show = [](CallArgs& a) -> CallResult {
        ensureCheckCallSettings();
        // fontSize and checkAmt arrive as text and go through Val; the barcode and check number
        // stay text.
        return barcodeScreen().ShowBarcode(Val(a.str(0)), a.str(1), Val(a.str(2)), a.str(3));
    };
    registerCall("frmBarcodeScreen.ShowBarcode", "fontSize barcode checkAmt checkNo", 4, show);
    registerCall("ShowBarcode", "fontSize barcode checkAmt checkNo", 4, show);
    registerCall("frmBarcodeScreen.Get", "PrintFlag|Caption", 1, [](CallArgs& a) -> CallResult {
        // Reads the screen's current PrintFlag or Caption without loading the check settings.
        // Names match case-insensitively, and any other name throws ErrInvalidArgument.
        const BarcodeScreen& s = barcodeScreen();
        if (a.str(0).compare(QLatin1String("PrintFlag"), Qt::CaseInsensitive) == 0) return s.PrintFlag;
        if (a.str(0).compare(QLatin1String("Caption"), Qt::CaseInsensitive) == 0) return s.Caption;
        throw QdxError(ErrInvalidArgument, QStringLiteral("frmBarcodeScreen has no value ") + a.str(0));
    });
}

} // namespace qdx
