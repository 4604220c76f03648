// The slip file on a system printer, run as the real program against a CUPS
// queue served by the capture printer.
#include "core/cp950.h"
#include "app/print_order.h"
#include "app/slip_file.h"
#include "slips/orders/print_form.h"
#include "common/globals.h"
#include "platform/settings_store.h"
#include "support/capture_printer.h"
#include "support/golden.h"
#include "support/layout_kit.h"
#include "support/test_home.h"
#include "support/whole_image_raster.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QtMath>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qdx;
using namespace qdxtest;

namespace {

// A slip with every case the road handles: a tag padded with blanks, the size, bold and white tags
// each undone by a reset, Big5 text, a 34-dash rule padded with blanks, and a right tag followed
// by text on its line, which must print as plain text.
const QString kSlip = QStringLiteral("  <center>  \r\n<X2>\r\n點單號 - 0007\r\n<RESET>\r\n桌次: A1-1\r\n"
                                     "  ----------------------------------  \r\n<BOLD>\r\n牛肉麵 x2   240\r\n<RESET>\r\n"
                                     "<WHITE>\r\n外帶\r\n<RESET>\r\n<RIGHT> thanks\r\n");

// Each Road is a fresh home with the slip written in Big5 under spool/. It also has its own trace
// folder, where runs through run() leave their drawn documents as text files.
struct Road {
    TestHome home;
    QTemporaryDir trace;
    QString slip;

    explicit Road(const QString& text = kSlip, const QString& name = QStringLiteral("A0001.txt")) {
        slip = home.write(QStringLiteral("spool/") + name, big5(text));
    }
    // An empty path runs on the road's own slip. QDX_TRACE_DIR is added to the home's environment
    // so the program writes its dump into this road's trace folder.
    RunResult run(const QString& printer, const QString& path = QString()) {
        QProcessEnvironment env = home.env();
        env.insert(QStringLiteral("QDX_TRACE_DIR"), trace.path());
        return runProgram(QStringLiteral("qdxprintslip"), {path.isEmpty() ? slip : path, printer}, env);
    }
    // The log and the error record are written in CP950, so they are decoded before being compared
    // with Chinese text.
    QString log() const { return fromCp950(QByteArrayView(readAll(home.prog() + QStringLiteral("/QDXPrintSlip.log")))); }
    QString err() const { return fromCp950(QByteArrayView(readAll(home.prog() + QStringLiteral("/QDXPrintSlip.Err")))); }
    // Files are sorted by name, so the dumps come back in a stable order.
    QStringList dumps() const {
        QStringList out;
        for (const QString& f : QDir(trace.path()).entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name))
            out.append(QString::fromUtf8(readAll(trace.path() + QLatin1Char('/') + f)));
        return out;
    }
    // Where a printed slip is expected to end up; the name defaults to the slip that Road writes.
    QString bak(const QString& name = QStringLiteral("A0001.txt")) const { return home.prog() + QStringLiteral("/BAK/") + name; }
};

} // namespace

TEST(PrintOrderRoad, SlipPrintsAsOnePdfJobIsLoggedAndMovesIntoBak) {
    LayoutKit kit;
    const QString queue = kit.printerQueue();
    const QString slip = kit.home().write(QStringLiteral("spool/A0001.txt"), big5(kSlip));
    // A stale copy of the same name already sits in BAK, so the check below proves the move
    // overwrites it.
    kit.home().write(QStringLiteral("prog/BAK/A0001.txt"), "old copy");
    const RunResult r = runProgram(QStringLiteral("qdxprintslip"), {slip, queue}, kit.home().env());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();

    const QString log = kit.logText();
    // Each log entry starts with the timestamp and " => "; the three entries are the slip's path,
    // the printer, and the OK line with the bare file name.
    const QString at = QStringLiteral("2026-03-04 12:34:56 => ");
    EXPECT_TRUE(log.contains(at + QStringLiteral("PrintOrder:") + slip + QStringLiteral("\r\n"))) << log.toStdString();
    EXPECT_TRUE(log.contains(at + QStringLiteral("單據印表機:") + queue + QStringLiteral("\r\n")));
    EXPECT_TRUE(log.contains(at + QStringLiteral("PrintOrder OKA0001.txt\r\n")));
    EXPECT_FALSE(QFile::exists(slip));
    EXPECT_EQ(readAll(kit.home().prog() + QStringLiteral("/BAK/A0001.txt")), big5(kSlip)) << "a slip of the same name in BAK is overwritten";

    // printedJobs(1) waits for the first job. The count is checked again once the printer is idle,
    // so a second job that arrives late still fails the test.
    const QList<QByteArray> jobs = kit.printedJobs(1);
    ASSERT_TRUE(kit.waitPrinterIdle());
    ASSERT_EQ(kit.printedJobs().size(), 1) << "exactly one job per slip";
    const QByteArray pdf = jobs.at(0);
    ASSERT_TRUE(pdf.startsWith("%PDF"));
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("點單號 - 0007"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("牛肉麵 x2"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("外帶")));
    EXPECT_TRUE(text.contains(QStringLiteral("<RIGHT> thanks"))) << "a tag with more text on its line is text";
    // Together these two checks pin the printed rule to exactly 31 dashes in a row.
    EXPECT_TRUE(text.contains(QString(31, QLatin1Char('-'))));
    EXPECT_FALSE(text.contains(QString(32, QLatin1Char('-')))) << "the 34-dash rule prints as 31 dashes";

    // The drawn document, item by item: sizes, bold, white, alignment, the
    // left margin and the cut rule.
    ASSERT_EQ(kit.dumps().size(), 1);
    EXPECT_TRUE(matchesGoldenText(QStringLiteral("print_order"), QStringLiteral("tagged_slip"), kit.lastDump()));
}

