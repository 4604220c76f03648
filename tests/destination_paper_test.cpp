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
#include "support/test_home.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qdx;
using namespace qdxtest;

namespace {

constexpr double kMm = 1440.0 / 25.4;

struct DumpItem {
    QString kind;
    double x = 0, y = 0, w = 0, h = 0;
    QString align, text;
};

struct Dump {
    double width = 0, height = 0, marginLeft = 0, marginRight = 0;
    int pages = 0;
    QList<DumpItem> items;
};

Dump parseDump(const QString& text) {
    Dump d;
    static const QRegularExpression head(QStringLiteral(R"(pages=(\d+) size=(\d+)x(\d+) margins=(-?\d+),(-?\d+),(-?\d+),(-?\d+))"));
    static const QRegularExpression item(
        QStringLiteral(R"re(^p\d+ (\w+) x=(-?\d+) y=(-?\d+)(?: w=(-?\d+))?(?: h=(-?\d+))?(?: x2=(-?\d+) y2=(-?\d+))?)re"));
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (const auto m = head.match(line); m.hasMatch() && line.startsWith(QLatin1String("document"))) {
            d.pages = m.captured(1).toInt();
            d.width = m.captured(2).toDouble();
            d.height = m.captured(3).toDouble();
            d.marginLeft = m.captured(4).toDouble();
            d.marginRight = m.captured(6).toDouble();
            continue;
        }
        const auto m = item.match(line);
        if (!m.hasMatch()) continue;
        DumpItem it;
        it.kind = m.captured(1);
        it.x = m.captured(2).toDouble();
        it.y = m.captured(3).toDouble();
        it.w = m.captured(4).toDouble();
        it.h = m.captured(5).toDouble();
        if (!m.captured(6).isEmpty()) it.w = m.captured(6).toDouble() - it.x;
        static const QRegularExpression align(QStringLiteral(R"( align=(\w))"));
        if (const auto a = align.match(line); a.hasMatch()) it.align = a.captured(1);
        const qsizetype q = line.indexOf(QLatin1Char('"'), line.indexOf(QStringLiteral(" h=")));
        if (q >= 0) it.text = line.mid(q + 1).chopped(1);
        d.items.append(it);
    }
    return d;
}

// The black dots of the raster rows of an ESC/POS job (GS v 0 slices).
struct Raster {
    int widthDots = 0;
    QList<QByteArray> rows;
    bool black(int x, int y) const { return (uchar(rows.at(y).at(x / 8)) >> (7 - x % 8)) & 1; }
    // Leftmost and rightmost black dot of rows [from, to); -1 when none.
    std::pair<int, int> extent(int from, int to) const {
        int lo = -1, hi = -1;
        for (int y = from; y < qMin(to, int(rows.size())); ++y)
            for (int x = 0; x < widthDots; ++x)
                if (black(x, y)) {
                    if (lo < 0 || x < lo) lo = x;
                    hi = qMax(hi, x);
                }
        return {lo, hi};
    }
};

Raster decodeRaster(const QByteArray& job) {
    Raster r;
    for (qsizetype i = job.indexOf(QByteArray("\x1D\x76\x30\x00", 4)); i >= 0 && i + 8 <= job.size();
         i = job.indexOf(QByteArray("\x1D\x76\x30\x00", 4), i)) {
        const int bytes = uchar(job.at(i + 4)) | uchar(job.at(i + 5)) << 8;
        const int rows = uchar(job.at(i + 6)) | uchar(job.at(i + 7)) << 8;
        r.widthDots = bytes * 8;
        for (int y = 0; y < rows; ++y) r.rows.append(job.mid(i + 8 + qsizetype(y) * bytes, bytes));
        i += 8 + qsizetype(rows) * bytes;
    }
    return r;
}

QString samplePath() { return QStringLiteral(QDX_SOURCE_DIR "/samples/sample-slip.txt"); }

struct Destination {
    const char* kind;
    const char* setting;      // QDX6/PRINTERS/<name>, or nullptr
    const char* ppd;          // "roll80", "A4", or nullptr for a raw queue
    double pageWidthMm;
    double pageHeightMm;      // 0: a roll, as long as what was drawn
    int rasterDots;           // 0: PDF
};

