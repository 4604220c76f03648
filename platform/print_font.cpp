#include "platform/print_font.h"

#include "platform/font_layout_tables.h"
#include "platform/qt_app.h"

#include <QHash>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QRawFont>
#include <QTextLayout>

#include <array>
#include <memory>

namespace qdx {
namespace {

// Only its resolution is ever asked: QFontMetricsF and QTextLayout scale
// fonts by the device's dots per inch.
class TwipsDevice : public QPaintDevice {
public:
    QPaintEngine* paintEngine() const override { return nullptr; }

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 1440;
        case PdmWidth: case PdmHeight: return 1440 * 100;
        case PdmWidthMM: case PdmHeightMM: return 2540;
        case PdmDepth: return 32;
        case PdmNumColors: return INT_MAX;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        default: return 0;
        }
    }
};

QString styleKey(const PrintStyle& s) {
    return s.fontName + QLatin1Char('\x1f') + QString::number(effectivePointSize(s.fontSize)) + QLatin1Char('\x1f') +
           QLatin1Char(s.bold ? 'B' : '-') + QLatin1Char(s.italic ? 'I' : '-') + QLatin1Char(s.underline ? 'U' : '-');
}

// Whether two styles draw with the same font (colours aside): what the
// caches below are keyed by, compared without building the key.
bool sameFace(const PrintStyle& a, const PrintStyle& b) {
    return a.fontName == b.fontName && effectivePointSize(a.fontSize) == effectivePointSize(b.fontSize) && a.bold == b.bold &&
           a.italic == b.italic && a.underline == b.underline;
}

} // namespace

QString printFontFamily(const QString& name) {
    static const struct { const char16_t* windows; const char* family; } aliases[] = {
        {u"細明體", "AR PL UMing TW"},
        {u"新細明體", "AR PL UMing TW"},
        {u"標楷體", "AR PL UKai TW"},
        {u"MingLiU", "AR PL UMing TW"},
        {u"PMingLiU", "AR PL UMing TW"},
        {u"DFKai-SB", "AR PL UKai TW"},
    };
    const QString n = name.trimmed();
    for (const auto& a : aliases)
        if (n.compare(QString::fromUtf16(a.windows), Qt::CaseInsensitive) == 0) return QString::fromLatin1(a.family);
    if (n.isEmpty()) return QStringLiteral("AR PL UMing TW");
    return n;
}

double effectivePointSize(double points) { return points > 0 ? points : kDefaultPointSize; }

QPaintDevice* twipsDevice() {
    ensureApplication();
    static TwipsDevice device;
    return &device;
}

QFont printQFont(const PrintStyle& style) {
    ensureApplication();
    QFont f(printFontFamily(style.fontName));
    // Chinese text falls back to the Ming face whatever Latin font is named.
    f.setFamilies({printFontFamily(style.fontName), QStringLiteral("AR PL UMing TW")});
    f.setPointSizeF(effectivePointSize(style.fontSize));
    f.setBold(style.bold);
    f.setItalic(style.italic);
    f.setUnderline(style.underline);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    return f;
}

FontMeasure measureFont(const PrintStyle& style) {
    static QHash<QString, FontMeasure> cache;
    // Every line asks twice (to place it and for the pitch after it).
    static PrintStyle lastStyle;
    static FontMeasure lastMeasure;
    static bool haveLast = false;
    if (haveLast && sameFace(style, lastStyle)) return lastMeasure;
    const QString key = styleKey(style);
    auto it = cache.constFind(key);
    if (it != cache.constEnd()) {
        lastStyle = style;
        lastMeasure = *it;
        haveLast = true;
        return *it;
    }
    const QFontMetricsF fm(printQFont(style), twipsDevice());
    FontMeasure m;
    m.ascent = fm.ascent();
    m.height = fm.ascent() + fm.descent();
    m.lineSpacing = m.height + qMax(0.0, fm.leading());
    cache.insert(key, m);
    lastStyle = style;
    lastMeasure = m;
    haveLast = true;
    return m;
}

namespace {
bool shapeDirect(const PrintStyle& style, const QString& text, double* width, QList<ShapedRun>* runs);
} // namespace

double textWidthTwips(const PrintStyle& style, const QString& text) {
    if (text.isEmpty()) return 0;
    double w = 0;
    if (shapeDirect(style, text, &w, nullptr)) return w;
    // A line is measured to wrap it, again to place it, and tables measure
    // their cells to align them: shaping a line is the costly part, so the
    // widths are kept (bounded; measuring is deterministic).
    static QHash<QString, double> widths;
    const QString key = styleKey(style) + QLatin1Char('\x1e') + text;
    auto it = widths.constFind(key);
    if (it != widths.constEnd()) return *it;
    w = QFontMetricsF(printQFont(style), twipsDevice()).horizontalAdvance(text);
    if (widths.size() >= 4096) widths.clear();
    widths.insert(key, w);
    return w;
}

