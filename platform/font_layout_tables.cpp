#include "platform/font_layout_tables.h"

#include "platform/lean/font_bytes.h"

#include <QSet>

#include <algorithm>

namespace qdx {

void GlyphRanges::add(quint32 first, quint32 last) {
    if (last < first) return;
    ranges_.append({first, last});
}

void GlyphRanges::add(const GlyphRanges& other) { ranges_ += other.ranges_; }

bool GlyphRanges::contains(quint32 glyph) const {
    for (const auto& r : ranges_)
        if (glyph >= r.first && glyph <= r.second) return true;
    return false;
}

namespace {

// Big-endian reads that never pass the table's end; a read outside it
// marks the table unreadable and gives 0.
struct Table {
    const QByteArray& bytes;
    bool ok = true;

    quint32 u16(qint64 at) {
        if (at < 0 || at + 2 > bytes.size()) {
            ok = false;
            return 0;
        }
        const auto* p = reinterpret_cast<const uchar*>(bytes.constData()) + at;
        return quint32(p[0]) << 8 | p[1];
    }
    quint32 u32(qint64 at) { return u16(at) << 16 | u16(at + 2); }
};

// The features HarfBuzz turns on for horizontal left-to-right text of the
// default shaper (Latin, Han, Common ...). 'frac', 'numr' and 'dnom' only
// act around a fraction slash, which the direct road never takes.
bool isDefaultFeature(quint32 tag) {
    static const char* const tags[] = {"rvrn", "ltra", "ltrm", "abvm", "blwm", "ccmp", "locl", "mark", "mkmk", "rlig",
                                       "calt", "clig", "curs", "dist", "kern", "liga", "rclt", "rand", "HARF", "BUZZ"};
    for (const char* t : tags)
        if (tag == lean::fontTag(t))
            return true;
    return false;
}

void readCoverage(Table& t, qint64 at, GlyphRanges* out) {
    const quint32 format = t.u16(at);
    const quint32 count = t.u16(at + 2);
    if (format == 1) {
        for (quint32 i = 0; i < count && t.ok; ++i) {
            const quint32 g = t.u16(at + 4 + 2 * i);
            out->add(g, g);
        }
    } else if (format == 2) {
        for (quint32 i = 0; i < count && t.ok; ++i) out->add(t.u16(at + 4 + 6 * i), t.u16(at + 6 + 6 * i));
    } else {
        t.ok = false;
    }
}

// The coverage of the glyph a subtable starts at: every lookup type of
// GSUB (`gpos` false) and GPOS; extensions are followed.
// A ligature subtable: its coverage holds first glyphs, its ligatures the
// later components; a "ligature" of one glyph substitutes it outright.
void readLigatures(Table& t, qint64 at, LayoutTouch* out) {
    GlyphRanges first;
    readCoverage(t, at + t.u16(at + 2), &first);
    bool single = false;
    const quint32 sets = t.u16(at + 4);
    for (quint32 i = 0; i < sets && t.ok; ++i) {
        const qint64 set = at + t.u16(at + 6 + 2 * qint64(i));
        const quint32 count = t.u16(set);
        for (quint32 k = 0; k < count && t.ok; ++k) {
            const qint64 lig = set + t.u16(set + 2 + 2 * qint64(k));
            const quint32 components = t.u16(lig + 2);
            if (components <= 1) single = true;
            for (quint32 c = 1; c < components && t.ok; ++c) {
                const quint32 g = t.u16(lig + 2 + 2 * qint64(c));
                out->ligatureLater.add(g, g);
            }
        }
    }
    (single ? out->changed : out->ligatureFirst).add(first);
}

void readSubtable(Table& t, bool gpos, quint32 type, qint64 at, LayoutTouch* out) {
    const quint32 format = t.u16(at);
    const quint32 extension = gpos ? 9 : 7;
    const quint32 context = gpos ? 7 : 5, chained = gpos ? 8 : 6;
    if (type == extension) {
        if (format != 1) { t.ok = false; return; }
        const quint32 inner = t.u16(at + 2);
        if (inner == extension) { t.ok = false; return; }
        readSubtable(t, gpos, inner, at + t.u32(at + 4), out);
        return;
    }
    if (type == context && format == 3) {
        // glyphCount, seqLookupCount, then a coverage per input glyph.
        if (t.u16(at + 2) == 0) return;
        readCoverage(t, at + t.u16(at + 6), &out->changed);
        return;
    }
    if (type == chained && format == 3) {
        const quint32 backtrack = t.u16(at + 2);
        const qint64 input = at + 4 + 2 * qint64(backtrack);
        if (t.u16(input) == 0) return;
        readCoverage(t, at + t.u16(input + 2), &out->changed);
        return;
    }
    if (!gpos && type == 4 && format == 1) {
        readLigatures(t, at, out);
        return;
    }
    if (type < 1 || type > 8 || (format != 1 && format != 2)) {
        t.ok = false;
        return;
    }
    // Every other subtable names the coverage of its first glyph (a mark's,
    // for mark attachment) right after its format.
    readCoverage(t, at + t.u16(at + 2), &out->changed);
}

bool readLayoutTable(const QByteArray& bytes, bool gpos, LayoutTouch* out) {
    if (bytes.isEmpty()) return true;
    Table t{bytes};
    const quint32 major = t.u16(0), minor = t.u16(2);
    if (major != 1) return false;
    // Feature variations swap lookups under conditions: not vouched for.
    if (minor >= 1 && t.u32(10) != 0) return false;
    const qint64 features = t.u16(6), lookups = t.u16(8);
    QSet<quint32> wanted;
    const quint32 featureCount = t.u16(features);
    for (quint32 i = 0; i < featureCount && t.ok; ++i) {
        const qint64 record = features + 2 + 6 * qint64(i);
        if (!isDefaultFeature(t.u32(record))) continue;
        const qint64 feature = features + t.u16(record + 4);
        const quint32 count = t.u16(feature + 2);
        for (quint32 k = 0; k < count && t.ok; ++k) wanted.insert(t.u16(feature + 4 + 2 * k));
    }
    const quint32 lookupCount = t.u16(lookups);
    for (quint32 index : std::as_const(wanted)) {
        if (!t.ok) break;
        if (index >= lookupCount) return false;
        const qint64 lookup = lookups + t.u16(lookups + 2 + 2 * qint64(index));
        const quint32 type = t.u16(lookup);
        const quint32 subtables = t.u16(lookup + 4);
        for (quint32 s = 0; s < subtables && t.ok; ++s) readSubtable(t, gpos, type, lookup + t.u16(lookup + 6 + 2 * qint64(s)), out);
    }
    return t.ok;
}

// Glyphs of class 3 (mark) in GDEF's glyph class definition.
bool readMarkClass(const QByteArray& bytes, GlyphRanges* out) {
    if (bytes.isEmpty()) return true;
    Table t{bytes};
    if (t.u16(0) != 1) return false;
    const qint64 classDef = t.u16(4);
    if (classDef == 0) return t.ok;
    const quint32 format = t.u16(classDef);
    if (format == 1) {
        const quint32 start = t.u16(classDef + 2), count = t.u16(classDef + 4);
        for (quint32 i = 0; i < count && t.ok; ++i)
            if (t.u16(classDef + 6 + 2 * qint64(i)) == 3) out->add(start + i, start + i);
    } else if (format == 2) {
        const quint32 count = t.u16(classDef + 2);
        for (quint32 i = 0; i < count && t.ok; ++i) {
            const qint64 r = classDef + 4 + 6 * qint64(i);
            if (t.u16(r + 4) == 3) out->add(t.u16(r), t.u16(r + 2));
        }
    } else {
        return false;
    }
    return t.ok;
}

} // namespace

bool readLayoutTouch(const QByteArray& gsub, const QByteArray& gpos, const QByteArray& gdef, LayoutTouch* out) {
    return readLayoutTable(gsub, false, out) && readLayoutTable(gpos, true, out) && readMarkClass(gdef, &out->changed);
}

} // namespace qdx