const Destination kDestinations[] = {
    {"raw 80 mm", nullptr, nullptr, 72, 0, 576},
    {"raw 58 mm", "ESCPOS58", nullptr, 48, 0, 384},
    {"driver queue with an 80-mm roll", nullptr, "roll80", 80, 297, 0},
    {"A4 PDF queue", nullptr, "A4", 210, 297, 0},
};

// A queue for a destination row, served by the capture printer; a driver
// queue gets the cups-pdf PPD, as shipped on A4 or made an 80-mm roll.
std::unique_ptr<CupsQueue> makeQueue(const Destination& d, const CapturePrinter& printer, const QTemporaryDir& dir) {
    auto q = std::make_unique<CupsQueue>(QStringLiteral("qdx-paper-"), printer.uri());
    if (!d.ppd) return q;
    const QString source = QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd");
    QStringList args{QStringLiteral("-p"), q->name(), QStringLiteral("-P")};
    if (QByteArray(d.ppd) == "roll80") {
        const QString ppd = dir.path() + QStringLiteral("/roll80.ppd");
        EXPECT_EQ(runCommand(QStringLiteral("python3"), {QStringLiteral(QDX_SOURCE_DIR "/scripts/roll_ppd.py"), source, ppd,
                                                         QStringLiteral("80"), QStringLiteral("297")}),
                  0);
        args << ppd;
    } else {
        args << source << QStringLiteral("-o") << QStringLiteral("PageSize=A4");
    }
    EXPECT_EQ(runCommand(QStringLiteral("lpadmin"), args), 0);
    return q;
}

} // namespace

// The sample slip's <CENTER> header, right-aligned total and centred thanks
// on every kind of paper: the page is the destination's, nothing is drawn
// past its printable width, centred lines are centred on it, no line runs
// into the one before it; the raster of a receipt printer is its printable
// width and holds the header in the middle and the total at the right.
TEST(DestinationPaper, SampleSlipLiesOnThePaperOfItsPrinter) {
    CapturePrinter printer;
    QTemporaryDir ppds;
    for (const Destination& d : kDestinations) {
        SCOPED_TRACE(d.kind);
        TestHome home;
        QTemporaryDir trace;
        const auto queue = makeQueue(d, printer, ppds);
        ASSERT_TRUE(queue->ok());
        if (d.setting) SaveSetting(QStringLiteral("QDX6"), QStringLiteral("PRINTERS"), queue->name(), QString::fromLatin1(d.setting));
        QFile::copy(samplePath(), home.path(QStringLiteral("A0001.txt")));
        QProcessEnvironment env = home.env();
        env.insert(QStringLiteral("QDX_TRACE_DIR"), trace.path());
        const int jobsBefore = printer.jobs().size();
        const RunResult r = runProgram(QStringLiteral("qdxprintslip"), {home.path(QStringLiteral("A0001.txt")), queue->name()}, env);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();

        const QStringList files = QDir(trace.path()).entryList({QStringLiteral("*.txt")}, QDir::Files);
        ASSERT_EQ(files.size(), 1);
        const Dump dump = parseDump(QString::fromUtf8(readAll(trace.path() + QLatin1Char('/') + files.first())));
        // A roll to the dot; a driver's media as its PPD gives it, in points.
        const double tolerance = d.rasterDots ? 1.5 : 60;
        EXPECT_NEAR(dump.width, d.pageWidthMm * kMm, tolerance) << "the page is as wide as the paper";
        if (d.pageHeightMm > 0) {
            EXPECT_NEAR(dump.height, d.pageHeightMm * kMm, tolerance);
        } else {
            EXPECT_EQ(dump.pages, 1) << "a roll is never split into sheets";
            double bottom = 0;
            for (const DumpItem& it : dump.items) bottom = qMax(bottom, it.y + it.h);
            EXPECT_NEAR(dump.height, bottom, 1.0) << "a roll page is as long as what was drawn";
        }
        ASSERT_FALSE(dump.items.isEmpty());
        const double centre = (dump.marginLeft + dump.width - dump.marginRight) / 2;
        double lastBottom = -1;
        int centred = 0, right = 0;
        for (const DumpItem& it : dump.items) {
            SCOPED_TRACE(it.text.toStdString());
            EXPECT_GE(it.x, 0);
            EXPECT_LE(it.x + it.w, dump.width + 0.5) << "drawn inside the printable width";
            if (it.align == QLatin1String("C")) {
                ++centred;
                EXPECT_NEAR(it.x + it.w / 2, centre, 1.0);
            }
            if (it.align == QLatin1String("R")) {
                ++right;
                EXPECT_NEAR(it.x + it.w, dump.width - dump.marginRight, 1.0);
            }
            EXPECT_GE(it.y + 0.5, lastBottom) << "no line overlaps the one before it";
            lastBottom = qMax(lastBottom, it.y + it.h);
        }
        EXPECT_EQ(centred, 4);
        EXPECT_EQ(right, 1);

        ASSERT_TRUE(printer.waitForJobs(jobsBefore + 1));
        if (d.rasterDots == 0) {
            const QByteArray job = printer.jobs().last();
            EXPECT_FALSE(job.isEmpty());
            EXPECT_FALSE(job.contains(QByteArray("\x1D\x76\x30", 3))) << "a driver queue gets no ESC/POS raster";
            continue;
        }
        const Raster raster = decodeRaster(printer.jobs().last());
        ASSERT_EQ(raster.widthDots, d.rasterDots) << "the raster is the roll's printable width";
        const double dotsPerTwip = 8 / kMm;
        const DumpItem& header = dump.items.first();
        const auto [hl, hr] = raster.extent(0, int(header.h * dotsPerTwip));
        ASSERT_GE(hl, 0) << "the centred header is printed";
        EXPECT_NEAR((hl + hr) / 2.0, centre * dotsPerTwip, 12) << "and centred on the roll";
        const auto total = std::find_if(dump.items.begin(), dump.items.end(), [](const DumpItem& it) { return it.align == QLatin1String("R"); });
        const int top = int((total->y - header.y) * dotsPerTwip);
        const auto [tl, tr] = raster.extent(top + 2, top + int(total->h * dotsPerTwip) - 2);
        ASSERT_GE(tl, 0) << "the right-aligned total is printed";
        EXPECT_GT(tr, d.rasterDots - 16) << "up to the right print edge";
        EXPECT_LT(tr, d.rasterDots);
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
        const auto queue = makeQueue(*row.d, printer, ppds);
        if (row.d->setting) SaveSetting(QStringLiteral("QDX6"), QStringLiteral("PRINTERS"), queue->name(), QString::fromLatin1(row.d->setting));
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
        EXPECT_NEAR(pv.document().pageHeight, row.heightMm * kMm, 1.5);
        EXPECT_NEAR(pv.document().pageWidth, row.d->pageWidthMm * kMm, 1.5);
        const PrintItem& footer = pv.document().pages.at(1).items.last();
        EXPECT_NEAR(footer.y, pv.document().pageHeight - 300, 0.5) << "the footer sits at the foot of the label";
    }
}

