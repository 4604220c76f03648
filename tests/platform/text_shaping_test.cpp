// A text line is shaped on one of two roads: plain text read from the face
// directly, anything else by QTextLayout. Wherever the direct road is taken
// it must give what the layout gives (width, runs cut at the same script
// items, glyphs, positions, face, flags), since the placed lines, their
// dumps and the PDF depend on it; and the layout tables of a face decide
// which glyphs may take it.
#include "platform/font_config.h"
#include "platform/font_layout_tables.h"
#include "platform/print_font.h"

#include <QFontMetricsF>
#include <QRawFont>

#include <gtest/gtest.h>

using namespace qdx;

namespace {

struct StyleCase {
    const char16_t* font;
    double size;
    bool bold, italic, underline;
};

PrintStyle styleOf(const StyleCase& c) {
    PrintStyle s;
    s.fontName = QString::fromUtf16(c.font);
    s.fontSize = c.size;
    s.bold = c.bold;
    s.italic = c.italic;
    s.underline = c.underline;
    return s;
}

std::string describe(const PrintStyle& s, const QString& text) {
    return QStringLiteral("%1 %2pt%3%4%5 \"%6\"")
        .arg(s.fontName)
        .arg(s.fontSize)
        .arg(s.bold ? QStringLiteral(" bold") : QString(), s.italic ? QStringLiteral(" italic") : QString(),
             s.underline ? QStringLiteral(" underline") : QString(), text)
        .toStdString();
}

// Texts the slips print: Chinese, Latin, digits, full-width and half-width
// punctuation, blanks (leading, trailing, runs of them, the ideographic
// blank), box-drawing rules and symbols, and all of them mixed.
const char16_t* const kPlainTexts[] = {
    u"0001 牛肉麵 大碗 加辣      x1   80",
    u"Total 1,234.50",
    u"  blanks before and after  ",
    u"單據印表機:K1",
    u"全形　空白，句號。、；：？！",
    u"（加大）「外帶」【內用】〔備註〕",
    u"NT$ 1,280 ＄１２３ 100% #5 @A01 *3 +2 -1 =9",
    u"officeffi fl AEIOU aeiou",
    u"───────────────",
    u"※ ★ ○ ● × ÷ ‧ … ～ ‘引號’ “雙引號”",
    u"桌號:A01  人數:4  服務生:王小明",
    u"-------------------------------",
    u" ",
    u"x",
    // Script changes cut the layout's items, and so its runs.
    u"ABC中文DEF 1中2a3",
    u"中 x 中 x 。",
    u"12 αβγ 中 абв ㄅㄆㄇ",
    u"カタカナ ひらがな 中文 Latin",
};

// Texts the direct road leaves to the layout: a tab, combining marks,
// right-to-left scripts, a fraction slash, a soft hyphen, a character off
// the Basic Multilingual Plane, scripts with their own shapers.
const char16_t* const kLayoutTexts[] = {
    u"a\tb", u"e\u0301 a\u0300", u"שלום 12", u"مرحبا", u"1\u20442", u"soft\u00ADhyphen", u"😀 表情", u"ไทย", u"한글",
};

// Every face, size and style the layouts draw with, X2 (18 points) and
// the control's default size (0) among them.
QList<StyleCase> styleCases() {
    QList<StyleCase> cases;
    for (const char16_t* font : {u"細明體", u"新細明體", u"標楷體"})
        for (double size : {0.0, 5.0, 6.0, 7.0, 8.0, 9.0, 10.0, 10.5, 11.0, 12.0, 13.0, 14.0, 16.0, 17.0, 18.0, 20.0, 24.0})
            for (int look = 0; look < 6; ++look)
                cases.append({font, size, look == 1 || look == 4, look == 2 || look == 5, look == 3 || look == 4 || look == 5});
    for (const char16_t* font : {u"Arial", u"Courier New", u"IDAutomationHC39M", u""})
        for (double size : {8.0, 10.0, 12.0, 13.0, 18.0})
            for (int look = 0; look < 3; ++look) cases.append({font, size, look == 1, look == 2, look == 2});
    return cases;
}

void expectSameRuns(const ShapedLine& direct, const ShapedLine& layout) {
    EXPECT_EQ(direct.width, layout.width);
    ASSERT_EQ(direct.runs.size(), layout.runs.size());
    for (qsizetype r = 0; r < direct.runs.size(); ++r) {
        const QGlyphRun& a = direct.runs.at(r).glyphs;
        const QGlyphRun& b = layout.runs.at(r).glyphs;
        EXPECT_EQ(direct.runs.at(r).x, layout.runs.at(r).x);
        EXPECT_EQ(a.glyphIndexes(), b.glyphIndexes());
        EXPECT_EQ(a.positions(), b.positions());
        EXPECT_TRUE(a.rawFont() == b.rawFont()) << a.rawFont().familyName().toStdString() << " vs "
                                                << b.rawFont().familyName().toStdString();
        EXPECT_EQ(int(a.flags()), int(b.flags()));
        EXPECT_TRUE(a == b);
    }
}

// Both roads on every text and style.
void roadsAgree() {
    for (const StyleCase& sc : styleCases()) {
        const PrintStyle style = styleOf(sc);
        const bool arphic = QString::fromUtf16(sc.font).contains(QStringLiteral("明")) ||
                            QString::fromUtf16(sc.font).contains(QStringLiteral("楷"));
        for (const char16_t* t : kPlainTexts) {
            const QString text = QString::fromUtf16(t);
            SCOPED_TRACE(describe(style, text));
            ShapedLine direct;
            const bool took = shapeLineDirectly(style, text, &direct);
            const ShapedLine layout = shapeLineWithLayout(style, text);
            // The Ming and Kai faces hold every character here, and their
            // layout tables only touch marks: the slips' text goes direct.
            if (arphic && !sc.italic) EXPECT_TRUE(took);
            if (took) expectSameRuns(direct, layout);
            EXPECT_EQ(textWidthTwips(style, text), layout.width);
            EXPECT_EQ(QFontMetricsF(printQFont(style), twipsDevice()).horizontalAdvance(text), layout.width);
            const ShapedLine chosen = shapeLine(style, text);
            EXPECT_EQ(chosen.width, layout.width);
        }
        for (const char16_t* t : kLayoutTexts) {
            const QString text = QString::fromUtf16(t);
            SCOPED_TRACE(describe(style, text));
            ShapedLine direct;
            EXPECT_FALSE(shapeLineDirectly(style, text, &direct));
            EXPECT_EQ(shapeLine(style, text).width, shapeLineWithLayout(style, text).width);
            EXPECT_EQ(textWidthTwips(style, text), shapeLineWithLayout(style, text).width);
        }
    }
}

} // namespace

