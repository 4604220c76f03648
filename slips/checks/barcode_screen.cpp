/*
 * Turns a check's barcode request into payment code texts, draws them as Code 39 bars on the
 * screen's own print control, then shows that control modally and returns the cashier's answer.
 * paymentCodeTexts picks the codes by kind and throws QdxError for any value its zero-filled field
 * cannot hold. ShowBarcode runs it and drawCodes inside trapped, so a throw becomes the error
 * record under kProc, the partial document is killed and False comes back with no window.
 * PrintFlag is cleared before each showing and set only by cmdPrint_Click, which showModal calls
 * on the window's answer or, headless, on a scripted Yes or OK.
 */
#include "slips/checks/barcode_screen.h"

#include "common/fixed_width.h"
#include "common/format.h"
#include "core/cp950.h"
#include "core/run_error.h"
#include "core/session_form.h"
#include "core/trap.h"
#include "core/ui.h"
#include "core/windows.h"
#include "data/qdx6_settings.h"
#include "platform/print_preview.h"
#include "platform/print_render.h"
#include "slips/checks/check_barcodes.h"


#include <cstdio>

namespace qdx {
namespace {

const QString kProc = QStringLiteral("frmBarcodeScreen_ShowBarcode");

[[noreturn]] void doesNotFit(const QString& kind, const QString& why) {
    throw QdxError(ErrInvalidArgument, QStringLiteral("payment barcode %1 not shown: %2").arg(kind, why));
}

// The value zero-filled to `width`; a longer one is refused, never cut.
QString field(const QString& kind, const QString& value, int width, const char* what) {
    // Width counts CP950 bytes, so a two-byte character counts twice; "12345" at width 4 throws
    // rather than becoming "2345".
    if (toCp950(value).size() > width) doesNotFit(kind, QStringLiteral("%1 %2 wider than %3").arg(QLatin1String(what), value).arg(width));
    return ZeroFill(value, width);
}

QString amountOf(const QString& kind, double amount) {
    // Only the sign is checked here; the callers check the text's width against their fields.
    if (amount < 0) doesNotFit(kind, QStringLiteral("negative amount %1").arg(plainNumber(amount)));
    return plainNumber(amount);
}

// Twips of one narrow bar and of the bar height at a font size in points:
// a Code 39 character (13 modules) about half an em wide, bars one em high,
// as the barcode font drew them.
double moduleTwips(double points) { return points * 20.0 / 24.0; }
double barHeightTwips(double points) { return points * 20.0; }

QStringList writeHeadlessScreen(PrintView& view) {
    // With an empty stem no page is written and the list is empty.
    const QString stem = newTraceFileStem(QStringLiteral("barcode-screen"), QStringLiteral("-1.png"));
    return stem.isEmpty() ? QStringList() : view.writePngPages(stem);
}

} // namespace

// "CS2-123" gives kind "CS2" and data "123"; the fourth character is skipped whatever it is, and a
// string of three or fewer characters gives empty data.
BarcodeRequest barcodeRequestOf(const QString& barcode) { return {barcode.left(3), barcode.mid(4)}; }

QStringList paymentCodeTexts(const BarcodeRequest& r, double amount, const QString& checkNo, const QString& opDate, const QString& posId) {
    const QString& k = r.kind;
    if (k == QLatin1String("CS2") || k == QLatin1String("CS3") || k == QLatin1String("CS4")) {
        const QString amt = amountOf(k, amount);
        const int dataWidth = k == QLatin1String("CS3") ? 4 : 9;
        // These two calls only guard widths; their zero-filled results are dropped, since the
        // first-code builders take the raw data and amount.
        field(k, r.data, dataWidth, "data");
        field(k, amt, 6, "amount");
        // A data width of 4 means CS3, which takes the short form of the first code.
        const QString first = dataWidth == 4 ? collectionShortFirstCode(r.data, amount) : collectionFirstCode(r.data, amount);
        const QString second = collectionSecondCode(opDate, posId, checkNo);
        if (first.isEmpty()) doesNotFit(k, QStringLiteral("first code of data %1").arg(r.data));
        if (second.isEmpty()) doesNotFit(k, QStringLiteral("serial of check %1 wider than 8").arg(checkNo));
        return {first, second};
    }
    if (k == QLatin1String("CS5")) {
        // The result is dropped; the call only refuses a negative amount.
        amountOf(k, amount);
        return {FormatNumber(amount, QStringLiteral("0000"))};
    }
    if (k == QLatin1String("CS6")) {
        QString number = checkNo;
        // "AB-12P3" becomes "AB01203" before it is zero-filled to 18.
        number.replace(QLatin1Char('-'), QLatin1Char('0')).replace(QLatin1Char('P'), QLatin1Char('0'));
        return {QStringLiteral("A+") + field(k, r.data, 5, "data") + QLatin1Char('1') + field(k, amountOf(k, amount), 7, "amount") +
                    QStringLiteral("0001"),
                QStringLiteral("K+") + field(k, number, 18, "check number")};
    }
    // An unknown kind yields no codes, and drawCodes then ends an empty document.
    return {};
}

BarcodeScreen::BarcodeScreen() {
    Caption = QStringLiteral("報表預覽畫面");
    vsp_.setPreview(true);
    vsp_.setPreviewPage(1);
    vsp_.setZoom(80);
    vsp_.setPreviewSettingA(6000);
    vsp_.setZoomMode(3);
}

void BarcodeScreen::drawCodes(double fontSize, const QStringList& codes) {
    PrintView& pv = vsp_;
    pv.setPreview(true);
    pv.BeginDocument();
    pv.setCurrentY(1200);
    pv.setFontName(QStringLiteral("IDAutomationHC39M"));
    pv.setCurrentX(1000);
    bool first = true;
    for (const QString& code : codes) {
        // Each code after the first starts 400 twips below the end of the previous readable line.
        if (!first) pv.setCurrentY(pv.CurrentY() + 400);
        first = false;
        pv.setFontName(QStringLiteral("IDAutomationHC39M"));
        pv.setFontSize(fontSize);
        pv.setCurrentX(1000);
        // The picture is made first to fail early with its label and to learn the module count: at
        // 24 points a 100-module-wide image spans 2000 twips, from x 1000 to 3000.
        const BarcodePicture bars = makeBarcodePicture(BarcodeSymbology::Code39, code.toLatin1());
        if (!bars.ok()) throw QdxError(ErrInvalidArgument, QStringLiteral("Barcode %1 cannot be drawn: %2").arg(bars.label, bars.error));
        const double top = pv.CurrentY(), height = barHeightTwips(fontSize);
        if (!pv.DrawBarcode(BarcodeSymbology::Code39, code.toLatin1(), 1000, top, 1000 + bars.image.width() * moduleTwips(fontSize), top + height))
            throw QdxError(ErrInvalidArgument, pv.ErrorText());
        pv.setCurrentY(top + height + 50);
        pv.setFontName(QStringLiteral("新細明體"));
        pv.setFontSize(12);
        pv.setCurrentX(1000);
        pv.WriteLine(code);
    }
    pv.EndDocument();
}

bool BarcodeScreen::ShowBarcode(double fontSize, const QString& barcode, double checkAmt, const QString& checkNo) {
    // Cleared before drawing, so a failed drawing also answers False.
    PrintFlag = false;
    const bool drawn = trapped(kProc, [&] {
        const QStringList codes = paymentCodeTexts(barcodeRequestOf(barcode), checkAmt, checkNo, CurOPDate, CurPOSID);
        drawCodes(fontSize, codes);
        return true;
    }, false);
    if (!drawn) {
        // Drops the partly drawn document so no half page stays held in the control.
        vsp_.KillDocument();
        return false;
    }
    showModal();
    return PrintFlag;
}

void BarcodeScreen::cmdPrint_Click() { PrintFlag = true; }
void BarcodeScreen::cmdExit_Click() {}

void BarcodeScreen::showModal() {
    if (isHeadless()) {
        writeHeadlessScreen(vsp_);
        // Leading and trailing blanks are trimmed, so " ok " prints.
        const QString answer = nextScriptedAnswer().trimmed();
        const bool print = answer.compare(QLatin1String("Yes"), Qt::CaseInsensitive) == 0 ||
                           answer.compare(QLatin1String("OK"), Qt::CaseInsensitive) == 0;
        std::fprintf(stderr, "%s: %s\n", qPrintable(Caption), print ? "列印帳單" : "離開");
        if (print) cmdPrint_Click();
        else cmdExit_Click();
        return;
    }
    QString why;
    Windows* win = windows(&why);
    if (!win) throw QdxError(ErrInvalidArgument, QStringLiteral("No window can be shown: ") + why);
    // Esc or leave: the print flag stays False.
    if (win->showBarcodeScreen(Caption, vsp_.document(), vsp_.Zoom())) cmdPrint_Click();
    else cmdExit_Click();
}

BarcodeScreen& barcodeScreen() {
    // Its control and window are never destroyed at exit: core/session_form.h.
    static constinit SessionForm<BarcodeScreen> screen;
    return screen.get();
}

} // namespace qdx