// An 80-mm layout on a 58-mm roll does not fit: the log names the document
// and the widest item that loses print (what lies past the print edge is not
// printed). A rule is cut at the print edge without a word: the 2800-twip
// rule of the 58-mm layouts, drawn from their 90-twip offset, ends at the
// edge of the 48 mm a 58-mm roll prints, every time and silently.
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
    } cases[] = {
        {"80-mm layout on an 80-mm roll", "ESCPOS", 3680, 3680, 3770, nullptr},
        {"58-mm layout on a 58-mm roll", "ESCPOS58", 2800, 2400, 2721, nullptr},
        {"80-mm layout on a 58-mm roll", "ESCPOS58", 3680, 3680, 2721, " 紙寬:2721 最寬:row x=90..3770 \"6 x 牛肉麵\""},
        {"a rule starting past the roll", "ESCPOS58", -100, 0, 3000, " 紙寬:2721 最寬:line x=2900..3000 \"\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SaveSetting(QStringLiteral("QDX6"), QStringLiteral("PRINTERS"), queue.name(), QString::fromLatin1(c.setting));
        QFile::remove(LogFilePath);
        PrintView pv;
        pv.setPreview(true);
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
        const auto& items = pv.document().pages.first().items;
        const auto rule = std::find_if(items.begin(), items.end(), [](const PrintItem& it) { return it.kind == PrintItemKind::Line; });
        ASSERT_NE(rule, items.end());
        EXPECT_NEAR(rule->x + rule->w, c.ruleEnd, 0.5);
    }
    LogFilePath = oldLog;
}
