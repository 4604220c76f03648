/*
 * Small kitchen prints drawn through the shared kitchen-slip form's print view: one token slip per
 * unit of a round, the table-change notice and three printer test forms. Each print sets the
 * device, begins a document, starts from Arial in black where it names no font, writes its lines
 * and ends with endKitchenDocument, whose result it returns. The two sample strips share testStrip
 * and differ only by a TestStripPolicy row. The test prints set the job name back to programId()
 * after the document ends.
 */
#include "slips/kitchen/kitchen_notices.h"

#include "common/format.h"
#include "core/clock.h"
#include "core/log.h"
#include "core/ui.h"
#include "data/ap_log.h"
#include "slips/kitchen/kitchen_common.h"
#include "slips/kitchen/kitchen_form.h"
#include "slips/kitchen/kitchen_round_reader.h"

namespace qdx {
namespace {

// The font each print returns to after a driver font has been used.
const QString kArial = QStringLiteral("Arial");

// The table name of an order id: the part before its first "-"; the whole
// id when there is none or it leads.
QString tableOfOrder(const QString& orderPID) {
    const qsizetype dash = orderPID.indexOf(QLatin1Char('-'));
    return dash > 0 ? orderPID.left(dash) : orderPID;
}

// The control keeps the last document's font and colour (the bell's
// "control" font, red): a print that names no font starts from Arial, black.
void startInArial(PrintView& pv) {
    pv.setFontName(kArial);
    pv.setTextColor(0);
}

// What differs between the two sample strips.
struct TestStripPolicy {
    // Passed to endKitchenDocument as the error-record name of the strip.
    const char* proc;
    const char* itemText;
    bool redSample;    // the red row and the switch back to black
    bool earlySpacing; // spacing right after the printer line; server line red
};

const TestStripPolicy kTestPrint{"TestPrint", "一二三四五六七八九_品項-價別", true, false};
const TestStripPolicy kTestPrintWin7{"TestPrintWin7", "一二三四五_品項-口味備註(WIN7)", false, true};

// Turns preview and SetupFlagA off and names the job after the test number. It writes the printer
// line, the time line, the bell character, the server line and the 18-point sample row, then an
// optional red row. The result is endKitchenDocument's, and the job name is reset either way.
bool testStrip(const TestStripPolicy& p, const QString& printer, std::optional<double> qty) {
    ensureKitchenSettings();
    PrintView& pv = kitchenSlipForm().view();
    const QString proc = QString::fromLatin1(p.proc);
    // A missing qty gives 101, so the job name reads ".測試單號: 0101" through the "0000" format.
    const double number = qty.value_or(101);
    // One reading serves both times: "14:05:09" prints as order time "14:05" (left(5)) and print
    // time "14:05:09".
    const QString now = Format(QVariant(Now()), QStringLiteral("hh:mm:ss"));
    pv.setDeviceName(printer);
    pv.setPreview(false);
    pv.setSetupFlagA(false);
    pv.BeginDocument();
    pv.setJobName(QStringLiteral(".測試單號: ") + Format(QVariant(number), QStringLiteral("0000")));
    pv.BeginDocument();
    startInArial(pv);
    pv.setTextAlign(0);
    pv.setFontBold(false);
    pv.setFontSize(17);
    pv.setCurrentX(300);
    pv.WriteText(QStringLiteral("測試出單機: ") + printer + QStringLiteral("\r\n"));
    if (p.earlySpacing) {
        pv.setSpacingValue(50);
        pv.setLineSpacing(110);
    }
    pv.setFontBold(false);
    pv.setFontSize(10);
    pv.setTextAlign(6);
    pv.WriteText(QStringLiteral(" 點單時間:") + now.left(5) + QStringLiteral("      印單時間:") + now + QStringLiteral("\r\n"));
    pv.setFontSize(10);
    pv.setFontName(kBellDriverFont);
    // The bell character is written with no bellSilenced check, unlike PrintChgNote.
    pv.WriteText(QStringLiteral("C\r\n"));
    pv.setFontName(kArial);
    pv.setFontSize(10);
    if (p.earlySpacing) {
        pv.setTextColor(255);
        pv.WriteLine(QStringLiteral(" 服務員代號: Dravenk."));
    } else {
        // Without early spacing the server line is pulled up 100 units towards the time line
        // before it is written.
        pv.setCurrentY(pv.CurrentY() - 100);
        pv.WriteText(QStringLiteral(" 服務員代號: Dravenk.\r\n"));
    }
    pv.setFontBold(true);
    pv.setFontName(kArial);
    pv.setFontSize(18);
    pv.setTextAlign(6);
    pv.setTableBorder(3);
    if (!p.earlySpacing) {
        pv.setSpacingValue(50);
        pv.setLineSpacing(110);
    }
    // One two-cell format lays out both the sample row (text, number) and the red remark row.
    const QString format = QStringLiteral("<2800|>900;");
    // For 101 the row reads "<itemText>|101;".
    pv.PrintTable(format, QString(), QString::fromUtf8(p.itemText) + QLatin1Char('|') + plainNumber(number) + QLatin1Char(';'));
    if (p.redSample) {
        pv.setFontName(kRedDriverFont);
        pv.setTextColor(255);
        pv.setFontSize(10);
        pv.PrintTable(format, QString(), QStringLiteral("口味/備註|;"));
        // After the red row the printer is switched back to black through the black driver font,
        // before the Arial footer.
        driverFontSwitch(pv, kBlackDriverFont, 0, 8, QStringLiteral("."), 100);
    } else {
        pv.setTextColor(0);
    }
    pv.setFontName(kArial);
    pv.setFontBold(false);
    pv.setFontSize(8);
    pv.WriteText(QStringLiteral("              [服務員: UserID]"));
    // The job name is restored whether or not the document ended well.
    const bool ok = endKitchenDocument(pv, proc);
    pv.setJobName(programId());
    return ok;
}

} // namespace

// kitchenUnitsOfRound sums the quantities, and each whole unit gets its own document with a rule
// and the table name in 15-point bold. A query failure returns false before any document begins. A
// failing document stops the loop at once, and earlier slips stay printed.
bool PrintKListRonVis(const QString& orderPID, const QString& orderTime, const QString& printer) {
    const QString proc = QStringLiteral("frmTMSlip_PrintKListRonVis");
    ensureKitchenSettings();
    PrintView& pv = kitchenSlipForm().view();
    pv.setDeviceName(printer);
    // Only the table part of the order id is printed, e.g. "A12" for "A12-3".
    const QString table = tableOfOrder(orderPID);
    double units = 0;
    try {
        units = kitchenUnitsOfRound(orderPID, orderTime);
    } catch (const QdxError& e) {
        // Recorded, and the notice ends before any document begins.
        LogError(proc, e.error());
        return false;
    }
    // The double count bounds an int loop: 2.5 units print slips 1 and 2, and 0 units print
    // nothing and return true.
    for (int unit = 1; unit <= units; ++unit) {
        pv.BeginDocument();
        startInArial(pv);
        pv.setSpacingValue(10);
        pv.setLineSpacing(80);
        pv.setTextAlign(0);
        pv.setCurrentY(pv.CurrentY() + 50);
        // The rule runs from the current X to 3600, 50 units below the top; the name follows 200
        // lower.
        pv.DrawLine(pv.CurrentX(), pv.CurrentY(), 3600, pv.CurrentY());
        pv.setCurrentY(pv.CurrentY() + 200);
        pv.setFontSize(15);
        pv.setFontBold(true);
        pv.WriteText(QStringLiteral("    ") + table + QStringLiteral("\r\n"));
        if (!endKitchenDocument(pv, proc)) return false;
    }
    return true;
}

// Prints the caption, the old table in 18-point bold, the new table after "轉到:", the note in 12
// point and the print time in 10 point. The bell character is added only when bellSilenced says
// the printer is not silenced.
bool PrintChgNote(const QString& printer, const QString& tblName, const QString& newTblName, const QString& note) {
    ensureKitchenSettings();
    PrintView& pv = kitchenSlipForm().view();
    pv.setDeviceName(printer);
    pv.BeginDocument();
    startInArial(pv);
    pv.setSpacingValue(50);
    pv.setLineSpacing(110);
    pv.setTextAlign(0);
    pv.setCurrentX(500);
    pv.setCurrentY(300);
    pv.setFontSize(14);
    pv.WriteText(QStringLiteral("    <換桌通知>\r\n"));
    pv.setCurrentY(pv.CurrentY() + 50);
    pv.setFontBold(true);
    pv.setFontSize(18);
    pv.WriteText(QStringLiteral(" ") + tblName + QStringLiteral(".\r\n"));
    pv.setCurrentX(500);
    pv.setCurrentY(pv.CurrentY() + 100);
    pv.WriteText(QStringLiteral("     轉到: ") + newTblName + QStringLiteral("\r\n"));
    pv.setFontSize(12);
    pv.WriteLine(note);
    pv.setFontSize(10);
    pv.setFontBold(false);
    // The print time is shown as "YYYY/MM/DD hh:mm" in brackets.
    pv.WriteLine(QStringLiteral("[") + Format(QVariant(Now()), QStringLiteral("YYYY/MM/DD hh:mm")) + QStringLiteral("]"));
    if (!bellSilenced(printer)) {
        pv.setFontName(kBellDriverFont);
        pv.WriteText(QStringLiteral("C"));
        // Lets pending events run after the bell character is written, before the document ends.
        DoEvents();
    }
    return endKitchenDocument(pv, QStringLiteral("PrintChgNote"));
}

bool TestPrint(const QString& printer, std::optional<double> qty) { return testStrip(kTestPrint, printer, qty); }

bool TestPrintWin7(const QString& printer, std::optional<double> qty) { return testStrip(kTestPrintWin7, printer, qty); }

// Checks that the printer is installed, then prints three pages separated by NewPage in "細明體",
// each starting with its page number and the test table name. Unlike the sample strips it sets
// SetupFlagA on. The second page reports the view's four margins as plain numbers.
bool Test_L90P35(const QString& printer) {
    ensureKitchenSettings();
    PrintView& pv = kitchenSlipForm().view();
    // One snapshot of the printer list: DeviceCount reads it anew, and a
    // printer added or removed between two reads would shift the names
    // under the index and skip this one.
    bool found = false;
    const int devices = pv.DeviceCount();
    for (int i = 0; i < devices && !found; ++i) found = pv.DeviceList(i) == printer;
    if (!found) {
        MsgBox(printer + QStringLiteral("未安裝"));
        return false;
    }
    pv.setDeviceName(printer);
    pv.setPreview(false);
    pv.setSetupFlagA(true);
    pv.BeginDocument();
    pv.setJobName(QStringLiteral(".出菜條號: 9999"));
    pv.BeginDocument();
    pv.setTextAlign(6);
    pv.setFontName(QStringLiteral("細明體"));
    pv.setFontBold(false);
    // Each test line sets its own size and ends with CRLF.
    auto line = [&](double size, const QString& text) {
        pv.setFontSize(size);
        pv.WriteText(text + QStringLiteral("\r\n"));
    };
    const QString table = QStringLiteral("測試桌-1");
    line(8, QStringLiteral("0001桌號:") + table);
    line(10, QStringLiteral("印表機名: ") + printer);
    line(11, QStringLiteral("印單時間: ") + Format(QVariant(Now()), QStringLiteral("hh:mm")));
    line(11, QStringLiteral("一二三四五六七八九十12345678"));
    pv.NewPage();
    line(8, QStringLiteral("0002:") + table);
    line(8, QStringLiteral("MarginTop:") + plainNumber(pv.MarginTop()));
    line(8, QStringLiteral("MarginBottom:") + plainNumber(pv.MarginBottom()));
    line(8, QStringLiteral("MarginLeft:") + plainNumber(pv.MarginLeft()));
    line(8, QStringLiteral("MarginRight:") + plainNumber(pv.MarginRight()));
    pv.NewPage();
    line(10, QStringLiteral("0003:") + table);
    line(11, QStringLiteral("Font(11): 一二三四五"));
    line(12, QStringLiteral("Font(12): 六七八九十"));
    const bool ok = endKitchenDocument(pv, QStringLiteral("Test_L90P35"));
    pv.setJobName(programId());
    return ok;
}

} // namespace qdx