TEST(TextShaping, DirectRoadGivesTheLayoutsGlyphsWithTheSystemFonts) { roadsAgree(); }

TEST(TextShaping, DirectRoadGivesTheLayoutsGlyphsWithTheDrawnSlipsFonts) {
    // The configuration the slip printer loads; it counts only when it is
    // the first of the process, as it is when CTest runs this case alone.
    loadPrintFontConfig();
    roadsAgree();
}

namespace {

// A table written by hand, big-endian, with offsets patched as they become
// known.
struct Bytes {
    QByteArray b;
    qint64 u16(quint32 v) {
        const qint64 at = b.size();
        b.append(char(v >> 8)).append(char(v & 0xFF));
        return at;
    }
    void u32(quint32 v) {
        u16(v >> 16);
        u16(v & 0xFFFF);
    }
    void tag(const char* t) { b.append(t, 4); }
    void set16(qint64 at, quint32 v) {
        b[at] = char(v >> 8);
        b[at + 1] = char(v & 0xFF);
    }
    qint64 size() const { return b.size(); }
    void coverage1(std::initializer_list<quint32> glyphs) {
        u16(1);
        u16(quint32(glyphs.size()));
        for (quint32 g : glyphs) u16(g);
    }
};

// GSUB: 'liga' ligature 10+20, 'vert' single substitution of 30 (not a
// horizontal default), 'ccmp' chained context from 40, 'locl' an extension
// holding a single substitution of 60..62, 'clig' a one-glyph ligature of 70.
QByteArray sampleGsub(quint32 minor = 0) {
    Bytes t;
    t.u16(1);
    t.u16(minor);
    t.u16(0);
    const qint64 featureRef = t.u16(0), lookupRef = t.u16(0);
    if (minor >= 1) t.u32(0x100);   // feature variations
    const struct { const char* tag; quint32 lookup; } features[] = {{"liga", 0}, {"vert", 1}, {"ccmp", 2}, {"locl", 3}, {"clig", 4}};
    const int n = int(std::size(features));
    t.set16(featureRef, quint32(t.size()));
    const qint64 fl = t.size();
    t.u16(n);
    QList<qint64> recs;
    for (const auto& f : features) {
        t.tag(f.tag);
        recs.append(t.u16(0));
    }
    for (int i = 0; i < n; ++i) {
        t.set16(recs[i], quint32(t.size() - fl));
        t.u16(0);
        t.u16(1);
        t.u16(features[i].lookup);
    }
    t.set16(lookupRef, quint32(t.size()));
    const qint64 ll = t.size();
    t.u16(n);
    QList<qint64> lookups;
    for (int i = 0; i < n; ++i) lookups.append(t.u16(0));
    auto lookup = [&](int i, quint32 type) {
        const qint64 at = t.size();
        t.set16(lookups[i], quint32(at - ll));
        t.u16(type);
        t.u16(0);
        t.u16(1);
        const qint64 sub = t.u16(0);
        t.set16(sub, quint32(t.size() - at));
        return t.size();   // the subtable's start
    };
    auto ligature = [&](int i, std::initializer_list<quint32> components) {
        const qint64 st = lookup(i, 4);
        t.u16(1);
        const qint64 cov = t.u16(0);
        t.u16(1);
        const qint64 set = t.u16(0);
        t.set16(cov, quint32(t.size() - st));
        t.coverage1({*components.begin()});
        t.set16(set, quint32(t.size() - st));
        const qint64 ls = t.size();
        t.u16(1);
        const qint64 lig = t.u16(0);
        t.set16(lig, quint32(t.size() - ls));
        t.u16(99);
        t.u16(quint32(components.size()));
        for (auto it = components.begin() + 1; it != components.end(); ++it) t.u16(*it);
    };
    ligature(0, {10, 20});
    {
        const qint64 st = lookup(1, 1);
        t.u16(1);
        const qint64 cov = t.u16(0);
        t.u16(5);
        t.set16(cov, quint32(t.size() - st));
        t.coverage1({30});
    }
    {
        const qint64 st = lookup(2, 6);
        t.u16(3);
        t.u16(0);   // no backtrack
        t.u16(1);
        const qint64 cov = t.u16(0);
        t.u16(0);   // no lookahead
        t.u16(0);   // no nested lookups
        t.set16(cov, quint32(t.size() - st));
        t.coverage1({40});
    }
    {
        const qint64 st = lookup(3, 7);
        t.u16(1);
        t.u16(1);
        t.u32(8);   // the single substitution right after this subtable
        t.u16(2);
        const qint64 cov = t.u16(0);
        t.u16(0);
        t.set16(cov, quint32(t.size() - (st + 8)));
        t.u16(2);
        t.u16(1);
        t.u16(60);
        t.u16(62);
        t.u16(0);
    }
    ligature(4, {70});
    return t.b;
}

// GDEF: glyphs 50..52 are marks, 53 a base glyph.
QByteArray sampleGdef() {
    Bytes t;
    t.u16(1);
    t.u16(0);
    const qint64 classRef = t.u16(0);
    t.u16(0);
    t.u16(0);
    t.u16(0);
    t.set16(classRef, quint32(t.size()));
    t.u16(2);
    t.u16(2);
    t.u16(50);
    t.u16(52);
    t.u16(3);
    t.u16(53);
    t.u16(53);
    t.u16(1);
    return t.b;
}

} // namespace