// A queue that is not marked as PDF gets printer bytes instead of a PDF. The job's first two bytes
// and one raster byte sequence are checked, and no PDF header may appear anywhere. The slip is
// still logged as OK and moved into BAK.
TEST(PrintOrderRoad, OnARawQueueTheSlipGoesAsEscPosRaster) {
    CapturePrinter printer;
    CupsQueue queue(QStringLiteral("qdx-rawslip-"), printer.uri());
    ASSERT_TRUE(queue.ok());
    Road road;
    const RunResult r = road.run(queue.name());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(road.log().contains(QStringLiteral(" => PrintOrder OKA0001.txt\r\n")));
    EXPECT_TRUE(QFile::exists(road.bak()));
    ASSERT_TRUE(printer.waitForJobs(1));
    const QByteArray got = printer.jobs().at(0);
    EXPECT_TRUE(got.startsWith(QByteArray("\x1B\x40", 2))) << got.left(16).toHex(' ').constData();
    EXPECT_TRUE(got.contains(QByteArray("\x1D\x76\x30\x00", 4)));
    EXPECT_FALSE(got.contains("%PDF"));
}

namespace {

// A slip of every tag in Big5, its block `blocks` times over: more than a
// roll page (400 inches) from about 350 blocks.
QString everyTagSlip(int blocks, const QString& first = {}, const QString& last = {}) {
    // Per block i, %1 is filled with i at all three places. For example, block 3 yields the lines
    // "桌次: A3", "3 元" and "大碗 3". The first and last strings go before the header and after the
    // final block, which is where the wide line is put.
    QString s = first + QStringLiteral("  <center>  \r\n<X2>\r\n點單號 - 0007\r\n<RESET>\r\n");
    for (int i = 0; i < blocks; ++i)
        s += QStringLiteral("桌次: A%1\r\n<BOLD>\r\n牛肉麵 x2   240\r\n<RESET>\r\n<WHITE>\r\n外帶\r\n<RESET>\r\n<RIGHT>\r\n"
                            "%1 元\r\n<LEFT>\r\n<x2>\r\n大碗 %1\r\n<RESET>\r\n  ----------------------------------  \r\n")
                 .arg(i);
    return s + last;
}

// A line of blanks past the roll's width: the slip's drawing shrinks to fit.
const QString kWideLine = QStringLiteral("wide") + QString(70, QLatin1Char(' ')) + QStringLiteral("\r\n");

} // namespace

