// Fonts of the printing control: the Windows font names layouts use mapped
// to installed families, and measures in twips taken from the real font.
#pragma once

#include "platform/print_document.h"

#include <QFont>
#include <QFontMetricsF>
#include <QRawFont>
#include <QString>
#include <QStringList>

class QPaintDevice;

namespace qdx {

// The family drawn for a font name: "細明體" and "新細明體" are AR PL UMing
// TW, "標楷體" is AR PL UKai TW; any other name goes to fontconfig as it is.
QString printFontFamily(const QString& name);

// Points used to draw a size the layout set; 0 or less draws at the
// control's default size.
double effectivePointSize(double points);
constexpr double kDefaultPointSize = 10.0;

// A paint device of 1440 dots per inch: fonts resolved against it measure in
// twips. Needs the application object (ensureApplication()).
QPaintDevice* twipsDevice();

// The QFont that draws a style (sizes in points; resolve against a 1440 dpi
// device to work in twips).
QFont printQFont(const PrintStyle& style);

// Measures of one style in twips, cached per style.
struct FontMeasure {
    double ascent = 0;
    double height = 0;       // ascent + descent
    double lineSpacing = 0;  // height + leading
};
FontMeasure measureFont(const PrintStyle& style);
double textWidthTwips(const PrintStyle& style, const QString& text);

// One line of text shaped once: its width in twips (the same as
// textWidthTwips gives) and the glyph runs that draw it, one per script
// item and face, in the order painting the text would draw them.
struct ShapedLine {
    double width = 0;
    QList<ShapedRun> runs;
};
ShapedLine shapeLine(const PrintStyle& style, const QString& text);
// The width shapeLine gives, without keeping the glyph runs.
double shapedWidth(const PrintStyle& style, const QString& text);
// The glyph runs that draw a text item: those it keeps, or, for an item
// laid out when drawn, those shapeLine gives its text and style.
QList<ShapedRun> textRunsOf(const PrintItem& it);
// The two roads shapeLine takes, for tests: plain text in a face whose
// layout tables leave it alone is read from the face directly (false when
// the text does not qualify); everything else is shaped by QTextLayout.
// Both give the same width and runs.
bool shapeLineDirectly(const PrintStyle& style, const QString& text, ShapedLine* shaped);
ShapedLine shapeLineWithLayout(const PrintStyle& style, const QString& text);

// What the direct road read from the faces in this process: each style it
// was asked for whose face it could read (the style as asked, the face),
// with every character it took straight from that face, in character
// order. For the drawn-face cache (platform/drawn_face_store.h).
struct DirectCharacter {
    char16_t code = 0;
    quint32 glyph = 0;
    double advance = 0;   // twips
    QChar::Script script = QChar::Script_Common;
    bool ligatureFirst = false, ligatureLater = false;
};
struct DirectStyleFace {
    PrintStyle style;
    QRawFont face;
    QList<DirectCharacter> characters;
};
QList<DirectStyleFace> directStyleFaces();

// Breaks text into lines no wider than `width` twips (the first line may be
// given less room), at word boundaries where it can and anywhere where it
// must; blanks at the start of a line are kept. A text that fits is one line.
QStringList wrapText(const PrintStyle& style, const QString& text, double width, double firstWidth = -1);
// The lines wrapText makes, as the number of characters of `text` each
// takes (the blanks it broke at included), and one line of them: the
// characters from `start`, without the blanks it broke at unless it is the
// `last` line.
QList<qsizetype> wrapLineLengths(const PrintStyle& style, const QString& text, double width, double firstWidth = -1);
QString wrappedLine(const QString& text, qsizetype start, qsizetype length, bool last);

// Hands each line of `text` to `piece` as it is found, with whether a line
// end (CR LF, a lone CR or a lone LF) follows it; no list of the lines is
// built, so a long text is not held twice. An empty text is one empty line.
template <typename Piece>
void forEachTextLine(const QString& text, Piece piece) {
    qsizetype start = 0;
    bool any = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n')) continue;
        piece(text.mid(start, i - start), true);
        any = true;
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) ++i;
        start = i + 1;
    }
    if (start < text.size() || !any) piece(text.mid(start), false);
}

// Each line of `text` wrapped to `width` (wrapText), one after another.
QStringList wrapTextLines(const PrintStyle& style, const QString& text, double width);
// A table row's cells wrapped each in its column (the cell padding kept on
// both sides); a column without a cell gets one empty line.
QList<QStringList> wrapTableCells(const PrintStyle& style, const QList<TableColumn>& columns, const QStringList& cells);
// A table row's wrapped cell lines: those it keeps, or, for a row laid out
// when drawn, those wrapTableCells gives.
QList<QStringList> cellLinesOf(const PrintItem& it);

} // namespace qdx
