// The glyphs a PDF draws from one TrueType face, embedded as a subset the
// way Qt's PDF engine embeds them: glyphs renumbered in the order they are
// first drawn (0 is the face's .notdef), outlines rebuilt from the face's
// unscaled outlines in quadratic curves at 2048 units to the em, widths and
// a ToUnicode map built from the face's own character map for the glyphs
// used only. Fed by pdf_text_writer.
#pragma once

#include <QByteArray>
#include <QList>
#include <QRawFont>

#include <vector>

namespace qdx {

class PdfFontSubset {
public:
    // False from valid() when the face has no usable TrueType outlines or
    // character map: such a face is left to Qt's writer.
    explicit PdfFontSubset(const QRawFont& face);

    bool valid() const { return valid_; }
    // The subset's number of `glyph` (added at its first use).
    int addGlyph(quint32 glyph);
    int glyphCount() const { return int(glyphs_.size()); }

    // The face's PostScript name, blanks as "_".
    QByteArray postscriptName() const { return postscriptName_; }
    // The font program (a TrueType file of the subset).
    QByteArray truetype() const;
    // "/W [...]" or "/DW n" of the CID font, in thousandths of the em.
    QByteArray widthArray() const;
    // The ToUnicode CMap of the glyphs used.
    QByteArray toUnicodeMap() const;
    // The descriptor's numbers from the face's head, hhea and post tables.
    struct Metrics {
        double xMin = 0, yMin = 0, xMax = 0, yMax = 0;   // font box, font units
        double ascent = 0, descent = 0;                 // descent positive
        double lineThickness = 0;                       // underline thickness
        double unitsPerEm = 1000;
    };
    const Metrics& metrics() const { return metrics_; }

private:
    int advance2048(quint32 glyph) const;
    std::vector<int> reverseMap() const;

    QRawFont face_;       // the drawing face (any size)
    QRawFont outlines_;   // the same face at one pixel a font unit
    QByteArray head_, hhea_, hmtx_, maxp_, cmap_, name_, os2_;
    QByteArray postscriptName_;
    Metrics metrics_;
    int numHMetrics_ = 0, numGlyphs_ = 0;
    bool valid_ = false;
    QList<quint32> glyphs_;        // subset order: face glyph numbers
    std::vector<int> subsetOf_;    // face glyph -> subset number, -1 unused
};

} // namespace qdx
