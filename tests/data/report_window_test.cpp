// The report preview windows: the pages they decorate (read back from the
// printing control's dumps), paging, the export grid, the printer checks,
// and printing through CUPS.
#include "common/globals.h"
#include "core/cp950.h"
#include "core/grid.h"
#include "core/log.h"
#include "core/ui.h"
#include "data/report_window.h"
#include "platform/preview_window.h"
#include "platform/qt_app.h"
#include "support/cups_jobs.h"
#include "support/golden.h"
#include "support/layout_kit.h"

#include <QPixmap>
#include <QRegularExpression>

using namespace qdx;

namespace {

// The dump's lines of one page.
QStringList pageLines(const QString& dump, int page) {
    // Keeps the dump lines that start with "p<page> ", trailing space included, so page 1's prefix
    // "p1 " never picks up lines of page 10 or 12.
    QStringList out;
    const QString prefix = QStringLiteral("p%1 ").arg(page);
    for (const QString& line : dump.split(QLatin1Char('\n')))
        if (line.startsWith(prefix)) out.append(line);
    return out;
}

// Matches the text only with a double quote on each side, so it matches a whole quoted string:
// "頁次:3/5" does not match a line holding "\"頁次:3/5 end\"".
bool hasText(const QStringList& lines, const QString& text) {
    for (const QString& l : lines)
        if (l.contains(QLatin1Char('"') + text + QLatin1Char('"'))) return true;
    return false;
}

// A document of `pages` pages, one body line on each.
void buildPages(ReportWindow& w, int pages) {
    // NewPage comes before every page but the first, so the page count equals `pages`: 3 pages
    // means two NewPage calls. Each page's body text names its page number, which later checks
    // look for.
    PrintView& v = w.vsp();
    v.BeginDocument();
    for (int p = 1; p <= pages; ++p) {
        if (p > 1) v.NewPage();
        v.WriteLine(QStringLiteral("內容第%1頁").arg(p));
    }
    v.EndDocument();
}

// SetUp loads the kit's settings before each test; the kit then supplies the dumps, the home
// folder and the printer queue that the tests read.
class ReportWindowTest : public ::testing::Test {
protected:
    void SetUp() override { kit.loadSettings(); }
    qdxtest::LayoutKit kit;
};

TEST_F(ReportWindowTest, FivePageReportGetsHeadingFooterAndLogoOnEveryPage) {
    ReportWindow w(reportPreviewPolicy());
    w.ResetPage();
    w.fvHeader = QStringLiteral("銷售月報表");
    w.fvProgID = QStringLiteral("fmPAY401");
    buildPages(w, 5);
    ASSERT_EQ(w.vsp().PageCount(), 5);
    // Read after EndDocument, when the decorated pages have been dumped.
    const QString dump = kit.lastDump();
    const QStringList p3 = pageLines(dump, 3);
    EXPECT_TRUE(hasText(p3, QStringLiteral("好味小館")));
    EXPECT_TRUE(hasText(p3, QStringLiteral("銷售月報表")));
    // The expected print time is fixed text, so every run must stamp the same time; the golden
    // comparison below needs that too.
    EXPECT_TRUE(hasText(p3, QStringLiteral("列印時間: 2026/03/04 12:34:56")));
    EXPECT_TRUE(hasText(p3, QStringLiteral("程式編號:fmPAY401")));
    EXPECT_TRUE(hasText(p3, QStringLiteral("頁次:3/5")));
    bool logo = false;
    // The logo is a picture line of page 3 placed at x=800 y=500.
    for (const QString& l : p3) logo = logo || (l.startsWith(QStringLiteral("p3 picture")) && l.contains(QStringLiteral("x=800 y=500")));
    EXPECT_TRUE(logo) << qPrintable(p3.join(QLatin1Char('\n')));
    // Each page's footer carries its own number over the total: page 4 of 5 reads 頁次:4/5.
    for (int p = 1; p <= 5; ++p) EXPECT_TRUE(hasText(pageLines(dump, p), QStringLiteral("頁次:%1/5").arg(p))) << p;
    EXPECT_TRUE(qdxtest::matchesGoldenText("report_window", "five_pages", dump));
    EXPECT_TRUE(w.vsp().Preview());   // held for the preview, not printed
}

TEST_F(ReportWindowTest, PlainPreviewFooterOnlyWhenAsked) {
    // A fresh window for each setting, so nothing is left over from the run before.
    for (bool footer : {false, true}) {
        ReportWindow w(plainPreviewPolicy());
        // The plain policy starts with the page footer off.
        EXPECT_FALSE(w.FOOTER_PAGENO);
        w.ResetPage();
        w.FOOTER_PAGENO = footer;
        buildPages(w, 2);
        const QString dump = kit.lastDump();
        for (int p = 1; p <= 2; ++p) {
            const QStringList lines = pageLines(dump, p);
            // Without the footer a page holds only its body line; with it, the print time and page
            // number add two lines, giving 3.
            EXPECT_EQ(lines.size(), footer ? 3 : 1) << footer;
            EXPECT_EQ(hasText(lines, QStringLiteral("列印時間: 2026/03/04 12:34:56")), footer);
            EXPECT_EQ(hasText(lines, QStringLiteral("頁次:%1/2").arg(p)), footer);
        }
    }
}

TEST_F(ReportWindowTest, PagingStaysWithinTheDocument) {
    ReportWindow w(reportPreviewPolicy());
    w.ResetPage();
    buildPages(w, 1);
    // With one page, every paging button leaves the preview on page 1.
    for (auto click : {&ReportWindow::cmdNext_Click, &ReportWindow::cmdLast_Click, &ReportWindow::cmdPrevious_Click,
                       &ReportWindow::cmdFirst_Click}) {
        (w.*click)();
        EXPECT_EQ(w.vsp().PreviewPage(), 1);
    }
    w.ResetPage();
    buildPages(w, 3);
    w.cmdLast_Click();
    EXPECT_EQ(w.vsp().PreviewPage(), 3);
    // Next on the last page stays there; Previous on the first page stays on page 1.
    w.cmdNext_Click();
    EXPECT_EQ(w.vsp().PreviewPage(), 3);
    w.cmdPrevious_Click();
    EXPECT_EQ(w.vsp().PreviewPage(), 2);
    w.cmdFirst_Click();
    w.cmdPrevious_Click();
    EXPECT_EQ(w.vsp().PreviewPage(), 1);
    // Each click on the frame switches the zoom mode, first to 0 and then to 3.
    w.vsFrame_Click();
    EXPECT_EQ(w.vsp().ZoomMode(), 0);
    w.vsFrame_Click();
    EXPECT_EQ(w.vsp().ZoomMode(), 3);
}

TEST_F(ReportWindowTest, ResetPageAndExportLines) {
    ReportWindow w(plainPreviewPolicy());
    // With no count, the export buttons stay hidden and the grid keeps 100 columns.
    w.ResetPage();
    EXPECT_FALSE(w.exportButtonsShown());
    EXPECT_EQ(w.fgList().ColumnCount(), 100);
    EXPECT_EQ(w.vsp().FontName(), QStringLiteral("細明體"));
    EXPECT_EQ(w.vsp().TableSeparators(), QStringLiteral("|;"));
    // A count shows the export buttons and sets the grid to that many empty columns.
    w.ResetPage(6);
    EXPECT_TRUE(w.exportButtonsShown());
    EXPECT_EQ(w.fgList().ColumnCount(), 6);
    EXPECT_EQ(w.fgList().RowCount(), 0);

    // The trailing ";" is optional, and missing cells come back empty. An empty line still adds a
    // row of six empty cells.
    struct Case { const char* line; QStringList cells; };
    const Case cases[] = {
        {"牛肉麵|2|320;", {"牛肉麵", "2", "320", "", "", ""}},
        {"牛肉麵|2|320", {"牛肉麵", "2", "320", "", "", ""}},
        {"", {"", "", "", "", "", ""}},
    };
    for (const auto& c : cases) {
        const int before = w.fgList().RowCount();
        w.AddFGLine(QString::fromUtf8(c.line));
        ASSERT_EQ(w.fgList().RowCount(), before + 1) << c.line;
        QStringList cells;
        for (int col = 0; col < 6; ++col) cells.append(w.fgList().CellText(before, col));
        EXPECT_EQ(cells, c.cells) << c.line;
    }

    // The report policy splits on "#", so "a#b;" puts b in column 1.
    ReportWindow r(reportPreviewPolicy());
    r.ResetPage();
    EXPECT_EQ(r.vsp().FontName(), QStringLiteral("標楷體"));
    EXPECT_EQ(r.vsp().TableSeparators(), QStringLiteral("#;"));
    EXPECT_EQ(r.vsp().PreviewSettingB(), 3000.0);
    r.AddFGLine(QStringLiteral("a#b;"));
    EXPECT_EQ(r.fgList().CellText(0, 1), QStringLiteral("b"));
}

TEST_F(ReportWindowTest, PrintTextOrientationAndSettings) {
    struct Case { const char* paper; int orientation; };
    // Only the exact word "Landscape" turns the page (orientation 1); lowercase, empty and
    // "Portrait" all give 0.
    const Case cases[] = {{"Landscape", 1}, {"landscape", 0}, {"", 0}, {"Portrait", 0}};
    for (const auto& c : cases) {
        ReportWindow w(reportPreviewPolicy());
        w.PrintTXT(QStringLiteral("第一行\r\n第二行"), QString::fromUtf8(c.paper));
        EXPECT_EQ(w.vsp().Orientation(), c.orientation) << c.paper;
        EXPECT_EQ(w.vsp().Zoom(), 45.0);
        EXPECT_EQ(w.vsp().MarginLeft(), 1200);
        bool nine = false;
        // Looks for the first line's text printed at size 9 on page 1.
        for (const QString& l : pageLines(kit.lastDump(), 1)) nine = nine || (l.contains(QStringLiteral("\"第一行\"")) && l.contains(QStringLiteral(" size=9 ")));
        EXPECT_TRUE(nine) << qPrintable(kit.lastDump());
        EXPECT_TRUE(w.isShown());
    }
    // The plain policy also turns the page for "Landscape", but prints in 標楷體 at size 10.
    ReportWindow plain(plainPreviewPolicy());
    plain.PrintTXT(QStringLiteral("文字"), QStringLiteral("Landscape"));
    EXPECT_EQ(plain.vsp().Orientation(), 1);
    EXPECT_EQ(plain.vsp().FontName(), QStringLiteral("標楷體"));
    EXPECT_EQ(plain.vsp().FontSize(), 10);
    EXPECT_TRUE(kit.lastDump().contains(QStringLiteral("\"文字\"")));
}

// The plain preview prints a CP950 text file; a missing file answers False.
TEST_F(ReportWindowTest, PlainPreviewPrintsATextFile) {
    // The file holds CP950 bytes, so PrintFile must decode them for the Chinese lines to appear in
    // the dump.
    const QString path = kit.home().write(QStringLiteral("note.txt"), toCp950(QStringLiteral("第一行\r\n第二行\r\n")).raw());
    ReportWindow w(plainPreviewPolicy());
    EXPECT_TRUE(w.PrintFile(path, QStringLiteral("Landscape")));
    EXPECT_EQ(w.vsp().Orientation(), 1);
    const QStringList p1 = pageLines(kit.lastDump(), 1);
    EXPECT_TRUE(hasText(p1, QStringLiteral("第一行")) && hasText(p1, QStringLiteral("第二行"))) << qPrintable(p1.join('\n'));
    // No paper argument here; a missing file answers false.
    EXPECT_FALSE(w.PrintFile(kit.home().path(QStringLiteral("none.txt"))));
}

TEST_F(ReportWindowTest, SlipPrinterNamesWarn) {
    ReportWindow w(reportPreviewPolicy());
    // Seventeen names: CPrinter, PK, PB, then P1 to P7 and PL1 to PL7. Each one answers true and
    // leaves the warning in MsgText.
    QStringList slip{"CPrinter", "PK", "PB"};
    for (int i = 1; i <= 7; ++i) slip << QStringLiteral("P%1").arg(i) << QStringLiteral("PL%1").arg(i);
    for (const QString& name : slip) {
        w.vsp().setDeviceName(name);
        MsgText.clear();
        EXPECT_TRUE(w.CheckSysPrinter()) << qPrintable(name);
        EXPECT_EQ(MsgText, QStringLiteral("系統預設印表機好像設錯了\r\n") + name + QStringLiteral(":不是A4印表機"));
    }
    // The numbers stop at 7 and the match is case-sensitive, so PL8, P8 and pl3 pass, as do other
    // and empty names.
    for (const char* name : {"PL8", "P8", "pl3", "HP_LaserJet", ""}) {
        w.vsp().setDeviceName(QString::fromUtf8(name));
        EXPECT_FALSE(w.CheckSysPrinter()) << name;
    }
}

TEST_F(ReportWindowTest, SetupPrinterWithoutPagesOpensNoDialog) {
    // Counts each printer dialog and answers false, as a cancel would.
    struct CountingHost : ReportWindowHost {
        int* asked;
        explicit CountingHost(int* a) : asked(a) {}
        bool choosePrinter(ReportWindow&) override { ++*asked; return false; }
    };
    int asked = 0;
    ReportWindow w(reportPreviewPolicy());
    w.setHost(std::make_unique<CountingHost>(&asked));
    // With no pages the dialog is never opened.
    EXPECT_FALSE(w.cmdSetupPrinter_Click());
    EXPECT_EQ(asked, 0);
    buildPages(w, 1);
    EXPECT_FALSE(w.cmdSetupPrinter_Click());   // cancelled: nothing printed
    EXPECT_EQ(asked, 1);
}

// Through a real CUPS queue served by the capture printer.
TEST_F(ReportWindowTest, PrintsAllPagesOrThePageShownOnCups) {
    const QString queue = kit.printerQueue();
    ReportWindow plain(plainPreviewPolicy());
    // The queue name is compared case-sensitively: the uppercase name is not found.
    EXPECT_TRUE(plain.IsPrinterInstalled(queue));
    EXPECT_FALSE(plain.IsPrinterInstalled(queue.toUpper()));
    EXPECT_FALSE(plain.IsPrinterInstalled(QStringLiteral("no-such-printer")));

    ReportWindow w(reportPreviewPolicy());
    w.vsp().setDeviceName(queue);
    w.ResetPage();
    w.fvHeader = QStringLiteral("日報表");
    buildPages(w, 3);
    // Waits for the queue to go idle before sending any job.
    EXPECT_TRUE(kit.waitPrinterIdle());
    // The first job holds every page; after Next, the second holds only the page shown, page 2.
    ASSERT_TRUE(w.cmdPrint_Click());
    w.cmdNext_Click();
    ASSERT_TRUE(w.cmdPrintPage_Click());
    const QList<QByteArray> jobs = kit.printedJobs(2);
    ASSERT_EQ(jobs.size(), 2);
    const QString all = qdxtest::pdfText(jobs.at(0));
    EXPECT_TRUE(all.contains(QStringLiteral("內容第1頁")) && all.contains(QStringLiteral("內容第3頁"))) << qPrintable(all);
    // Pages are counted by form feeds, adding one when the text does not end with a feed:
    // "a\fb\fc" gives 2+1=3, "a\fb\fc\f" gives 3+0=3.
    EXPECT_EQ(all.count(QLatin1Char('\f')) + (all.endsWith(QLatin1Char('\f')) ? 0 : 1), 3);
    const QString one = qdxtest::pdfText(jobs.at(1));
    EXPECT_TRUE(one.contains(QStringLiteral("內容第2頁"))) << qPrintable(one);
    EXPECT_TRUE(one.contains(QStringLiteral("頁次:2/3")));
    EXPECT_FALSE(one.contains(QStringLiteral("內容第1頁")));
}

TEST_F(ReportWindowTest, StoppedQueueShowsTheControlsErrorAndKeepsTheDocument) {
    const QString queue = kit.printerQueue();
    // With the queue stopped, printing fails, the control's error is kept and the two pages stay
    // for another try.
    ASSERT_EQ(qdxtest::runCommand(QStringLiteral("cupsdisable"), {queue}), 0);
    ReportWindow w(reportPreviewPolicy());
    w.vsp().setDeviceName(queue);
    w.ResetPage();
    buildPages(w, 2);
    EXPECT_FALSE(w.cmdPrint_Click());
    EXPECT_FALSE(w.lastPrintError().isEmpty());
    EXPECT_EQ(w.vsp().PageCount(), 2);   // held for another try
    // Once the queue is enabled again, the same document prints as one job.
    ASSERT_EQ(qdxtest::runCommand(QStringLiteral("cupsenable"), {queue}), 0);
    EXPECT_TRUE(w.cmdPrint_Click());
    EXPECT_EQ(kit.printedJobs(1).size(), 1);
}

// The window on the offscreen platform: the tool bar over the page shown.
// QDX_PREVIEW_SHOT=path keeps the picture for a look.
TEST_F(ReportWindowTest, PreviewWindowShowsThePageShown) {
    // Makes sure a Qt application exists before any widget is created.
    ensureApplication();
    ReportWindow w(reportPreviewPolicy());
    w.ResetPage(3);
    w.fvHeader = QStringLiteral("銷售日報表");
    w.fvProgID = QStringLiteral("fmPAY401");
    PrintView& v = w.vsp();
    v.setTableSeparators(QStringLiteral("|;"));
    v.BeginDocument();
    // Eighty table rows are more than one page holds; the assertion below needs at least two
    // pages.
    for (int i = 1; i <= 80; ++i)
        v.PrintTable(QStringLiteral("<3000|>1500|>1500;"), QStringLiteral("品名|數量|金額;"),
                     QStringLiteral("牛肉麵%1|%2|%3;").arg(i).arg(i % 7 + 1).arg((i % 7 + 1) * 160), TableShade{}, TableShade{}, true);
    v.EndDocument();
    ASSERT_GE(v.PageCount(), 2);
    PreviewActions actions;
    // Next in the window's actions goes through the same handler the test calls.
    actions.next = [&] { w.cmdNext_Click(); };
    PreviewWindow win(v, actions);
    win.resize(1100, 820);
    win.refresh(true);
    // Grabbed before and after paging; differing images show that the second page was drawn.
    const QImage before = win.grab().toImage();
    w.cmdNext_Click();
    win.refresh(true);
    const QImage shot = win.grab().toImage();
    EXPECT_NE(before, shot);   // the second page is drawn
    int light = 0;
    // Samples every 7th pixel from 100 pixels down and counts those with gray above 200. At 1100
    // by 820 that is 103 rows of 158 samples, about 16,000 in all, of which more than 500 must be
    // light.
    for (int y = 100; y < shot.height(); y += 7)
        for (int x = 0; x < shot.width(); x += 7) light += qGray(shot.pixel(x, y)) > 200;
    EXPECT_GT(light, 500);     // a white page on the dark window
    // Saves the shot only when the variable names a path.
    if (!qEnvironmentVariableIsEmpty("QDX_PREVIEW_SHOT")) shot.save(qEnvironmentVariable("QDX_PREVIEW_SHOT"));
}

} // namespace