// A slip on a receipt printer goes to the printer a roll page at a time and
// is drawn in strips; the printer gets the raster of the whole slip drawn at
// once: every tag, Big5, several roll pages, a drawing shrunk to the roll
// (drawn twice when pages went before the wide line came), a 58-mm roll.
TEST(PrintOrderRoad, OnARawQueueALongSlipIsTheRasterOfTheWholeSlip) {
    // Each row builds the slip's whole document in process and renders the expected job with
    // wholeImageRasterJob. The program's job must then equal it byte for byte, so strip drawing
    // and per-page sending must add up to the same raster.
    CapturePrinter printer;
    CupsQueue queue(QStringLiteral("qdx-longslip-"), printer.uri());
    ASSERT_TRUE(queue.ok());
    const struct {
        const char* name;
        QString slip;
        const char* setting;
        int pages;
        bool shrunk;
    } rows[] = {
        {"the tagged slip", kSlip, nullptr, 1, false},
        {"every tag over roll pages", everyTagSlip(420), nullptr, 2, false},
        {"a wide line at the end", everyTagSlip(420, {}, kWideLine), nullptr, 2, true},
        {"a wide line at the start", everyTagSlip(420, kWideLine), nullptr, 2, true},
        {"a 58-mm roll", everyTagSlip(420), "ESCPOS58", 2, false},
    };
    // The capture printer keeps jobs from earlier rows, so this running count is the total
    // expected so far, and the current row's job sits at index jobs - 1.
    int jobs = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TestHome home;
        // Only the 58-mm row sets the queue's PRINTERS entry; it is saved before the document is
        // built, so the expected raster and the run both use that roll.
        if (row.setting) SaveSetting(QStringLiteral("QDX6"), QStringLiteral("PRINTERS"), queue.name(), QString::fromLatin1(row.setting));
        const QString slip = home.write(QStringLiteral("spool/L1.txt"), big5(row.slip));
        const PrintModel whole = slipDocument(slip, queue.name());
        EXPECT_EQ(whole.pages.size(), row.pages);
        const QByteArray want = wholeImageRasterJob(whole);

        const RunResult r = runProgram(QStringLiteral("qdxprintslip"), {slip, queue.name()}, home.env());
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        ASSERT_TRUE(printer.waitForJobs(++jobs));
        const QByteArray got = printer.jobs().at(jobs - 1);
        EXPECT_TRUE(got == want) << "sizes " << got.size() << " and " << want.size();
        const QString log = fromCp950(QByteArrayView(readAll(home.prog() + QStringLiteral("/QDXPrintSlip.log"))));
        // The shrink is logged exactly once, even when the slip is drawn twice because pages were
        // sent before the wide line came.
        EXPECT_EQ(log.count(QStringLiteral("超出紙寬:")), row.shrunk ? 1 : 0) << log.toStdString();
        EXPECT_EQ(log.count(QStringLiteral("PrintOrder OKL1.txt")), 1);
    }
    // After all rows the queue must be idle and the total must still be one job per row, which
    // rules out stray extra jobs.
    ASSERT_TRUE(queue.waitIdle());
    EXPECT_EQ(printer.jobs().size(), jobs) << "one job a slip";
}

// Even a slip of two roll pages gives a single stopped message on standard error and a single
// error record. Re-enabling the queue afterwards must release no job, so nothing was left queued.
TEST(PrintOrderRoad, ALongSlipOnAStoppedQueueStaysWithOneError) {
    CapturePrinter printer;
    CupsQueue queue(QStringLiteral("qdx-longdown-"), printer.uri());
    ASSERT_TRUE(queue.ok());
    queue.disable();
    TestHome home;
    const QString slip = home.write(QStringLiteral("spool/L2.txt"), big5(everyTagSlip(420)));
    const RunResult r = runProgram(QStringLiteral("qdxprintslip"), {slip, queue.name()}, home.env());
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_TRUE(QFile::exists(slip));
    EXPECT_EQ(QString::fromUtf8(r.err).count(queue.name() + QStringLiteral(" is stopped")), 1) << r.err.toStdString();
    const QString log = fromCp950(QByteArrayView(readAll(home.prog() + QStringLiteral("/QDXPrintSlip.log"))));
    EXPECT_FALSE(log.contains(QStringLiteral("PrintOrder OK")));
    const QString err = fromCp950(QByteArrayView(readAll(home.prog() + QStringLiteral("/QDXPrintSlip.Err"))));
    EXPECT_EQ(err.count(QStringLiteral("fmQDXPrintSlip_PrintOrder")), 1) << err.toStdString();
    queue.enable();
    ASSERT_TRUE(queue.waitIdle());
    EXPECT_TRUE(printer.jobs().isEmpty());
}

// The lowercased name is a different queue to CUPS: the run ends with exit 2, the log records the
// printer as not installed, nothing is drawn (no dump), and the slip stays.
TEST(PrintOrderRoad, NamesDifferingInCaseAreNotInstalledAndPrintNothing) {
    CapturePrinter printer;
    CupsQueue queue(QStringLiteral("qdx-Case-"), printer.uri());
    ASSERT_TRUE(queue.ok());
    Road road;
    const QString other = queue.name().toLower();
    const RunResult r = road.run(other);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(road.log().contains(QStringLiteral(" => 沒有安裝印表機:") + other + QStringLiteral("\r\n")));
    EXPECT_FALSE(road.log().contains(QStringLiteral("PrintOrder OK")));
    EXPECT_TRUE(QFile::exists(road.slip));
    EXPECT_TRUE(road.dumps().isEmpty());
    EXPECT_TRUE(queue.waitIdle());
    EXPECT_TRUE(printer.jobs().isEmpty());
}

