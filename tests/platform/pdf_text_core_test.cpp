// The plain PDF writer on documents and faces built by hand, as the plain
// slip program will feed it (no Qt face behind them): what PDF readers get
// back (pages, page size, title, text through the ToUnicode map, the
// embedded font, glyphs drawn where and in the colour asked), the faces it
// cannot embed, and the page box of every size as Qt's page layout gives it.
#include "platform/lean/pdf_text_core.h"
#include "support/pdf_pages.h"

#include <QFile>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <iterator>
#include <map>

#include <gtest/gtest.h>

using namespace qdx::lean;
using namespace qdxtest;

namespace {

// Big-endian table bytes.
struct Bytes {
    // The bytes written so far; each call appends to the end and returns the builder, so one table
    // is written as one chain.
    std::string b;
    // High byte first. A negative value keeps its low 16 bits, so -200 is written as 0xFF 0x38.
    Bytes& u16(int v) {
        b += char((v >> 8) & 0xFF);
        b += char(v & 0xFF);
        return *this;
    }
    // Written as two 16-bit halves, the high half first.
    Bytes& u32(std::uint32_t v) { return u16(int(v >> 16)).u16(int(v & 0xFFFF)); }
    // Zero bytes for fields the face leaves at zero.
    Bytes& zeros(int n) {
        b.append(size_t(n), '\0');
        return *this;
    }
};

// Which cmap subtable the face carries: format 4 with 16-bit segments, or format 12 with 32-bit
// groups.
enum class CharMapKind { BasicPlane, FullUnicode };

// A TrueType face made by hand: 1000 units to the em; glyph 1 a square
// ("A"), 2 a round blot drawn with curves ("B"), 3 a triangle ("收"), 4 the
// blank.
class HandFace : public PdfFace {
public:
    // Returned by identity(). The reader test builds two faces with the same id and expects a
    // single embedded font.
    std::string id = "hand";
    // Tables by tag. The rejection rows erase or edit entries here before writing.
    std::map<std::string, std::string> tables;
    // Outlines by glyph id; glyph 0 and glyph 4 (the blank) draw nothing.
    std::vector<GlyphOutline> outlines;

