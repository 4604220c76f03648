#include "platform/print_font.h"

#include "platform/qt_app.h"

#include <QHash>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QTextLayout>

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
    const QString key = styleKey(style);
    auto it = cache.constFind(key);
    if (it != cache.constEnd()) return *it;
    const QFontMetricsF fm(printQFont(style), twipsDevice());
    FontMeasure m;
    m.ascent = fm.ascent();
    m.height = fm.ascent() + fm.descent();
    m.lineSpacing = m.height + qMax(0.0, fm.leading());
    cache.insert(key, m);
    return m;
}

double textWidthTwips(const PrintStyle& style, const QString& text) {
    if (text.isEmpty()) return 0;
    // A line is measured to wrap it, again to place it, and tables measure
    // their cells to align them: shaping a line is the costly part, so the
    // widths are kept (bounded; measuring is deterministic).
    static QHash<QString, double> widths;
    const QString key = styleKey(style) + QLatin1Char('\x1e') + text;
    auto it = widths.constFind(key);
    if (it != widths.constEnd()) return *it;
    const QFontMetricsF fm(printQFont(style), twipsDevice());
    const double w = fm.horizontalAdvance(text);
    if (widths.size() >= 4096) widths.clear();
    widths.insert(key, w);
    return w;
}

ShapedLine shapeLine(const PrintStyle& style, const QString& text) {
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

QStringList wrapText(const PrintStyle& style, const QString& text, double width, double firstWidth) {
    if (firstWidth < 0) firstWidth = width;
    if (text.isEmpty()) return {QString()};
    // Most lines fit: no layout needed.
    if (textWidthTwips(style, text) <= firstWidth + 0.5) return {text};
    const QFont font = printQFont(style);

    QTextLayout layout(text, font, twipsDevice());
    QTextOption opt;
    opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(opt);
    layout.setCacheEnabled(true);
    QStringList out;
    layout.beginLayout();
    bool first = true;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(qMax(1.0, first ? firstWidth : width));
        out.append(text.mid(line.textStart(), line.textLength()));
        first = false;
    }
    layout.endLayout();
    // The blanks a line broke at belong to neither line.
    for (qsizetype i = 0; i + 1 < out.size(); ++i)
        while (out[i].endsWith(QLatin1Char(' ')) && out[i].size() > 1) out[i].chop(1);
    if (out.isEmpty()) out.append(QString());
    return out;
}

} // namespace qdx
