// The PDF of pages of shaped text, in plain C++ (no Qt): what both drawn
// roads write. The Qt road feeds it from the printing control's document and
// Qt's faces (platform/pdf_text_writer); the plain slip program feeds it
// from the faces the Qt road recorded (platform/lean/drawn_face_cache). The
// pages are the ones Qt's PDF engine draws for such documents: page boxes,
// text operators and numbers, white text on its black box, synthesized bold
// drawn twice, faces embedded as TrueType subsets under Identity-H Type0
// fonts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qdx::lean {

// One element of a glyph outline as a painter path stores it: MoveTo,
// LineTo, or CurveTo followed by two CurveToData (control points, end).
struct OutlineElement {
    enum Kind : std::uint8_t { MoveTo = 0, LineTo = 1, CurveTo = 2, CurveToData = 3 };
    Kind kind = MoveTo;
    double x = 0, y = 0;
};
using GlyphOutline = std::vector<OutlineElement>;

// A TrueType face as the writer embeds it.
class PdfFace {
public:
    virtual ~PdfFace() = default;
    // Runs of faces with one identity share one embedded font (family,
    // style name and the start of the head table).
    virtual std::string identity() const = 0;
    // A table of the face by its tag ("head", "hhea", "hmtx", "maxp",
    // "cmap", "name", "OS/2", "post", "loca"); empty when it has none.
    virtual std::string table(const char* tag) const = 0;
    // A glyph's outline at one pixel a font unit, y growing downwards.
    virtual GlyphOutline outline(std::uint32_t glyph) const = 0;
};

// The glyphs of one face drawn from one origin.
struct PdfGlyphRun {
    const PdfFace* face = nullptr;
    double pixelSize = 0;          // the face's size in twips
    bool bold = false;             // drawn bold: a face that is not bold itself is
                                   // drawn again, half a line's thickness left
    double lineThickness = 0;      // the face's line thickness at that size
    double x = 0, y = 0;           // origin on the page (twips; y the baseline)
    std::vector<std::uint32_t> glyphs;
    std::vector<double> xs, ys;    // each glyph's position from the origin
};

struct PdfTextItem {
    double x = 0, y = 0, w = 0, h = 0;   // twips
    bool white = false;                  // white text on a black box
    std::uint8_t red = 0, green = 0, blue = 0;   // the text's colour (not white text)
    std::vector<PdfGlyphRun> runs;
};

struct PdfTextPage {
    std::vector<PdfTextItem> items;
};

struct PdfTextDocument {
    double pageWidth = 0, pageHeight = 0;   // twips
    std::u16string title;
    std::vector<PdfTextPage> pages;          // none: one blank page
};

// The PDF of the document; empty when a face of it cannot be embedded (no
// TrueType outlines, character map or PostScript name; an outline that is
// no well-formed path) or a run names no face. `creationDate` is
// "yyyyMMddHHmmss" in UTC.
std::string writeTextPdf(const PdfTextDocument& doc, const std::string& creationDate);
// The same PDF of a document whose `pages` are left empty and are handed
// over one at a time instead: `pageAt(i)` gives page i of `count` (the page
// stays valid until the next call), so a long document need not be held
// whole as glyph runs.
std::string writeTextPdf(const PdfTextDocument& doc, std::size_t count,
                         const std::function<const PdfTextPage&(std::size_t)>& pageAt, const std::string& creationDate);

// What a face is by its own style bits (its OS/2 fsSelection, else its
// head macStyle): a bold run in a face that is not bold is drawn twice; a
// face that is not italic cannot draw italic text here.
struct PdfFaceStyle {
    bool bold = false, italic = false;
};
PdfFaceStyle pdfFaceStyle(std::string_view os2, std::string_view head);

// The units to the em of a face's head table; 0 when it has none.
double pdfUnitsPerEm(std::string_view head);

} // namespace qdx::lean