    // boldFace sets the mac style bold bit in head, which decides whether a bold run is drawn
    // twice.
    explicit HandFace(CharMapKind map = CharMapKind::BasicPlane, bool boldFace = false) {
        using K = OutlineElement;
        // y grows downward: the square stands on the baseline (0) and rises to -700, with x from
        // 100 to 500 units.
        const GlyphOutline square = {{K::MoveTo, 100, -700}, {K::LineTo, 500, -700}, {K::LineTo, 500, 0}, {K::LineTo, 100, 0},
                                     {K::LineTo, 100, -700}};
        // A circle of radius 250 about (300, -350), four cubic quarters.
        const double c = 250 * 0.5523;
        // Each CurveTo is followed by two CurveToData; the rejection rows treat a CurveTo without
        // them as invalid.
        const GlyphOutline blot = {{K::MoveTo, 50, -350},
                                   {K::CurveTo, 50, -350 - c}, {K::CurveToData, 300 - c, -600}, {K::CurveToData, 300, -600},
                                   {K::CurveTo, 300 + c, -600}, {K::CurveToData, 550, -350 - c}, {K::CurveToData, 550, -350},
                                   {K::CurveTo, 550, -350 + c}, {K::CurveToData, 300 + c, -100}, {K::CurveToData, 300, -100},
                                   {K::CurveTo, 300 - c, -100}, {K::CurveToData, 50, -350 + c}, {K::CurveToData, 50, -350},
                                   {K::LineTo, 50, -350}};
        // The triangle closes by returning to its first point.
        const GlyphOutline triangle = {{K::MoveTo, 100, 0}, {K::LineTo, 300, -700}, {K::LineTo, 500, 0}, {K::LineTo, 100, 0}};
        // Indexed by glyph id, so glyph 3 is the triangle.
        outlines = {{}, square, blot, triangle, {}};
        // Advances in font units, by glyph id. At handRun's 1440 twips to the em, 600 units are
        // 864 twips.
        const int advances[] = {500, 600, 600, 600, 300};

        // Four u32 and a u16 put units per em at bytes 18-19; the "no units to the em" row zeroes
        // exactly those bytes.
        tables["head"] = Bytes()
                             .u32(0x00010000).u32(0x00010000).u32(0).u32(0x5F0F3CF5).u16(0)
                             .u16(1000)                                   // units per em
                             .zeros(16)
                             .u16(0).u16(-200).u16(1000).u16(800)         // box
                             .u16(boldFace ? 1 : 0)                      // mac style
                             .u16(6).u16(2).u16(0).u16(0)
                             .b;
        // The closing u16 sits at byte 34 and gives five long horizontal metrics, one for each
        // glyph, so hmtx must hold 5 × 4 = 20 bytes.
        tables["hhea"] = Bytes().u32(0x00010000).u16(800).u16(-200).u16(0).u16(600).zeros(22).u16(5).b;
        Bytes hmtx;
        // Each glyph gets its advance and a left side bearing of 100.
        for (int a : advances) hmtx.u16(a).u16(100);
        tables["hmtx"] = hmtx.b;
        // The short maxp, whose glyph count is 5.
        tables["maxp"] = Bytes().u32(0x00005000).u16(5).b;
        // A zero italic angle, then underline position -100 and thickness 50 units.
        tables["post"] = Bytes().u32(0x00030000).zeros(4).u16(-100).u16(50).zeros(20).b;
        tables["loca"] = std::string(12, '\0');   // present: the outlines are TrueType

        const std::u16string psName = u"Hand Face";
        Bytes name;
        // A single name record (platform 3, encoding 1, language 0x409, name id 6) with its string
        // at offset 18, just past the 6-byte header and 12-byte record. The length is in bytes,
        // two per UTF-16 unit.
        name.u16(0).u16(1).u16(18).u16(3).u16(1).u16(0x409).u16(6).u16(int(psName.size() * 2)).u16(0);
        // The PostScript name in big-endian UTF-16; pdffonts shows it as Hand_Face.
        for (char16_t ch : psName) name.u16(ch);
        tables["name"] = name.b;

        // Character code to glyph id pairs, in ascending code order. 0x6536 maps to glyph 3, the
        // triangle.
        const std::pair<std::uint32_t, int> codes[] = {{0x20, 4}, {'A', 1}, {'B', 2}, {0x6536, 3}};
        Bytes sub;
        if (map == CharMapKind::BasicPlane) {
            // One single-code segment per pair plus the closing 0xFFFF segment: 5 segments.
            const int segs = int(std::size(codes)) + 1;
            // Format 4 header. Its length is 16 + 8 × 5 = 56 bytes, segCountX2 is 10, and the
            // search fields stay zero.
            sub.u16(4).u16(16 + 8 * segs).u16(0).u16(2 * segs).u16(0).u16(0).u16(0);
            // End codes; each segment covers one code, so its end equals its start.
            for (const auto& [code, glyph] : codes) sub.u16(int(code));
            // The closing segment's end code, then the reserved pad.
            sub.u16(0xFFFF).u16(0);
            for (const auto& [code, glyph] : codes) sub.u16(int(code));
            sub.u16(0xFFFF);
            // Delta = glyph − code mod 65536; for example, 'A' (0x41) to glyph 1 gives 1 − 65 =
            // 0xFFC0.
            for (const auto& [code, glyph] : codes) sub.u16(int((glyph - code) & 0xFFFF));
            // The 0xFFFF segment's delta of 1 wraps it to glyph 0. The zeroed range offsets make
            // every segment use its delta directly.
            sub.u16(1).zeros(2 * segs);
        } else {
            // Format 12 header: length 16 + 12 × 4 = 64 bytes, language 0, then 4 groups.
            sub.u16(12).u16(0).u32(16 + 12 * std::size(codes)).u32(0).u32(std::uint32_t(std::size(codes)));
            // Each group covers one code: start, end, first glyph.
            for (const auto& [code, glyph] : codes) sub.u32(code).u32(code).u32(std::uint32_t(glyph));
        }
        // cmap header with one platform 3 record whose subtable starts at offset 12, right after
        // the 4-byte header and 8-byte record.
        tables["cmap"] = Bytes().u16(0).u16(1).u16(3).u16(map == CharMapKind::BasicPlane ? 1 : 10).u32(12).b + sub.b;
    }