namespace {

// ---- the direct road -------------------------------------------------------
//
// Most slip text is Chinese, digits, Latin letters, punctuation and blanks
// in the Ming or Kai face. For such text HarfBuzz gives each character its
// font's own glyph at that glyph's own advance unless one of the default
// features of the font's layout tables starts at the glyph, so the glyphs
// and advances can be read from the face directly (kept per character)
// instead of shaping every line. A segment takes this road only when every
// character of it is one of these plain characters, the face has it, no
// default layout feature touches its glyph, and the layout draws its script
// with this very face (asked of QTextLayout once per script); anything else
// (tabs, marks, right-to-left text, a character that falls back to another
// face, a face with AAT tables) is shaped by QTextLayout as before.

// Characters the default shaper leaves alone: letters, digits, punctuation
// and symbols of left-to-right scripts shaped without reordering, and the
// blank and the ideographic blank. Controls, format characters, marks,
// other blanks, surrogates and the fraction slash ('frac') are not.
bool plainCharacter(QChar c) {
    const char16_t u = c.unicode();
    if (u == u' ' || u == u'\u3000') return true;
    if (c.isSurrogate() || u == u'\u2044') return false;
    switch (c.category()) {
    case QChar::Letter_Uppercase: case QChar::Letter_Lowercase: case QChar::Letter_Titlecase: case QChar::Letter_Other:
    case QChar::Number_DecimalDigit: case QChar::Number_Letter: case QChar::Number_Other:
    case QChar::Punctuation_Connector: case QChar::Punctuation_Dash: case QChar::Punctuation_Open:
    case QChar::Punctuation_Close: case QChar::Punctuation_InitialQuote: case QChar::Punctuation_FinalQuote:
    case QChar::Punctuation_Other: case QChar::Symbol_Math: case QChar::Symbol_Currency: case QChar::Symbol_Modifier:
    case QChar::Symbol_Other: break;
    default: return false;
    }
    switch (c.direction()) {
    case QChar::DirL: case QChar::DirEN: case QChar::DirES: case QChar::DirET: case QChar::DirCS: case QChar::DirON: break;
    default: return false;
    }
    switch (c.script()) {
    case QChar::Script_Common: case QChar::Script_Latin: case QChar::Script_Han: case QChar::Script_Bopomofo:
    case QChar::Script_Hiragana: case QChar::Script_Katakana: case QChar::Script_Greek: case QChar::Script_Cyrillic: return true;
    default: return false;
    }
}

struct DirectGlyph {
    quint32 glyph = 0;
    double advance = 0;
    bool known = false;   // asked of the face already
    bool direct = false;
    QChar::Script script = QChar::Script_Common;
    bool ligatureFirst = false, ligatureLater = false;
};

// One face of one style: its raw font, the glyphs its layout tables may
// change, and what each character seen so far gives.
struct DirectFace {
    PrintStyle style;
    QFont font;          // as QTextLayout resolves it on the twips device
    QRawFont raw;
    LayoutTouch touch;
    bool usable = false;
    // What each character gives, by its high and low byte; a page of 256
    // characters is made when one of them is first asked.
    std::array<std::unique_ptr<std::array<DirectGlyph, 256>>, 256> chars;
    QHash<int, bool> scripts;   // script: QTextLayout draws it with `raw`

    explicit DirectFace(const PrintStyle& s) : style(s), font(printQFont(s), twipsDevice()) {
        raw = QRawFont::fromFont(font);
        if (!raw.isValid()) return;
        // HarfBuzz shapes a face with AAT tables by them; 'kern' is off in
        // our fonts, but a face that has the table is left to the layout.
        for (const char* tag : {"morx", "mort", "kerx", "kern", "trak"})
            if (!raw.fontTable(tag).isEmpty()) return;
        usable = readLayoutTouch(raw.fontTable("GSUB"), raw.fontTable("GPOS"), raw.fontTable("GDEF"), &touch);
    }

    // Whether QTextLayout draws text of `c`'s script with this face, at the
    // glyph and advance read here: one character of it laid out, once.
    bool drawsScriptOf(QChar c, const DirectGlyph& g) {
        const int script = int(c.script());
        auto it = scripts.constFind(script);
        if (it != scripts.constEnd()) return *it;
        QTextLayout layout(QString(c), font);
        layout.setCacheEnabled(true);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        layout.endLayout();
        const QList<QGlyphRun> runs = line.isValid() ? line.glyphRuns() : QList<QGlyphRun>{};
        const bool same = runs.size() == 1 && runs.first().rawFont() == raw && runs.first().glyphIndexes() == QList<quint32>{g.glyph} &&
                          line.horizontalAdvance() == g.advance;
        scripts.insert(script, same);
        return same;
    }

