// What a font's OpenType layout tables may do to glyphs in plain
// horizontal text. HarfBuzz applies a fixed set of features by default
// (ccmp, locl, liga, clig, calt, rlig, mark, mkmk, kern, ...); every lookup
// such a feature names starts at a glyph of its first coverage table, and
// the default shaper gives glyphs of the GDEF mark class no width. A
// ligature forms only where its first glyph is followed by its other
// components. Text whose glyphs are in none of those sets, and that does
// not hold both a ligature's first glyph and a glyph that is some
// ligature's later component, is drawn as the font's cmap and hmtx give
// it: each character's nominal glyph at that glyph's own advance.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

namespace qdx {

class GlyphRanges {
public:
    void add(quint32 first, quint32 last);
    void add(const GlyphRanges& other);
    bool contains(quint32 glyph) const;
    bool isEmpty() const { return ranges_.isEmpty(); }

private:
    QList<QPair<quint32, quint32>> ranges_;
};

struct LayoutTouch {
    GlyphRanges changed;          // a default lookup starts here, or a GDEF mark
    GlyphRanges ligatureFirst;    // the first glyph of a default ligature
    GlyphRanges ligatureLater;    // a later component of a default ligature
};

// Reads what the default features of GSUB and GPOS (either may be empty)
// and the mark class of GDEF may change. False when a table cannot be read
// whole (cut short, an offset outside it, an unknown lookup type or
// subtable format, feature variations): then no glyph can be vouched for.
bool readLayoutTouch(const QByteArray& gsub, const QByteArray& gpos, const QByteArray& gdef, LayoutTouch* out);

} // namespace qdx