TEST(TextShaping, LayoutTablesNameTheGlyphsTheyMayChange) {
    LayoutTouch touch;
    ASSERT_TRUE(readLayoutTouch(sampleGsub(), QByteArray(), sampleGdef(), &touch));
    const struct { quint32 glyph; bool changed, first, later; } rows[] = {
        {10, false, true, false},   // a ligature's first glyph: only with its partner
        {20, false, false, true},
        {30, false, false, false},  // vertical text only
        {40, true, false, false},   // a chained context starts here
        {41, false, false, false},
        {59, false, false, false},
        {60, true, false, false},   // through the extension, range 60..62
        {62, true, false, false},
        {63, false, false, false},
        {70, true, false, false},   // a one-glyph ligature substitutes outright
        {50, true, false, false},   // GDEF marks
        {52, true, false, false},
        {53, false, false, false},  // a base glyph
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.glyph);
        EXPECT_EQ(touch.changed.contains(r.glyph), r.changed);
        EXPECT_EQ(touch.ligatureFirst.contains(r.glyph), r.first);
        EXPECT_EQ(touch.ligatureLater.contains(r.glyph), r.later);
    }
    // A face without layout tables vouches for every glyph.
    LayoutTouch none;
    EXPECT_TRUE(readLayoutTouch(QByteArray(), QByteArray(), QByteArray(), &none));
    EXPECT_FALSE(none.changed.contains(0));
}

TEST(TextShaping, LayoutTablesThatCannotBeReadWholeVouchForNothing) {
    const QByteArray gsub = sampleGsub();
    const struct { const char* why; QByteArray gsub, gdef; } rows[] = {
        {"cut short", gsub.left(gsub.size() - 1), sampleGdef()},
        {"only a header", gsub.left(6), QByteArray()},
        {"feature variations", sampleGsub(1), QByteArray()},
        {"version 2", QByteArray("\x00\x02\x00\x00\x00\x00\x00\x00\x00\x00", 10), QByteArray()},
        {"GDEF cut short", gsub, sampleGdef().left(12)},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.why);
        LayoutTouch touch;
        EXPECT_FALSE(readLayoutTouch(r.gsub, QByteArray(), r.gdef, &touch));
    }
    // The real faces read whole, and only their marks are touched.
    PrintStyle ming;
    ming.fontName = QStringLiteral("細明體");
    ming.fontSize = 13;
    const QRawFont raw = QRawFont::fromFont(QFont(printQFont(ming), twipsDevice()));
    if (!raw.familyName().contains(QStringLiteral("UMing"))) GTEST_SKIP() << "AR PL UMing is not installed";
    LayoutTouch touch;
    ASSERT_TRUE(readLayoutTouch(raw.fontTable("GSUB"), raw.fontTable("GPOS"), raw.fontTable("GDEF"), &touch));
    EXPECT_TRUE(touch.changed.contains(raw.glyphIndexesForString(QStringLiteral("\u0301")).value(0)));
    for (QChar c : QStringLiteral("a牛1，"))
        EXPECT_FALSE(touch.changed.contains(raw.glyphIndexesForString(QString(c)).value(0))) << QString(c).toStdString();
}