    const DirectGlyph& glyphFor(QChar c) {
        auto& page = chars[c.unicode() >> 8];
        if (!page) page = std::make_unique<std::array<DirectGlyph, 256>>();
        DirectGlyph& g = (*page)[c.unicode() & 0xFF];
        if (g.known) return g;
        g.known = true;
        g.script = c.script();
        if (plainCharacter(c)) {
            int n = 1;
            if (raw.glyphIndexesForChars(&c, 1, &g.glyph, &n) && n == 1 && g.glyph != 0) {
                QPointF advance;
                raw.advancesForGlyphIndexes(&g.glyph, &advance, 1);
                g.advance = advance.x();
                g.ligatureFirst = touch.ligatureFirst.contains(g.glyph);
                g.ligatureLater = touch.ligatureLater.contains(g.glyph);
                g.direct = !touch.changed.contains(g.glyph) && drawsScriptOf(c, g);
            }
        }
        return g;
    }
};

// The faces of the styles, each made once and kept for the process (never
// destroyed: raw fonts hold font engines that must not outlive Qt's font
// database at exit).
QHash<QString, DirectFace*>& directFaces() {
    static auto* faces = new QHash<QString, DirectFace*>;
    return *faces;
}

// The face of a style; the last one asked is found without a look-up.
DirectFace& directFace(const PrintStyle& style) {
    static PrintStyle lastStyle;
    static DirectFace* last = nullptr;
    if (last && sameFace(style, lastStyle)) return *last;
    const QString key = styleKey(style);
    DirectFace*& face = directFaces()[key];
    if (!face) face = new DirectFace(style);
    lastStyle = style;
    last = face;
    return *face;
}

// Width, and with `runs` its glyph runs, of text on the direct road; false
// when the text must be shaped by the layout. The runs are cut where the
// layout cuts its script items: blanks, digits and punctuation (Common)
// belong to the script before them, leading ones to the first script that
// follows, and a letter of another script starts a new item.
bool shapeDirect(const PrintStyle& style, const QString& text, double* width, QList<ShapedRun>* runs) {
    DirectFace& face = directFace(style);
    if (!face.usable) return false;
    // Checked whole before anything is built: most texts that are not plain
    // show it in their first characters.
    double x = 0;
    bool ligatureFirst = false, ligatureLater = false;
    for (QChar c : text) {
        const DirectGlyph& g = face.glyphFor(c);
        if (!g.direct) return false;
        ligatureFirst |= g.ligatureFirst;
        ligatureLater |= g.ligatureLater;
        x += g.advance;
    }
    if (ligatureFirst && ligatureLater) return false;   // a ligature may form
    *width = x;
    if (!runs) return true;
    QList<quint32> glyphs;
    QList<QPointF> at;
    double runX = 0;
    x = 0;
    auto endRun = [&] {
        if (glyphs.isEmpty()) return;
        QGlyphRun run;
        run.setRawFont(face.raw);
        run.setGlyphIndexes(glyphs);
        run.setPositions(at);
        run.setUnderline(style.underline);
        runs->append(ShapedRun{runX, std::move(run)});
        glyphs = {};
        at = {};
    };
    QChar::Script script = QChar::Script_Common;
    for (QChar c : text) {
        const DirectGlyph& g = face.glyphFor(c);
        if (g.script != QChar::Script_Common && g.script != script) {
            if (script != QChar::Script_Common) endRun();
            script = g.script;
        }
        if (glyphs.isEmpty()) {
            glyphs.reserve(text.size());
            at.reserve(text.size());
            runX = x;
        }
        glyphs.append(g.glyph);
        at.append(QPointF(x - runX, 0));
        x += g.advance;
    }
    endRun();
    return true;
}

} // namespace

ShapedLine shapeLineWithLayout(const PrintStyle& style, const QString& text) {
    ShapedLine shaped;
    if (text.isEmpty()) return shaped;
    QTextLayout layout(text, printQFont(style), twipsDevice());
    QTextOption opt;
    opt.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(opt);
    // Keep the shaping past endLayout(): glyphRuns() would shape again.
    layout.setCacheEnabled(true);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    if (!line.isValid()) return shaped;
    shaped.width = line.horizontalAdvance();
    // The line's runs, one per script item and face as painting the text
    // would draw them (the layout's own list merges the items of a face).
    // Each starts at x 0: an underline is drawn from where a run is drawn.
    const double ascent = line.ascent();
    const QList<QGlyphRun> runs = line.glyphRuns();
    shaped.runs.reserve(runs.size());
    for (const QGlyphRun& run : runs) {
        QList<QPointF> at = run.positions();
        double x = at.isEmpty() ? 0 : at.first().x();
        for (const QPointF& p : at) x = qMin(x, p.x());   // right-to-left runs too
        for (QPointF& p : at) p -= QPointF(x, ascent);
        ShapedRun placed{x, run};
        placed.glyphs.setPositions(at);
        shaped.runs.append(std::move(placed));
    }
    return shaped;
}

