// Drawn documents on the paper of the printer they print on: the sample slip
// through qdxprintslip on each kind of destination (a raw queue of an 80-mm
// and of a 58-mm receipt printer, a driver queue whose default media is an
// 80-mm roll, a driver queue on A4), read back from the dump and, on the raw
// queues, from the ESC/POS raster the capture printer received.
#include "core/cp950.h"
#include "core/log.h"
#include "platform/print_job.h"
#include "platform/print_view.h"
#include "platform/settings_store.h"
#include "support/capture_printer.h"
#include "support/paper_destinations.h"
#include "support/test_home.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qdx;
using namespace qdxtest;

namespace {

QString samplePath() { return QStringLiteral(QDX_SOURCE_DIR "/samples/sample-slip.txt"); }

} // namespace

// The sample slip's <CENTER> header, right-aligned total and centred thanks
// on every kind of paper: the page is the destination's, nothing is drawn
// past its printable width, centred lines are centred on it, no line runs
// into the one before it, and on a roll of 80 mm no line of it wraps; the
// raster of a receipt printer is its printable width and holds the header
// in the middle and the total at the right.
TEST(DestinationPaper, SampleSlipLiesOnThePaperOfItsPrinter) {
    CapturePrinter printer;
    QTemporaryDir ppds;
    for (const Destination& d : kDestinations) {
        SCOPED_TRACE(d.kind);
        TestHome home;
        QTemporaryDir trace;
        const auto queue = makeDestinationQueue(d, printer, ppds);
        ASSERT_TRUE(queue->ok());
        QFile::copy(samplePath(), home.path(QStringLiteral("A0001.txt")));
        QProcessEnvironment env = home.env();
        env.insert(QStringLiteral("QDX_TRACE_DIR"), trace.path());
        const int jobsBefore = printer.jobs().size();
        const RunResult r = runProgram(QStringLiteral("qdxprintslip"), {home.path(QStringLiteral("A0001.txt")), queue->name()}, env);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();

        const QStringList files = QDir(trace.path()).entryList({QStringLiteral("*.txt")}, QDir::Files);
        ASSERT_EQ(files.size(), 1);
        const QString text = QString::fromUtf8(readAll(trace.path() + QLatin1Char('/') + files.first()));
        expectOnPaper(text, d);
        const PaperDump dump = parsePaperDump(text);
        EXPECT_EQ(std::count_if(dump.items.begin(), dump.items.end(), [](const DumpItem& it) { return it.align == QLatin1String("C"); }), 4);
        EXPECT_EQ(std::count_if(dump.items.begin(), dump.items.end(), [](const DumpItem& it) { return it.align == QLatin1String("R"); }), 1);
        if (d.pageWidthMm >= 72) EXPECT_EQ(dump.items.size(), 16) << "one drawn line a line of the slip: none wraps";

        ASSERT_TRUE(printer.waitForJobs(jobsBefore + 1));
        const QByteArray job = printer.jobs().last();
        if (d.rasterDots == 0) {
            EXPECT_FALSE(job.isEmpty());
            EXPECT_FALSE(job.contains(QByteArray("\x1D\x76\x30", 3))) << "a driver queue gets no ESC/POS raster";
            continue;
        }
        expectRasterShowsAlignment(job, text, d);
    }
}

// A label on a roll is one page of the roll's label length with its footer
// at the foot; on a driver queue the label is the driver's media.
TEST(DestinationPaper, LabelsAreCutFromTheRollAndKeepTheirFooterAtTheFoot) {
    CapturePrinter printer;
    QTemporaryDir ppds;
    TestHome home;
    const struct { const Destination* d; double heightMm; } rows[] = {
        {&kDestinations[0], 30}, {&kDestinations[1], 30}, {&kDestinations[2], 297}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.d->kind);
        const auto queue = makeDestinationQueue(*row.d, printer, ppds);
        PrintView pv;
        pv.setPaperUse(PrintView::PaperUse::Labels);
        pv.setPreview(true);
        pv.setDeviceName(queue->name());
        pv.setMarginLeft(0);
        pv.setMarginTop(0);
        pv.setMarginRight(0);
        pv.setMarginBottom(0);
        pv.BeginDocument();
        for (int n = 0; n < 2; ++n) {
            if (n) pv.NewPage();
            pv.setCurrentY(0);
            pv.WriteText(QStringLiteral("12:34-7 數.%1/2\r\n牛肉麵 $160\r\n").arg(n + 1));
            pv.setCurrentY(pv.PageHeight() - 300);
            pv.WriteText(QStringLiteral("[A01-007]"));
        }
        pv.EndDocument();
        EXPECT_EQ(pv.PageCount(), 2) << "one label a page";
        EXPECT_NEAR(pv.document().pageHeight, row.heightMm * kTwipsPerMm, 1.5);
        EXPECT_NEAR(pv.document().pageWidth, row.d->pageWidthMm * kTwipsPerMm, 1.5);
        const PrintItem& footer = pv.document().pages.at(1).items.last();
        EXPECT_NEAR(footer.y, pv.document().pageHeight - 300, 0.5) << "the footer sits at the foot of the label";
    }
}

