/*
 * Reads back what a print produced and checks it against the paper of a destination.
 * parsePaperDump turns the printing control's text dump into item geometry in twips, and
 * decodeRaster turns a receipt printer's ESC/POS job into rows of dots. kDestinations and
 * makeDestinationQueue set up the four destinations. The expect functions then compare the two
 * readings: expectFamilyOnDestination either takes the overflow path or calls expectOnPaper and
 * expectRasterShowsAlignment. rasterFit and 8 dots per mm convert twips to raster dots.
 */
#include "support/paper_destinations.h"

#include "platform/settings_store.h"
#include "support/dump_overlap.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace qdxtest {

PaperDump parsePaperDump(const QString& text) {
    PaperDump d;
    // Only the first and third margin values are kept, as left and right; the other two are
    // matched but not stored.
    static const QRegularExpression head(QStringLiteral(R"(pages=(\d+) size=(\d+)x(\d+) margins=(-?\d+),(-?\d+),(-?\d+),(-?\d+))"));
    static const QRegularExpression item(
        QStringLiteral(R"re(^p\d+ (\w+) x=(-?\d+) y=(-?\d+)(?: w=(-?\d+))?(?: h=(-?\d+))?(?: x2=(-?\d+) y2=(-?\d+))?)re"));
    static const QRegularExpression align(QStringLiteral(R"( align=(\w))"));
    static const QRegularExpression cols(QStringLiteral(R"re( cols="([^"]*)")re"));
    // The cell text may contain backslash-escaped quotes.
    static const QRegularExpression cells(QStringLiteral(R"re( cells="((?:[^"\\]|\\.)*)")re"));
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // The line must also start with "document", so an item line that happens to contain these
        // fields is never taken as the header.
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
        // A line's width comes from its end point, for example x=100 x2=400 gives w=300; it is
        // negative when x2 < x.
        if (!m.captured(6).isEmpty()) it.w = m.captured(6).toDouble() - it.x;
        if (const auto a = align.match(line); a.hasMatch()) it.align = a.captured(1);
        if (it.kind == QLatin1String("row")) {
            // A row is as wide as its columns: the dump line has no w= for
            // it, and a row reaching past the roll must not read as 0 wide.
            if (const auto c = cols.match(line); c.hasMatch()) {
                it.cols = c.captured(1);
                it.w = columnsWidth(it.cols);
            }
            if (const auto c = cells.match(line); c.hasMatch()) it.text = c.captured(1);
            d.items.append(it);
            continue;
        }
        // The text is the quoted field after the alignment (the font's name
        // is quoted too, before it).
        const qsizetype q = line.indexOf(QLatin1Char('"'), qMax(line.indexOf(QStringLiteral(" align=")), line.indexOf(QStringLiteral(" h="))));
        if (q >= 0) it.text = line.mid(q + 1).chopped(1);
        d.items.append(it);
    }
    return d;
}

std::pair<int, int> Raster::extent(int from, int to) const {
    int lo = -1, hi = -1;
    // Rows are clipped to the raster, so a range lying outside it gives {-1, -1} rather than an
    // out-of-range read.
    for (int y = qMax(0, from); y < qMin(to, int(rows.size())); ++y)
        for (int x = 0; x < widthDots; ++x)
            if (black(x, y)) {
                if (lo < 0 || x < lo) lo = x;
                hi = qMax(hi, x);
            }
    return {lo, hi};
}

Raster decodeRaster(const QByteArray& job) {
    Raster r;
    const QByteArray slice("\x1D\x76\x30\x00", 4);
    // After each GS v 0 header come two little-endian counts, bytes per row and rows; for example,
    // 72,0 gives 72 bytes, or 576 dots. The search resumes past the bitmap data, and widthDots
    // ends up as the width of the last slice.
    for (qsizetype i = job.indexOf(slice); i >= 0 && i + 8 <= job.size(); i = job.indexOf(slice, i)) {
        const int bytes = uchar(job.at(i + 4)) | uchar(job.at(i + 5)) << 8;
        const int rows = uchar(job.at(i + 6)) | uchar(job.at(i + 7)) << 8;
        r.widthDots = bytes * 8;
        for (int y = 0; y < rows; ++y) r.rows.append(job.mid(i + 8 + qsizetype(y) * bytes, bytes));
        i += 8 + qsizetype(rows) * bytes;
    }
    return r;
}

// Each entry is name, setting, PPD, width mm, height mm (0 for a roll) and raster dots; raw rolls
// print 8 dots a mm, so 576/8 = 72 mm and 384/8 = 48 mm.
const Destination kDestinations[4] = {
    {"raw 80 mm", nullptr, nullptr, 72, 0, 576},
    {"raw 58 mm", "ESCPOS58", nullptr, 48, 0, 384},
    {"driver queue with an 80-mm roll", nullptr, "roll80", 80, 297, 0},
    {"A4 PDF queue", nullptr, "A4", 210, 297, 0},
};

std::unique_ptr<CupsQueue> makeDestinationQueue(const Destination& d, const CapturePrinter& printer, const QTemporaryDir& dir) {
    auto q = std::make_unique<CupsQueue>(QStringLiteral("qdx-paper-"), printer.uri());
    // The setting is saved under the queue's own name, the key a print to that queue looks up.
    if (d.setting) qdx::SaveSetting(QStringLiteral("QDX6"), QStringLiteral("PRINTERS"), q->name(), QString::fromLatin1(d.setting));
    if (!d.ppd) return q;
    const QString source = QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd");
    QStringList args{QStringLiteral("-p"), q->name(), QStringLiteral("-P")};
    // roll80 is a PPD written by a script from the cups-pdf PPD, 80 by 297 mm; A4 uses the shipped
    // PPD with PageSize=A4. EXPECT rather than ASSERT, so the queue is still returned when a
    // command fails.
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

namespace {

// Every item of the dump between the page's left and right edge.
void expectInsideWidth(const PaperDump& dump) {
    EXPECT_FALSE(dump.items.isEmpty());
    for (const DumpItem& it : dump.items) {
        SCOPED_TRACE((it.kind + QLatin1Char(' ') + it.text).toStdString());
        // min/max keep an item of negative width inside the check, and half a twip of slack is
        // allowed at each edge.
        EXPECT_GE(qMin(it.x, it.x + it.w), -0.5);
        EXPECT_LE(qMax(it.x, it.x + it.w), dump.width + 0.5) << "drawn inside the printable width";
    }
}

} // namespace

void expectOnPaper(const QString& text, const Destination& d) {
    const PaperDump dump = parsePaperDump(text);
    // A roll to the dot; a driver's media as its PPD gives it, in points.
    const double tolerance = d.rasterDots ? 1.5 : 60;
    // For example, 80 mm is 80 × 1440 / 25.4 ≈ 4535 twips.
    EXPECT_NEAR(dump.width, d.pageWidthMm * kTwipsPerMm, tolerance) << "the page is as wide as the paper";
    if (d.pageHeightMm > 0) {
        EXPECT_NEAR(dump.height, d.pageHeightMm * kTwipsPerMm, tolerance);
    } else {
        EXPECT_EQ(dump.pages, 1) << "a roll is never split into sheets";
        double bottom = 0;
        for (const DumpItem& it : dump.items) bottom = qMax(bottom, qMax(it.y, it.y + it.h));
        // A roll page may run at most one inch (1440 twips) past its lowest item and may not end
        // above it.
        EXPECT_LE(dump.height, bottom + 1440) << "a roll page is as long as what was drawn";
        EXPECT_GE(dump.height + 0.5, bottom);
    }
    expectInsideWidth(dump);
    for (const DumpItem& it : dump.items) {
        SCOPED_TRACE((it.kind + QLatin1Char(' ') + it.text).toStdString());
        if (it.kind != QLatin1String("text")) continue;
        // A centred item's midpoint, or a right-aligned item's end, must lie within 1 twip of the
        // printable centre or right edge.
        if (it.align == QLatin1String("C")) EXPECT_NEAR(it.x + it.w / 2, dump.centre(), 1.0) << "centred on the page";
        if (it.align == QLatin1String("R")) EXPECT_NEAR(it.x + it.w, dump.right(), 1.0) << "ends at the right of the page";
    }
    EXPECT_TRUE(noRowsOverlap(text));
}

void expectFamilyOnDestination(const QString& dump, const QByteArray& job, const Destination& d, double layoutMm, const QString& log) {
    const bool overflow = log.contains(QStringLiteral("超出紙寬:"));
    // Overflow counts only on a receipt printer and only when the layout exceeds the paper by more
    // than 0.5 mm, for example a 72-mm layout on the raw 58-mm destination (48 mm); driver queues
    // always go through expectOnPaper.
    if (d.rasterDots && layoutMm > d.pageWidthMm + 0.5) {
        EXPECT_TRUE(overflow) << "the log names what does not fit";
        // The receipt printer prints it all the same, shrunk to its width.
        expectRasterShowsAlignment(job, dump, d);
        return;
    }
    expectOnPaper(dump, d);
    EXPECT_FALSE(overflow) << log.toStdString();
    if (d.rasterDots) {
        expectRasterShowsAlignment(job, dump, d);
    } else {
        // A driver job must not contain the GS v 0 prefix anywhere.
        EXPECT_FALSE(job.contains(QByteArray("\x1D\x76\x30", 3))) << "a driver queue gets no ESC/POS raster";
    }
}

void expectLabelsOnPaper(const QString& text, const Destination& d, int labels) {
    const PaperDump dump = parsePaperDump(text);
    const double tolerance = d.rasterDots ? 1.5 : 60;
    EXPECT_NEAR(dump.width, d.pageWidthMm * kTwipsPerMm, tolerance) << "the label is as wide as the paper";
    // A roll label is kRollLabelMm long, while a sheet label is the driver's media height.
    EXPECT_NEAR(dump.height, (d.rasterDots ? kRollLabelMm : d.pageHeightMm) * kTwipsPerMm, tolerance) << "one label a page";
    EXPECT_EQ(dump.pages, labels);
    expectInsideWidth(dump);
    // Each item's bottom must lie on its label, with half a twip of slack.
    for (const DumpItem& it : dump.items) EXPECT_LE(it.y + it.h, dump.height + 0.5) << "on the label: " << it.text.toStdString();
    EXPECT_TRUE(noRowsOverlap(text));
}

double rasterFit(const PaperDump& dump, int rasterDots) {
    double right = 0;
    for (const DumpItem& it : dump.items)
        if (!(it.kind == QLatin1String("line") && it.h == 0)) right = qMax(right, qMax(it.x, it.x + it.w));
    const double width = rasterDots / (8 / kTwipsPerMm);
    return right > width + 0.5 ? width / right : 1.0;
}

void expectRasterShowsAlignment(const QByteArray& job, const QString& text, const Destination& d) {
    const PaperDump dump = parsePaperDump(text);
    const Raster raster = decodeRaster(job);
    // ASSERT stops the check here, because every dot position below depends on this width.
    ASSERT_EQ(raster.widthDots, d.rasterDots) << "the raster is the roll's printable width";
    const double fit = rasterFit(dump, d.rasterDots);
    // This is 8 dots per mm divided by twips per mm, then scaled by the shrink, so twips map to
    // the dots actually printed.
    const double dotsPerTwip = 8 / kTwipsPerMm * fit;
    // The raster begins at the top of the first item drawn. The rows of an
    // item in it, a margin of two rows off its top and its bottom, which
    // touch the items above and below.
    double top = 1e18;
    for (const DumpItem& it : dump.items) top = qMin(top, qMin(it.y, it.y + it.h));
    const auto extentOf = [&](const DumpItem& it) {
        // Two rows are dropped at the top and bottom of each item so that ink from the
        // neighbouring items is not counted; y is measured from the topmost item, where the raster
        // starts.
        return raster.extent(int((it.y - top) * dotsPerTwip) + 2, int((it.y + it.h - top) * dotsPerTwip) - 2);
    };
    for (const DumpItem& it : dump.items) {
        // A right-aligned amount: a row whose last column is right-aligned
        // and holds text (not ending in a blank, which stops short).
        const QString lastCell = it.text.section(QLatin1Char('|'), -1);
        // A column format starting with '>' is right-aligned; a cell holding an escaped "\n" spans
        // several lines and is skipped.
        if (it.kind == QLatin1String("row") && it.cols.section(QLatin1Char('|'), -1).startsWith(QLatin1Char('>')) &&
            !lastCell.trimmed().isEmpty() && !lastCell.back().isSpace() && !lastCell.contains(QLatin1String("\\n"))) {
            SCOPED_TRACE(it.text.toStdString());
            const auto [lo, hi] = extentOf(it);
            ASSERT_GE(lo, 0) << "the row is printed";
            const double end = (it.x + it.w) * dotsPerTwip;
            // The ink must end no more than 16 dots (2 mm) short of the column's right end and at
            // most 1 dot past it.
            EXPECT_GT(hi, end - 16) << "the right-aligned cell ends at its column's right end";
            EXPECT_LE(hi, end + 1);
            EXPECT_LT(hi, d.rasterDots);
            continue;
        }
        if (it.kind != QLatin1String("text") || it.text.trimmed().isEmpty() || (it.align != QLatin1String("C") && it.align != QLatin1String("R")))
            continue;
        SCOPED_TRACE(it.text.toStdString());
        const auto [lo, hi] = extentOf(it);
        ASSERT_GE(lo, 0) << "the line is printed";
        if (it.align == QLatin1String("C")) {
            // The midpoint of the ink must lie within 12 dots (1.5 mm) of the printable centre.
            EXPECT_NEAR((lo + hi) / 2.0, dump.centre() * dotsPerTwip, 12) << "centred on the roll";
        } else {
            EXPECT_GT(hi, int(dump.right() * dotsPerTwip) - 16) << "up to the right print edge";
            EXPECT_LT(hi, d.rasterDots);
        }
    }
}

} // namespace qdxtest