    std::string identity() const override { return id; }
    // A missing tag gives an empty string; this is how an erased table reaches the writer.
    std::string table(const char* tag) const override {
        const auto it = tables.find(tag);
        return it == tables.end() ? std::string() : it->second;
    }
    // Glyph ids past the list get an empty outline.
    GlyphOutline outline(std::uint32_t glyph) const override { return glyph < outlines.size() ? outlines[glyph] : GlyphOutline{}; }
};

// A run of glyphs of the hand face at 1440 twips to the em (an inch), each
// 600 units (864 twips) after the one before.
PdfGlyphRun handRun(const PdfFace* face, double x, double baseline, std::vector<std::uint32_t> glyphs, bool bold = false) {
    PdfGlyphRun r;
    r.face = face;
    // One em per 1440 twips (an inch), so a unit of the face is 1.44 twips.
    r.pixelSize = 1440;
    r.bold = bold;
    // The bold second pass starts half of this to the left: 1440 − 36 = 1404.
    r.lineThickness = 72;
    r.x = x;
    r.y = baseline;
    for (size_t i = 0; i < glyphs.size(); ++i) {
        // Offsets are relative to the run's x, so the glyphs sit 864 twips apart.
        r.xs.push_back(864.0 * double(i));
        r.ys.push_back(0);
    }
    r.glyphs = std::move(glyphs);
    return r;
}

// A written file's path with its pdfinfo and pdffonts output.
struct Written {
    QString file;
    QByteArray info, fonts;
};

Written writeFile(const QTemporaryDir& dir, const QString& name, const std::string& pdf) {
    Written w{dir.filePath(name + QStringLiteral(".pdf")), {}, {}};
    QFile f(w.file);
    // A failed open is reported but does not stop the test; the tools then report on a missing
    // file.
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(pdf.data(), qint64(pdf.size()));
    f.close();
    w.info = runTool(QStringLiteral("pdfinfo"), {w.file}).out;
    w.fonts = runTool(QStringLiteral("pdffonts"), {w.file}).out;
    return w;
}

// The colour of the page image at a point given in twips (150 dpi).
QColor pixel(const QImage& page, double xTwips, double yTwips) { return page.pixelColor(int(xTwips * 150 / 1440), int(yTwips * 150 / 1440)); }

TEST(PdfTextCore, HandBuiltDocumentReadsBackInEveryReader) {
    if (!havePoppler()) GTEST_SKIP() << "poppler-utils missing";
    QTemporaryDir dir;
    // Each kind of map is written to its own file, named by int(map).
    for (const CharMapKind map : {CharMapKind::BasicPlane, CharMapKind::FullUnicode}) {
        SCOPED_TRACE(map == CharMapKind::BasicPlane ? "format 4 character map" : "format 12 character map");
        // Two faces of one identity share one embedded font.
        const HandFace face(map), again(map);
        PdfTextDocument doc;
        // 5760 × 8640 twips is 288 × 432 points at 20 twips a point, as pdfinfo should report.
        doc.pageWidth = 5760;   // 4 x 6 inches
        doc.pageHeight = 8640;
        // Parentheses, a backslash and Han characters, which a PDF string must escape or encode;
        // the title must read back unchanged.
        doc.title = u"Slip (1) \\ 收據";
        PdfTextItem red;
        red.red = 255;
        red.runs = {handRun(&face, 1440, 2880, {1, 2, 3})};
        PdfTextItem white;
        white.white = true;
        white.red = 255;   // white text is white whatever its colour
        // The black box runs from 1440 to 4320 across and 3600 to 5328 down; x 4000 falls inside
        // it and 4400 outside.
        white.x = 1440, white.y = 3600, white.w = 2880, white.h = 1728;
        white.runs = {handRun(&face, 1440, 4752, {1})};
        PdfTextItem bold;
        bold.runs = {handRun(&face, 1440, 6480, {1, 2}, true)};
        PdfTextItem second;
        second.runs = {handRun(&again, 1440, 2880, {2, 4, 1})};
        doc.pages = {PdfTextPage{{red, white, bold}}, PdfTextPage{{second}}};

        const Written w = writeFile(dir, QStringLiteral("hand%1").arg(int(map)), writeTextPdf(doc, "20240102030405"));
        EXPECT_TRUE(w.info.contains("Pages:           2")) << w.info.constData();
        EXPECT_TRUE(w.info.contains("Page size:       288 x 432 pts")) << w.info.constData();
        EXPECT_TRUE(w.info.contains("Title:           Slip (1) \\ 收據")) << w.info.constData();
        EXPECT_TRUE(w.info.contains("CreationDate:")) << w.info.constData();
        const QList<QByteArray> fonts = w.fonts.trimmed().split('\n');
        // Two header lines and one font line: both faces share one embedded font.
        ASSERT_EQ(fonts.size(), 3) << w.fonts.constData();
        EXPECT_EQ(fonts[2].simplified(), "Hand_Face CID TrueType Identity-H yes no yes 7 0") << w.fonts.constData();

        const PdfPages read = readPdfPages(w.file);
        // The text through the ToUnicode map; bold's second pass is not
        // read twice.
        EXPECT_EQ(read.text.simplified().toStdString(), "AB收 A AB B A");
        ASSERT_EQ(read.pages.size(), 2);
        const QImage page = QImage::fromData(read.pages[0]);
        ASSERT_FALSE(page.isNull());
        // The square and the blot in red, nothing before the run.
        EXPECT_EQ(pixel(page, 1872, 2376), QColor(Qt::red));
        // The blot starts at 1440 + 864; 432 twips (300 units) in, and 504 up, is its centre.
        EXPECT_EQ(pixel(page, 1440 + 864 + 432, 2880 - 504), QColor(Qt::red));
        // x 1300 lies left of the run's start at 1440.
        EXPECT_EQ(pixel(page, 1300, 2376), QColor(Qt::white));
        // White text on its black box.
        EXPECT_EQ(pixel(page, 1872, 4248), QColor(Qt::white));
        EXPECT_EQ(pixel(page, 4000, 3700), QColor(Qt::black));
        EXPECT_EQ(pixel(page, 4400, 3700), QColor(Qt::white));
    }
}

TEST(PdfTextCore, BoldIsDrawnTwiceOnlyInAFaceThatIsNotBold) {
    const struct {
        const char* what;
        bool boldFace, boldRun;
        int passes;
    } rows[] = {
        {"bold run, regular face", false, true, 2},
        {"bold run, bold face", true, true, 1},
        {"regular run, regular face", false, false, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const HandFace face(CharMapKind::BasicPlane, row.boldFace);
        PdfTextDocument doc;
        doc.pageWidth = doc.pageHeight = 5760;
        PdfTextItem item;
        item.runs = {handRun(&face, 1440, 2880, {1, 2}, row.boldRun)};
        doc.pages = {PdfTextPage{{item}}};
        const QList<QByteArray> drawn = pdfDrawing(QByteArray::fromStdString(writeTextPdf(doc, "20240102030405")));
        // The first pass starts at the run's origin with y negated.
        EXPECT_EQ(drawn.count("1440 -2880 Td <0001> Tj"), 1);
        // The second glyph follows by a relative move of 864.
        EXPECT_EQ(drawn.count("864 0 Td <0002> Tj"), row.passes);
        // The second pass starts half a line's thickness to the left.
        EXPECT_EQ(drawn.count("1404 -2880 Td <0001> Tj"), row.passes - 1);
        // The extra pass is wrapped in a span with empty ActualText, so the reader test reads bold
        // text once.
        EXPECT_EQ(drawn.count("/Span << /ActualText <> >> BDC"), row.passes - 1);
    }
}

TEST(PdfTextCore, FacesAndOutlinesItCannotEmbedGiveNoPdf) {
    using K = OutlineElement;
    const struct {
        const char* what;
        // Edits the face or the run before the document is written.
        std::function<void(HandFace&, PdfGlyphRun&)> change;
        bool written;
    } rows[] = {
        {"the face as made", [](HandFace&, PdfGlyphRun&) {}, true},
        {"no loca: not TrueType outlines", [](HandFace& f, PdfGlyphRun&) { f.tables.erase("loca"); }, false},
        {"no character map", [](HandFace& f, PdfGlyphRun&) { f.tables.erase("cmap"); }, false},
        {"no PostScript name", [](HandFace& f, PdfGlyphRun&) { f.tables["name"] = Bytes().u16(0).u16(0).u16(6).b; }, false},
        {"no units to the em", [](HandFace& f, PdfGlyphRun&) { f.tables["head"].replace(18, 2, 2, '\0'); }, false},
        {"metrics longer than their table", [](HandFace& f, PdfGlyphRun&) { f.tables["hmtx"].resize(8); }, false},
        {"a run without a face", [](HandFace&, PdfGlyphRun& r) { r.face = nullptr; }, false},
        {"a curve without its points", [](HandFace& f, PdfGlyphRun&) { f.outlines[1] = {{K::MoveTo, 0, 0}, {K::CurveTo, 5, 5}, {K::LineTo, 9, 9}}; }, false},
        {"a curve at the end", [](HandFace& f, PdfGlyphRun&) { f.outlines[1] = {{K::MoveTo, 0, 0}, {K::LineTo, 9, 9}, {K::CurveTo, 5, 5}}; }, false},
        {"an outline that starts with a line", [](HandFace& f, PdfGlyphRun&) { f.outlines[1] = {{K::LineTo, 0, 0}, {K::LineTo, 9, 9}}; }, false},
        {"a point that is no number", [](HandFace& f, PdfGlyphRun&) { f.outlines[1][2].x = std::nan(""); }, false},
        // Outlines that draw nothing are drawn as nothing.
        {"a lone move", [](HandFace& f, PdfGlyphRun&) { f.outlines[1] = {{K::MoveTo, 10, 10}}; }, true},
        {"moves only", [](HandFace& f, PdfGlyphRun&) { f.outlines[1] = {{K::MoveTo, 10, 10}, {K::MoveTo, 20, 20}, {K::MoveTo, 30, 30}}; }, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        HandFace face;
        PdfTextDocument doc;
        PdfTextItem item;
        item.runs = {handRun(&face, 1440, 2880, {1, 2})};
        row.change(face, item.runs[0]);
        doc.pages = {PdfTextPage{{item}}};
        const std::string pdf = writeTextPdf(doc, "20240102030405");
        // The writer signals a face or outline it cannot embed by returning an empty string.
        EXPECT_EQ(!pdf.empty(), row.written);
        if (!pdf.empty()) {
            QTemporaryDir dir;
            // Any PDF that is written must also open in pdfinfo as one page.
            EXPECT_TRUE(writeFile(dir, QStringLiteral("f"), pdf).info.contains("Pages:           1"));
        }
    }
}

TEST(PdfTextCore, PageBoxIsQtsPageLayoutForEverySize) {
    // Sizes given by hand: an A-size sheet, a fractional size, and zero, negative and sub-point
    // ones.
    std::vector<std::pair<double, double>> sizes = {{11906, 16838}, {4082.5, 7211.3}, {0, 0}, {-1, 1000}, {1000, -1}, {0.4, 719.9}};
    // Every standard size but Custom, in both orientations and rounded to whole twips from
    // millimetres.
    for (int id = 0; id <= QPageSize::LastPageSize; ++id) {
        if (id == QPageSize::Custom) continue;
        const QPageSize size{QPageSize::PageSizeId(id)};
        const QSizeF inches = size.size(QPageSize::Inch), mm = size.size(QPageSize::Millimeter);
        sizes.push_back({inches.width() * 1440, inches.height() * 1440});
        sizes.push_back({inches.height() * 1440, inches.width() * 1440});
        sizes.push_back({std::round(mm.width() * 1440 / 25.4), std::round(mm.height() * 1440 / 25.4)});
    }
    for (const auto& [w, h] : sizes) {
        // ExactMatch keeps Qt from snapping a size to the nearest standard one.
        const QPageLayout layout(QPageSize(QSizeF(w / 1440, h / 1440), QPageSize::Inch, QString(), QPageSize::ExactMatch),
                                 QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
        // Qt's full page rectangle in whole points, the values the media box must match.
        const QRect qt = layout.fullRectPoints();
        PdfTextDocument doc;
        doc.pageWidth = w;
        doc.pageHeight = h;
        const QList<QByteArray> drawn = pdfDrawing(QByteArray::fromStdString(writeTextPdf(doc, "20240102030405")));
        // A document with no items draws only the media box and the page transform.
        ASSERT_EQ(drawn.size(), 2);
        EXPECT_EQ(drawn[0], QStringLiteral("/MediaBox [0 0 %1.000000 %2.000000").arg(qt.width()).arg(qt.height()).toLatin1())
            << w << " x " << h << " twips";
        // The transform ends by shifting by the page height, placing a y measured down from the
        // top on the page.
        EXPECT_TRUE(drawn[1].endsWith(" 0 " + QByteArray::number(qt.height()) + " cm")) << drawn[1].constData();
    }
}

} // namespace