// Stopped and rejecting queues take the same path: exit 3, the slip is neither moved nor logged as
// OK, and the control's error text reaches standard error. The queue is re-enabled and
// re-accepting before it goes out of scope, and the shared capture printer must have received
// nothing by the end.
TEST(PrintOrderRoad, StoppedOrRejectingQueueKeepsTheSlip) {
    CapturePrinter printer;
    for (const bool stopped : {true, false}) {
        CupsQueue queue(QStringLiteral("qdx-down-"), printer.uri());
        ASSERT_TRUE(queue.ok());
        if (stopped) queue.disable();
        else queue.reject();
        Road road;
        const RunResult r = road.run(queue.name());
        EXPECT_EQ(r.exitCode, 3) << stopped;
        EXPECT_TRUE(QFile::exists(road.slip)) << stopped;
        EXPECT_FALSE(QFile::exists(road.bak())) << stopped;
        EXPECT_FALSE(road.log().contains(QStringLiteral("PrintOrder OK"))) << stopped;
        const QString box = QString::fromUtf8(r.err);
        EXPECT_TRUE(box.contains(queue.name() + (stopped ? QStringLiteral(" is stopped") : QStringLiteral(" is not accepting jobs"))))
            << "the control's error text is shown: " << box.toStdString();
        EXPECT_TRUE(road.err().contains(QStringLiteral("fmQDXPrintSlip_PrintOrder")));
        queue.enable();
        queue.accept();
    }
    EXPECT_TRUE(printer.jobs().isEmpty());
}

// CUPS_SERVER points at a port where no server answers; this is reported the same way as a printer
// that is not installed, with exit 2 and the slip kept.
TEST(PrintOrderRoad, CupsNotRunningIsNoPrinter) {
    Road road;
    QProcessEnvironment env = road.home.env();
    env.insert(QStringLiteral("CUPS_SERVER"), QStringLiteral("127.0.0.1:1"));
    const RunResult r = runProgram(QStringLiteral("qdxprintslip"), {road.slip, QStringLiteral("ANY")}, env);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(road.log().contains(QStringLiteral("沒有安裝印表機:ANY")));
    EXPECT_TRUE(QFile::exists(road.slip));
}

TEST(PrintOrderRoad, MissingSlipAndEmptySlip) {
    CapturePrinter printer;
    CupsQueue queue(QStringLiteral("qdx-empty-"), printer.uri());
    ASSERT_TRUE(queue.ok());
    // The Road is built with empty text, so E.txt exists and is empty; drawnAsPdf makes the queue
    // take the drawn PDF.
    Road road(QString(), QStringLiteral("E.txt"));
    queue.drawnAsPdf();
    // A missing slip ends with exit 1 before the printer is even logged, so the file is checked
    // first.
    const RunResult missing = road.run(queue.name(), road.home.path(QStringLiteral("spool/none.txt")));
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(QString::fromUtf8(missing.err).contains(QStringLiteral("File Not Found:") + road.home.path(QStringLiteral("spool/none.txt"))));
    EXPECT_FALSE(road.log().contains(QStringLiteral("單據印表機:")));

    // An empty slip still counts as printed: it is logged OK, moved into BAK, and sent as a PDF
    // job.
    const RunResult empty = road.run(queue.name());
    EXPECT_EQ(empty.exitCode, 0) << empty.err.toStdString();
    EXPECT_TRUE(road.log().contains(QStringLiteral("PrintOrder OKE.txt")));
    EXPECT_TRUE(QFile::exists(road.bak(QStringLiteral("E.txt"))));
    ASSERT_TRUE(printer.waitForJobs(1));
    EXPECT_TRUE(printer.jobs().at(0).startsWith("%PDF")) << "an empty slip is an empty document";
}

