// The document of the printing control: pages of positioned items in twips
// (1/1440 inch), kept in the order the layout made them. Renderers, the text
// dump and the CUPS job all read this model; none of them measures text again
// except to draw it.
#pragma once

#include <QByteArray>
#include <QGlyphRun>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

namespace qdx {

// Horizontal placement of text: 0 left, 1 centre, 2 right.
enum class PrintAlign : int { Left = 0, Center = 1, Right = 2 };

// The look of text when it was placed.
struct PrintStyle {
    QString fontName;
    double fontSize = 0;   // points, as the layout set it (0 is allowed)
    bool bold = false;
    bool italic = false;
    bool underline = false;
    quint32 color = 0;     // 0xBBGGRR, 255 is red
    bool white = false;    // white on black
};

// One column of a table format: a width in twips and its alignment.
struct TableColumn {
    double width = 0;
    PrintAlign align = PrintAlign::Left;
};

// Blank kept on each side of a table cell and a text box, in twips.
constexpr double kTableCellPad = 30.0;

// Glyphs of one script item of a text run as the layout shaped them: `x`
// twips from the run's start, the glyphs' positions from there (the first
// at x 0) with the baseline at y 0.
struct ShapedRun {
    double x = 0;
    QGlyphRun glyphs;
};

enum class PrintItemKind { Text, TableRow, Line, Box, TextBox, Picture, Raw };

struct PrintItem {
    PrintItemKind kind = PrintItemKind::Text;
    qint64 order = 0;           // printing order across the whole document
    double x = 0, y = 0;        // text, rows, boxes, pictures: top left
    double w = 0, h = 0;        // extent; lines: x2 = x + w, y2 = y + h
    double ascent = 0;          // text: baseline below y
    double lineHeight = 0;      // rows and boxes: pitch of their text lines
    PrintStyle style;
    PrintAlign align = PrintAlign::Left;
    QString text;               // text runs and text boxes
    // Text runs: the glyphs the layout shaped when it measured the run;
    // the PDF draws these and shapes nothing again. Empty: painting shapes
    // `text` itself, unless `layoutWhenDrawn`.
    QList<ShapedRun> glyphs;
    QStringList lines;          // text boxes: the wrapped lines
    QList<TableColumn> columns; // table rows
    QStringList cells;          // table rows: cell texts as given
    QList<QStringList> cellLines; // table rows: each cell wrapped to its column
    int border = 0;             // table rows: border style
    qint64 shade = -1;          // table rows: background colour, -1 none
    bool header = false;        // table rows: a header row
    // Items of a document held for a preview keep their text and place
    // only: a text run's glyphs (some twenty bytes a character) and a table
    // row's wrapped cell lines are made again, the same, when the page is
    // drawn (textRunsOf, cellLinesOf).
    bool layoutWhenDrawn = false;
    QImage picture;
    QString label;              // pictures: what they show, e.g. "code39:0456"
    QByteArray raw;             // raw blocks: bytes for the printer, unchanged
};

struct PrintPage {
    QList<PrintItem> items;
};

struct PrintModel {
    QString jobName;
    QString device;
    double pageWidth = 11906;   // A4 portrait
    double pageHeight = 16838;
    double marginLeft = 1440, marginTop = 1440, marginRight = 1440, marginBottom = 1440;
    // A receipt roll: the page is the printable width of the roll and as
    // long as what was drawn; its raster is `rasterDots` wide. 0: a sheet.
    int rasterDots = 0;
    // On a roll, every page keeps its full height in the raster (labels cut
    // from a roll one a page); else a page is cut to what was drawn on it.
    bool rollPagesKeepHeight = false;
    QList<PrintPage> pages;

    bool hasDrawn() const;
    bool hasRaw() const;
    int itemCount() const;
    // Raw bytes of every raw block in printing order.
    QByteArray rawBytes() const;
};

// Parses a table format ("<2150|^650|>880", "<3680;") with the cell
// separator and row end given; a column without a sign is left aligned.
// Blank entries are skipped.
QList<TableColumn> parseTableFormat(const QString& format, QChar cellSep, QChar rowEnd);

// Splits a table body into rows of cells. A row end closes a row; text after
// the last row end is a row of its own; an empty body has no rows.
QList<QStringList> splitTableBody(const QString& body, QChar cellSep, QChar rowEnd);

} // namespace qdx