bool shapeLineDirectly(const PrintStyle& style, const QString& text, ShapedLine* shaped) {
    *shaped = ShapedLine{};
    if (text.isEmpty()) return true;
    return shapeDirect(style, text, &shaped->width, &shaped->runs);
}

QList<DirectStyleFace> directStyleFaces() {
    QList<DirectStyleFace> out;
    for (const DirectFace* face : std::as_const(directFaces())) {
        if (!face->usable) continue;
        DirectStyleFace f{face->style, face->raw, {}};
        for (int hi = 0; hi < 256; ++hi) {
            if (!face->chars[hi]) continue;
            for (int lo = 0; lo < 256; ++lo) {
                const DirectGlyph& g = (*face->chars[hi])[lo];
                if (g.known && g.direct)
                    f.characters.append({char16_t(hi << 8 | lo), g.glyph, g.advance, g.script, g.ligatureFirst, g.ligatureLater});
            }
        }
        out.append(std::move(f));
    }
    return out;
}

ShapedLine shapeLine(const PrintStyle& style, const QString& text) {
    ShapedLine shaped;
    if (shapeLineDirectly(style, text, &shaped)) return shaped;
    return shapeLineWithLayout(style, text);
}

double shapedWidth(const PrintStyle& style, const QString& text) {
    if (text.isEmpty()) return 0;
    double w = 0;
    if (shapeDirect(style, text, &w, nullptr)) return w;
    return shapeLineWithLayout(style, text).width;
}

QList<ShapedRun> textRunsOf(const PrintItem& it) {
    if (!it.layoutWhenDrawn || !it.glyphs.isEmpty()) return it.glyphs;
    return shapeLine(it.style, it.text).runs;
}

QStringList wrapTextLines(const PrintStyle& style, const QString& text, double width) {
    QStringList out;
    forEachTextLine(text, [&](const QString& line, bool) { out += wrapText(style, line, width); });
    return out;
}

QList<QStringList> wrapTableCells(const PrintStyle& style, const QList<TableColumn>& columns, const QStringList& cells) {
    QList<QStringList> out;
    out.reserve(columns.size());
    for (qsizetype c = 0; c < columns.size(); ++c)
        out.append(wrapTextLines(style, c < cells.size() ? cells.at(c) : QString(), qMax(1.0, columns.at(c).width - 2 * kTableCellPad)));
    return out;
}

QList<QStringList> cellLinesOf(const PrintItem& it) {
    if (!it.layoutWhenDrawn || !it.cellLines.isEmpty()) return it.cellLines;
    return wrapTableCells(it.style, it.columns, it.cells);
}

QList<qsizetype> wrapLineLengths(const PrintStyle& style, const QString& text, double width, double firstWidth) {
    if (firstWidth < 0) firstWidth = width;
    // Most lines fit: no layout needed.
    if (text.isEmpty() || textWidthTwips(style, text) <= firstWidth + 0.5) return {text.size()};
    QTextLayout layout(text, printQFont(style), twipsDevice());
    QTextOption opt;
    opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(opt);
    layout.setCacheEnabled(true);
    QList<qsizetype> out;
    layout.beginLayout();
    bool first = true;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(qMax(1.0, first ? firstWidth : width));
        out.append(line.textLength());
        first = false;
    }
    layout.endLayout();
    if (out.isEmpty()) out.append(0);
    return out;
}

QString wrappedLine(const QString& text, qsizetype start, qsizetype length, bool last) {
    QString line = text.mid(start, length);
    // The blanks a line broke at belong to neither line.
    if (!last)
        while (line.endsWith(QLatin1Char(' ')) && line.size() > 1) line.chop(1);
    return line;
}

QStringList wrapText(const PrintStyle& style, const QString& text, double width, double firstWidth) {
    const QList<qsizetype> lengths = wrapLineLengths(style, text, width, firstWidth);
    QStringList out;
    out.reserve(lengths.size());
    qsizetype start = 0;
    for (qsizetype i = 0; i < lengths.size(); ++i) {
        out.append(wrappedLine(text, start, lengths.at(i), i + 1 == lengths.size()));
        start += lengths.at(i);
    }
    return out;
}

} // namespace qdx