TEST(PrintOrderRoad, TmxltSettingIsTheLeftMargin) {
    CapturePrinter printer;
    CupsQueue queue(QStringLiteral("qdx-tmxlt-"), printer.uri());
    ASSERT_TRUE(queue.ok());
    // Values from 0 to 300 are taken as they are, 301 and -1 fall back to 90, "abc" gives 0, and a
    // missing or empty setting gives 90.
    const struct { const char* value; int margin; } rows[] = {
        {"150", 150}, {"300", 300}, {"0", 0}, {"301", 90}, {"-1", 90}, {"abc", 0}, {nullptr, 90}, {"", 90},
    };
    for (const auto& row : rows) {
        Road road(QStringLiteral("x\r\n"));
        // Each row has its own Road, so a row without a value sees no setting left over from the
        // row before.
        if (row.value) SaveSetting(QStringLiteral("QDX6"), QStringLiteral("TM"), QStringLiteral("TMXLT"), QString::fromLatin1(row.value));
        const RunResult r = road.run(queue.name());
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QStringList dumps = road.dumps();
        ASSERT_EQ(dumps.size(), 1);
        const QString m = QString::number(row.margin);
        // The margin must appear in the dump both as the page's left margin and as the x of the
        // first text item. The same value must also come from calling leftOffsetFromSetting
        // directly.
        EXPECT_TRUE(dumps.at(0).contains(QStringLiteral(" margins=") + m + QStringLiteral(",0,0,0\n"))) << (row.value ? row.value : "missing");
        EXPECT_TRUE(dumps.at(0).contains(QStringLiteral("p1 text x=") + m + QStringLiteral(" y=0 "))) << (row.value ? row.value : "missing");
        EXPECT_EQ(leftOffsetFromSetting(row.value ? QString::fromLatin1(row.value) : QString()), row.margin);
    }
    // Every row printed, so one job per row is awaited: 8 in all.
    ASSERT_TRUE(printer.waitForJobs(int(std::size(rows))));
}

// PreviewSlip through qdxcall prints the PDF path and then one PNG per page, named stem-N.png. It
// leaves the slip in place and writes nothing to the log.
TEST(PrintOrderRoad, PreviewSlipWritesPdfAndPngPagesAndLeavesTheSlip) {
    Road road;
    const QString stem = road.home.path(QStringLiteral("preview/slip"));
    QDir().mkpath(road.home.path(QStringLiteral("preview")));
    const RunResult r = runProgram(QStringLiteral("qdxcall"), {QStringLiteral("PreviewSlip"), road.slip, stem}, road.home.env());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(r.out).trimmed(), stem + QStringLiteral(".pdf\n") + stem + QStringLiteral("-1.png"));
    EXPECT_TRUE(pdfText(readAll(stem + QStringLiteral(".pdf"))).contains(QStringLiteral("點單號 - 0007")));
    const QImage png(stem + QStringLiteral("-1.png"));
    ASSERT_FALSE(png.isNull());
    // 11906 × 150 / 1440 is about 1240.2, rounded up to 1241 pixels.
    EXPECT_EQ(png.width(), qCeil(11906 * 150 / 1440.0)) << "A4 at 150 dpi";
    EXPECT_TRUE(QFile::exists(road.slip));
    EXPECT_TRUE(road.log().isEmpty());
}

// Tags match without regard to case and are trimmed of spaces only: a tab or form feed on either
// side, or text after the tag, makes the line no tag. A rule is exactly 34 dashes once spaces are
// trimmed; 33 or 35 dashes, or a leading tab, are not a rule.
TEST(SlipLines, TagsAndTheRuleAreTrimmedOfBlanksOnly) {
    const QByteArray rule(34, '-');
    const struct { QByteArray line; SlipTag tag; bool rule; } rows[] = {
        {"<CENTER>", SlipTag::Center, false},
        {"  <reset>  ", SlipTag::Reset, false},
        {"<x2>", SlipTag::X2, false},
        {"<X2> more", SlipTag::None, false},
        {"\t<BOLD>", SlipTag::None, false},
        {"<WHITE>\t", SlipTag::None, false},
        {"\f<LEFT>", SlipTag::None, false},
        {rule, SlipTag::None, true},
        {"   " + rule + " ", SlipTag::None, true},
        {"\t" + rule, SlipTag::None, false},
        {rule.left(33), SlipTag::None, false},
        {rule + "-", SlipTag::None, false},
    };
    for (const auto& row : rows) {
        // Each raw line is wrapped as CP950 bytes so that both tests see the same input.
        const Cp950Bytes line = Cp950Bytes::fromRaw(row.line);
        EXPECT_EQ(slipTagOf(line), row.tag) << row.line.toStdString();
        EXPECT_EQ(isSlipRule(line), row.rule) << row.line.toStdString();
    }
}
