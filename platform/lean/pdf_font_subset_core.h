// The glyphs a PDF draws from one TrueType face, embedded as a subset the
// way Qt's PDF engine embeds them: glyphs renumbered in the order they are
// first drawn (0 is the face's .notdef), outlines rebuilt from the face's
// unscaled outlines in quadratic curves at 2048 units to the em, widths and
// a ToUnicode map built from the face's own character map for the glyphs
// used only. Fed by pdf_text_core.
#pragma once

#include "platform/lean/pdf_text_core.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qdx::lean {

class PdfFontSubset {
public:
    // False from valid() when the face has no usable TrueType outlines or
    // character map: such a face cannot be embedded. The face must outlive
    // the subset.
    explicit PdfFontSubset(const PdfFace& face);

    bool valid() const { return valid_; }
    // Whether the face is bold by its own style bits: a bold run in any
    // other face is drawn bold by drawing it twice.
    bool boldFace() const { return boldFace_; }
    // The subset's number of `glyph` (added at its first use).
    int addGlyph(std::uint32_t glyph);
    int glyphCount() const { return int(glyphs_.size()); }

    // The face's PostScript name, blanks as "_".
    const std::string& postscriptName() const { return postscriptName_; }
    // The font program (a TrueType file of the subset); empty when an
    // outline the face gave is not a well-formed path.
    std::string truetype() const;
    // "/W [...]" or "/DW n" of the CID font, in thousandths of the em.
    std::string widthArray() const;
    // The ToUnicode CMap of the glyphs used.
    std::string toUnicodeMap() const;
    // The descriptor's numbers from the face's head, hhea and post tables.
    struct Metrics {
        double xMin = 0, yMin = 0, xMax = 0, yMax = 0;   // font box, font units
        double ascent = 0, descent = 0;                 // descent positive
        double lineThickness = 0;                       // underline thickness
        double unitsPerEm = 1000;
    };
    const Metrics& metrics() const { return metrics_; }

private:
    int advance2048(std::uint32_t glyph) const;
    std::vector<int> reverseMap() const;

    const PdfFace& face_;
    std::string head_, hhea_, hmtx_, cmap_, name_, os2_;
    std::string postscriptName_;
    Metrics metrics_;
    int numHMetrics_ = 0, numGlyphs_ = 0;
    bool valid_ = false, boldFace_ = false;
    std::vector<std::uint32_t> glyphs_;   // subset order: face glyph numbers
    std::vector<int> subsetOf_;           // face glyph -> subset number, -1 unused
};

} // namespace qdx::lean