// An 80-mm layout on a 58-mm roll does not fit: the log names the document
// and the widest item, and the receipt printer prints it shrunk to its
// width, the document unchanged. A rule is cut at the print edge without a
// word: the 2800-twip rule of the 58-mm layouts, drawn from their 90-twip
// offset, ends at the edge of the 48 mm a 58-mm roll prints, every time and
// silently; shrunk or not, a rule at the edge ends at the raster's last dot.
TEST(DestinationPaper, DrawingPastTheRollIsLoggedAndRulesEndAtTheEdge) {
    CapturePrinter printer;
    TestHome home;
    QTemporaryDir dir;
    CupsQueue queue(QStringLiteral("qdx-paper-"), printer.uri());
    const QString oldLog = LogFilePath;
    LogFilePath = dir.path() + QStringLiteral("/QDXPrintSlip.log");
    const struct {
        const char* name;
        const char* setting;
        double ruleWidth;      // from x=90
        double tableWidth;     // a one-column table row from x=90; 0: none
        double ruleEnd;        // where the rule ends in the document
        const char* log;       // the log line's tail; nullptr: nothing logged
        double widest;         // right end of the widest item the dump shows
        int rasterDots;        // the roll's raster
        int ruleDots[2];       // the rule's first and last dot in the raster; -1: not printed
    } cases[] = {
        // Everything fits: drawn as laid out, 8 dots a millimetre.
        {"80-mm layout on an 80-mm roll", "ESCPOS", 3680, 3680, 3770, nullptr, 3770, 576, {13, 532}},
        {"58-mm layout on a 58-mm roll", "ESCPOS58", 2800, 2400, 2721, nullptr, 2721, 384, {13, 383}},
        // Shrunk to 2721/3770 of its size, the rule still to the edge.
        {"80-mm layout on a 58-mm roll", "ESCPOS58", 3680, 3680, 2721, " 紙寬:2721 最寬:row x=90..3770 \"6 x 牛肉麵\"", 3770, 384, {9, 383}},
        // A rule is not what is shrunk for: it stays past the edge.
        {"a rule starting past the roll", "ESCPOS58", -100, 0, 3000, " 紙寬:2721 最寬:line x=2900..3000 \"\"", 3000, 384, {-1, -1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SaveSetting(QStringLiteral("QDX6"), QStringLiteral("PRINTERS"), queue.name(), QString::fromLatin1(c.setting));
        QFile::remove(LogFilePath);
        const int jobsBefore = printer.jobs().size();
        PrintView pv;
        pv.setDeviceName(queue.name());
        pv.setJobName(QStringLiteral("廚房單-0001"));
        pv.setMarginLeft(90);
        pv.setMarginRight(0);
        pv.BeginDocument();
        pv.WriteLine(QStringLiteral("熱炒出菜單"));
        if (c.ruleWidth > 0) pv.DrawLine(90, pv.CurrentY(), 90 + c.ruleWidth, pv.CurrentY());
        else pv.DrawLine(2900, pv.CurrentY(), 3000, pv.CurrentY());
        pv.setCurrentY(pv.CurrentY() + 30);
        if (c.tableWidth > 0) pv.PrintTable(QStringLiteral("<%1;").arg(c.tableWidth), QString(), QStringLiteral("6 x 牛肉麵;"));
        pv.EndDocument();
        const QString log = fromCp950(QByteArrayView(readAll(LogFilePath)));
        if (!c.log) {
            EXPECT_TRUE(log.isEmpty()) << log.toStdString();
        } else {
            EXPECT_TRUE(log.contains(QStringLiteral("超出紙寬:廚房單-0001 印表機:") + queue.name() + QString::fromUtf8(c.log))) << log.toStdString();
            EXPECT_EQ(log.count(QLatin1Char('\n')), 1) << "one line";
        }
        // The dump read back agrees with the log: a table row is as wide as
        // its columns (its dump line carries no width of its own).
        double widest = 0;
        for (const DumpItem& it : parsePaperDump(pv.dump()).items) widest = qMax(widest, qMax(it.x, it.x + it.w));
        EXPECT_NEAR(widest, c.widest, 0.5) << "the widest item of the dump";
        const auto& items = pv.document().pages.first().items;
        const auto rule = std::find_if(items.begin(), items.end(), [](const PrintItem& it) { return it.kind == PrintItemKind::Line; });
        ASSERT_NE(rule, items.end());
        EXPECT_NEAR(rule->x + rule->w, c.ruleEnd, 0.5);

        // The raster: the roll's width, everything drawn inside it, the rule
        // the row with the most ink.
        ASSERT_TRUE(printer.waitForJobs(jobsBefore + 1));
        const Raster raster = decodeRaster(printer.jobs().last());
        ASSERT_EQ(raster.widthDots, c.rasterDots);
        int ruleRow = -1, most = 0;
        for (int y = 0; y < raster.rows.size(); ++y) {
            int n = 0;
            for (int x = 0; x < raster.widthDots; ++x) n += raster.black(x, y);
            if (n > most) most = n, ruleRow = y;
        }
        ASSERT_GE(ruleRow, 0);
        const auto [lo, hi] = raster.extent(ruleRow, ruleRow + 1);
        if (c.ruleDots[0] < 0) {
            EXPECT_LT(most, 100) << "no rule in the raster";
            continue;
        }
        EXPECT_NEAR(lo, c.ruleDots[0], 2) << "the rule's left end";
        EXPECT_NEAR(hi, c.ruleDots[1], 1) << "the rule's right end";
        // The table row's text is there whole, below the rule: its ink ends
        // well before the edge.
        const auto [textLo, textHi] = raster.extent(ruleRow + 4, raster.rows.size());
        EXPECT_GE(textLo, 0) << "the row is printed";
        EXPECT_LT(textHi, c.rasterDots - 8);
    }
    LogFilePath = oldLog;
}
