#include "platform/lean/pdf_font_subset_core.h"

#include "platform/lean/font_bytes.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace qdx::lean {
namespace {

// Rounding as Qt rounds on this machine: half away from zero.
int qtRound(double d) { return int(d + std::copysign(0.5, d)); }

// Big-endian writing into a growing byte string.
struct Sink {
    std::string& out;
    void u8(int v) { out += char(std::uint8_t(v)); }
    void u16(int v) { u8(v >> 8); u8(v); }
    void u32(std::uint32_t v) { u16(int(v >> 16)); u16(int(v & 0xFFFF)); }
};

// ---- outlines -------------------------------------------------------------
//
// A glyph's outline is rebuilt from its path at 2048 units to the em: cubic
// segments are cut until each is near enough a quadratic one, the same
// reduction (and rounding) Qt's own subsetter makes, so the embedded glyphs
// draw exactly as in a PDF Qt writes.

enum PointFlag { OffCurve = 0, OnCurve = 1, XShort = 2, YShort = 4, XSame = 16, YSame = 32 };
struct TtPoint {
    std::int16_t x = 0, y = 0;
    std::uint8_t flags = 0;
};

struct TtGlyph {
    int index = 0;
    std::int16_t xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    std::uint16_t advance = 0;
    std::int16_t lsb = 0;
    std::uint16_t contours = 0, points = 0;
    std::string data;
};

// A path as a painter keeps it: a move first, each curve its two data
// elements after it and nowhere else, every coordinate finite.
bool wellFormed(const GlyphOutline& path) {
    const size_t n = path.size();
    if (n && path[0].kind != OutlineElement::MoveTo) return false;
    for (size_t i = 0; i < n; ++i) {
        const OutlineElement& e = path[i];
        if (!std::isfinite(e.x) || !std::isfinite(e.y)) return false;
        if (e.kind == OutlineElement::CurveTo) {
            if (i + 2 >= n || path[i + 1].kind != OutlineElement::CurveToData || path[i + 2].kind != OutlineElement::CurveToData)
                return false;
            i += 2;
            if (!std::isfinite(path[i - 1].x) || !std::isfinite(path[i - 1].y) || !std::isfinite(path[i].x) || !std::isfinite(path[i].y))
                return false;
        } else if (e.kind != OutlineElement::MoveTo && e.kind != OutlineElement::LineTo) {
            return false;
        }
    }
    return true;
}

// A contour that returns to its start ends on the start: the closing point
// goes. A contour too short to have a start of its own is left as it is.
void dropClosingPoint(std::vector<TtPoint>* points, int start) {
    const int end = int(points->size()) - 1;
    if (start < 0 || end < 0) return;
    if ((*points)[size_t(end)].x == (*points)[size_t(start)].x && (*points)[size_t(end)].y == (*points)[size_t(start)].y)
        points->pop_back();
}

void pathToPoints(const GlyphOutline& path, double ppem, std::vector<TtPoint>* points, std::vector<int>* ends) {
    auto at = [&](const OutlineElement& e) {
        TtPoint p;
        p.x = std::int16_t(qtRound(e.x * 2048. / ppem));
        p.y = std::int16_t(qtRound(-e.y * 2048. / ppem));
        return p;
    };
    const int count = int(path.size());
    for (int i = 0; i < count - 1; ++i) {
        const OutlineElement& e = path[size_t(i)];
        TtPoint p = at(e);
        switch (e.kind) {
        case OutlineElement::MoveTo:
            if (i != 0) {
                // As Qt's subsetter looks back: one before the last end.
                dropClosingPoint(points, ends->empty() ? 0 : ends->back() - 1);
                ends->push_back(int(points->size()) - 1);
            }
            p.flags = OnCurve;
            break;
        case OutlineElement::LineTo: p.flags = OnCurve; break;
        case OutlineElement::CurveTo: {
            constexpr int kListSize = 3 * 16 + 4;
            TtPoint list[kListSize];
            list[3] = points->back();
            list[2] = p;
            list[1] = at(path[size_t(++i)]);
            list[0] = at(path[size_t(++i)]);
            int top = 0;   // the piece at work starts at list[top]
            bool tryReduce = points->size() > 1 && (*points)[points->size() - 1].flags == OnCurve &&
                             (*points)[points->size() - 2].flags == OffCurve;
            while (top >= 0) {
                TtPoint* base = list + top;
                constexpr int limit = 3;
                const int i1x = base[1].x + ((base[1].x - base[0].x) >> 1);
                const int i1y = base[1].y + ((base[1].y - base[0].y) >> 1);
                const int i2x = base[2].x + ((base[2].x - base[3].x) >> 1);
                const int i2y = base[2].y + ((base[2].y - base[3].y) >> 1);
                // A piece is taken when near enough, or when the list has no
                // room to cut it again (never for a face's own outlines).
                if ((std::abs(i1x - i2x) <= limit && std::abs(i1y - i2y) <= limit) || top + 6 >= kListSize) {
                    TtPoint np;
                    np.x = std::int16_t((i1x + i2x) >> 1);
                    np.y = std::int16_t((i1y + i2y) >> 1);
                    if (tryReduce) {
                        // The on-curve point between two quadratic pieces
                        // goes when it lies halfway between their controls.
                        const int mx = ((*points)[points->size() - 2].x + base[2].x) >> 1;
                        const int my = ((*points)[points->size() - 2].y + base[2].y) >> 1;
                        if (std::abs(mx - base[3].x) <= limit && std::abs(my - base[3].y) <= limit) points->pop_back();
                        tryReduce = false;
                    }
                    np.flags = OffCurve;
                    points->push_back(np);
                    top -= 3;
                } else {
                    // Split the cubic in two at its middle, x and y alike.
                    for (std::int16_t TtPoint::*axis : {&TtPoint::x, &TtPoint::y}) {
                        base[6].*axis = base[3].*axis;
                        std::int16_t c = base[1].*axis;
                        const std::int16_t d = base[2].*axis;
                        const std::int16_t a = base[1].*axis = std::int16_t((base[0].*axis + c) >> 1);
                        const std::int16_t b = base[5].*axis = std::int16_t((base[3].*axis + d) >> 1);
                        c = std::int16_t((c + d) >> 1);
                        const std::int16_t a2 = base[2].*axis = std::int16_t((a + c) >> 1);
                        const std::int16_t b2 = base[4].*axis = std::int16_t((b + c) >> 1);
                        base[3].*axis = std::int16_t((a2 + b2) >> 1);
                    }
                    top += 3;
                }
            }
            p = list[0];
            p.flags = OnCurve;
            break;
        }
        case OutlineElement::CurveToData: break;
        }
        points->push_back(p);
    }
    dropClosingPoint(points, ends->empty() ? 0 : ends->back() + 1);
    ends->push_back(int(points->size()) - 1);
}

TtGlyph makeGlyph(int index, const GlyphOutline& path, double advance, double lsb, double ppem) {
    TtGlyph g;
    g.index = index;
    g.advance = std::uint16_t(qtRound(advance * 2048. / ppem));
    g.lsb = std::int16_t(qtRound(lsb * 2048. / ppem));
    if (path.empty()) return g;
    std::vector<TtPoint> points;
    std::vector<int> ends;
    pathToPoints(path, ppem, &points, &ends);
    if (points.empty()) return g;   // a lone move draws nothing
    g.xMin = g.xMax = points.front().x;
    g.yMin = g.yMax = points.front().y;
    for (const TtPoint& p : points) {
        g.xMin = std::min(g.xMin, p.x);
        g.xMax = std::max(g.xMax, p.x);
        g.yMin = std::min(g.yMin, p.y);
        g.yMax = std::max(g.yMax, p.y);
    }
    // Relative coordinates, one byte where they fit.
    std::int16_t px = 0, py = 0;
    for (TtPoint& p : points) {
        const int x = p.x, y = p.y;
        TtPoint r;
        r.x = std::int16_t(x - px);
        r.y = std::int16_t(y - py);
        r.flags = p.flags;
        if (!r.x) r.flags |= XSame;
        else if (r.x > 0 && r.x < 256) r.flags |= XShort | XSame;
        else if (r.x < 0 && r.x > -256) { r.flags |= XShort; r.x = std::int16_t(-r.x); }
        if (!r.y) r.flags |= YSame;
        else if (r.y > 0 && r.y < 256) r.flags |= YShort | YSame;
        else if (r.y < 0 && r.y > -256) { r.flags |= YShort; r.y = std::int16_t(-r.y); }
        p = r;
        px = std::int16_t(x);
        py = std::int16_t(y);
    }
    Sink s{g.data};
    s.u16(int(ends.size()));
    s.u16(g.xMin); s.u16(g.yMin); s.u16(g.xMax); s.u16(g.yMax);
    for (int e : ends) s.u16(e);
    s.u16(0);   // no instructions
    for (const TtPoint& p : points) s.u8(p.flags);
    for (const TtPoint& p : points) {
        if (p.flags & XShort) s.u8(p.x);
        else if (!(p.flags & XSame)) s.u16(p.x);
    }
    for (const TtPoint& p : points) {
        if (p.flags & YShort) s.u8(p.y);
        else if (!(p.flags & YSame)) s.u16(p.y);
    }
    g.contours = std::uint16_t(ends.size());
    g.points = std::uint16_t(points.size());
    return g;
}

// The face's left bearing of a glyph: the left of the box of its
// quadratic outline, control points included, in whole units. The path
// holds each quadratic piece as a cubic whose first control point lies two
// thirds of the way to the quadratic one, which is found again from it.
double leftBearing(const GlyphOutline& path) {
    const size_t n = path.size();
    if (n == 0) return 0;
    double left = path[0].x;
    for (size_t e = 1; e < n; ++e) {
        const OutlineElement& el = path[e];
        if (el.kind == OutlineElement::CurveTo) {
            const double from = path[e - 1].x;
            left = std::min(left, from + 1.5 * (el.x - from));
        } else if (el.kind != OutlineElement::CurveToData || path[e - 1].kind != OutlineElement::CurveTo) {
            left = std::min(left, el.x);
        }
    }
    return std::floor(left + 1. / 128);
}

std::uint32_t checksum(std::string_view t) {
    std::uint32_t sum = 0;
    size_t at = 0;
    for (; at + 3 < t.size(); at += 4) sum += readU32(t, std::int64_t(at));
    int shift = 24;
    std::uint32_t rest = 0;
    for (; at < t.size(); ++at, shift -= 8) rest |= std::uint32_t(std::uint8_t(t[at])) << shift;
    return sum + rest;
}

struct Table {
    std::uint32_t tag;
    std::string data;
};

std::string bindTables(std::vector<Table> tables) {
    std::sort(tables.begin(), tables.end(), [](const Table& a, const Table& b) { return a.tag < b.tag; });
    int log2 = 0, pow = 1;
    for (size_t n = tables.size() >> 1; n; n >>= 1) {
        ++log2;
        pow <<= 1;
    }
    std::string font;
    Sink f{font};
    f.u32(0x00010000);
    f.u16(int(tables.size()));
    f.u16(16 * pow);
    f.u16(log2);
    f.u16(int(16 * (int(tables.size()) - pow)));
    std::uint32_t offset = std::uint32_t(12 + 16 * tables.size());
    std::int64_t headAt = -1;
    for (const Table& t : tables) {
        if (t.tag == fontTag("head")) headAt = offset;
        f.u32(t.tag);
        f.u32(checksum(t.data));
        f.u32(offset);
        f.u32(std::uint32_t(t.data.size()));
        offset += std::uint32_t((t.data.size() + 3) & ~size_t(3));
    }
    for (const Table& t : tables) {
        font += t.data;
        font.append((4 - t.data.size() % 4) % 4, '\0');
    }
    if (headAt >= 0) {
        const std::uint32_t adjust = 0xB1B0AFBA - checksum(font);
        for (int k = 0; k < 4; ++k) font[size_t(headAt) + 8 + size_t(k)] = char(adjust >> (24 - 8 * k));
    }
    return font;
}

// Where a stretch of a width list or of a ToUnicode map from `start` ends
// (before `stops` holds, or after a run ending it): an entry that `follows`
// the one before it (equal widths, the next code point) joins a run; a run
// of ten or more is written as a range and its start is put in `*run` (0:
// none), the entries before it listed one by one.
template <typename Follows, typename Stops>
int stretchFrom(int start, int n, Follows follows, Stops stops, int* run) {
    int g = start + 1, linear = 0;
    while (g < n) {
        if (stops(g)) break;
        if (follows(g)) {
            if (!linear) linear = g - 1;
        } else {
            if (linear > 0 && g - linear >= 10) break;
            linear = 0;
        }
        ++g;
    }
    *run = g - linear < 10 ? 0 : linear;
    return g;
}

// A subtable of a character map: format 4 (segments of the basic plane)
// or 12 (groups over all planes), with its counts held to what the table
// has room for.
struct CharMap {
    std::string_view t;
    std::int64_t at = -1;   // the subtable, -1 none
    int format = 0;
    std::uint32_t groups = 0;   // format 12
    int segs = 0;               // format 4
    std::int64_t ends = 0, starts = 0, deltas = 0, ranges = 0;

    CharMap(std::string_view table, std::int64_t subtable) : t(table), at(subtable) {
        if (at < 0) return;
        format = readU16(t, at);
        if (format == 12) {
            groups = std::min<std::uint32_t>(readU32(t, at + 12), std::uint32_t(std::max<std::int64_t>(0, (std::int64_t(t.size()) - at - 16) / 12)));
        } else {
            segs = std::min<int>(readU16(t, at + 6) / 2, int(std::max<std::int64_t>(0, (std::int64_t(t.size()) - at - 16) / 8)));
            ends = at + 14;
            starts = ends + 2 * segs + 2;
            deltas = starts + 2 * segs;
            ranges = deltas + 2 * segs;
        }
    }
    std::int64_t group(std::uint32_t k) const { return at + 16 + 12 * std::int64_t(k); }

    // The glyph of a segment's code (`code` within segment k).
    std::uint32_t segmentGlyph(int k, std::uint32_t code) const {
        const std::uint32_t first = readU16(t, starts + 2 * k);
        const int range = readU16(t, ranges + 2 * k);
        if (!range) return (code + readU16(t, deltas + 2 * k)) & 0xFFFF;
        const std::uint32_t g = readU16(t, ranges + 2 * k + range + 2 * std::int64_t(code - first));
        return g ? (g + readU16(t, deltas + 2 * k)) & 0xFFFF : 0;
    }

    std::uint32_t lookup(std::uint32_t code) const {
        if (at < 0) return 0;
        if (format == 12) {
            for (std::uint32_t k = 0; k < groups; ++k) {
                const std::int64_t g = group(k);
                if (code >= readU32(t, g) && code <= readU32(t, g + 4)) return readU32(t, g + 8) + code - readU32(t, g);
            }
            return 0;
        }
        for (int k = 0; k < segs; ++k) {
            if (code > readU16(t, ends + 2 * k)) continue;
            if (code < readU16(t, starts + 2 * k)) return 0;
            return segmentGlyph(k, code);
        }
        return 0;
    }
};

} // namespace

PdfFaceStyle pdfFaceStyle(std::string_view os2, std::string_view head) {
    PdfFaceStyle f;
    if (os2.size() >= 64) {
        const int selection = readU16(os2, 62);
        f.bold = selection & 32;
        f.italic = selection & (1 | 512);
    } else {
        const int style = head.size() >= 46 ? std::uint8_t(head[45]) : 0;
        f.bold = style & 1;
        f.italic = style & 2;
    }
    return f;
}

double pdfUnitsPerEm(std::string_view head) { return readU16(head, 18); }

PdfFontSubset::PdfFontSubset(const PdfFace& face) : face_(face) {
    head_ = face.table("head");
    hhea_ = face.table("hhea");
    hmtx_ = face.table("hmtx");
    const std::string maxp = face.table("maxp");
    cmap_ = face.table("cmap");
    name_ = face.table("name");
    os2_ = face.table("OS/2");
    if (head_.size() < 54 || hhea_.size() < 36 || maxp.size() < 6 || cmap_.empty() || face.table("loca").empty()) return;   // TrueType outlines (glyf itself is large)
    metrics_.unitsPerEm = pdfUnitsPerEm(head_);
    if (metrics_.unitsPerEm <= 0) return;
    metrics_.xMin = readS16(head_, 36);
    metrics_.yMin = readS16(head_, 38);
    metrics_.xMax = readS16(head_, 40);
    metrics_.yMax = readS16(head_, 42);
    metrics_.ascent = readS16(hhea_, 4);
    metrics_.descent = -readS16(hhea_, 6);
    metrics_.lineThickness = readS16(face.table("post"), 10);
    numHMetrics_ = readU16(hhea_, 34);
    numGlyphs_ = readU16(maxp, 4);
    if (numHMetrics_ <= 0 || std::int64_t(hmtx_.size()) < 4 * std::int64_t(numHMetrics_)) return;
    boldFace_ = pdfFaceStyle(os2_, head_).bold;

    // The PostScript name (name 6), Windows Unicode first.
    const int count = readU16(name_, 2), strings = readU16(name_, 4);
    std::string mac;
    for (int i = 0; i < count; ++i) {
        const std::int64_t r = 6 + 12 * i;
        if (readU16(name_, r + 6) != 6) continue;
        const int platform = readU16(name_, r), length = readU16(name_, r + 8), offset = readU16(name_, r + 10);
        const size_t from = std::min(name_.size(), size_t(strings + offset));
        const std::string_view raw = std::string_view(name_).substr(from, size_t(length));
        if (platform == 3 && postscriptName_.empty())
            for (size_t k = 0; k + 1 < raw.size(); k += 2) postscriptName_ += raw[k + 1];
        else if (platform == 1 && mac.empty())
            mac = raw;
    }
    if (postscriptName_.empty()) postscriptName_ = mac;
    std::replace(postscriptName_.begin(), postscriptName_.end(), ' ', '_');
    if (postscriptName_.empty()) return;

    subsetOf_.assign(size_t(numGlyphs_), -1);
    valid_ = true;
    addGlyph(0);
}

int PdfFontSubset::addGlyph(std::uint32_t glyph) {
    if (glyph >= subsetOf_.size()) return 0;
    int& n = subsetOf_[glyph];
    if (n < 0) {
        n = int(glyphs_.size());
        glyphs_.push_back(glyph);
    }
    return n;
}

int PdfFontSubset::advance2048(std::uint32_t glyph) const {
    const int i = std::min(int(glyph), numHMetrics_ - 1);
    return qtRound(readU16(hmtx_, 4 * i) * 2048. / metrics_.unitsPerEm);
}

std::string PdfFontSubset::truetype() const {
    const double ppem = metrics_.unitsPerEm;
    std::int16_t xMin = SHRT_MAX, xMax = SHRT_MIN, yMin = SHRT_MAX, yMax = SHRT_MIN, xMaxExtent = SHRT_MIN;
    int maxPoints = 0, maxContours = 0;
    std::vector<TtGlyph> glyphs;
    glyphs.reserve(glyphs_.size());
    for (size_t i = 0; i < glyphs_.size(); ++i) {
        const std::uint32_t g = glyphs_[i];
        const GlyphOutline path = face_.outline(g);
        if (!wellFormed(path)) return {};
        const int index = std::min(int(g), numHMetrics_ - 1);
        const double advance = readU16(hmtx_, 4 * index);
        const double lsb = leftBearing(path);
        TtGlyph t = makeGlyph(int(i), path, advance, lsb, ppem);
        xMin = std::min(xMin, t.xMin);
        xMax = std::max(xMax, t.xMax);
        yMin = std::min(yMin, t.yMin);
        yMax = std::max(yMax, t.yMax);
        xMaxExtent = std::max(xMaxExtent, std::int16_t(t.lsb + t.xMax - t.xMin));
        maxPoints = std::max(maxPoints, int(t.points));
        maxContours = std::max(maxContours, int(t.contours));
        glyphs.push_back(std::move(t));
    }
    const int n = int(glyphs.size());
    size_t glyfSize = 0;
    for (const TtGlyph& g : glyphs) glyfSize += (g.data.size() + 3) & ~size_t(3);
    const bool shortLoca = glyfSize < 65536 * 2;

    std::vector<Table> tables;
    std::string glyf, loca, hmtx;
    Sink ls{loca}, hs{hmtx};
    for (const TtGlyph& g : glyphs) {
        const size_t at = glyf.size();
        glyf += g.data;
        if (glyf.size() & 1) glyf += '\0';
        if (shortLoca) ls.u16(int(at >> 1));
        else ls.u32(std::uint32_t(at));
        hs.u16(g.advance);
        hs.u16(g.lsb);
    }
    if (shortLoca) ls.u16(int(glyf.size() >> 1));
    else ls.u32(std::uint32_t(glyf.size()));
    tables.push_back({fontTag("glyf"), std::move(glyf)});
    tables.push_back({fontTag("loca"), std::move(loca)});
    tables.push_back({fontTag("hmtx"), std::move(hmtx)});

    std::string head;
    Sink h{head};
    h.u32(0x00010000);
    h.u32(0x00010000);                  // font revision
    h.u32(0);                           // checksum adjustment, set when bound
    h.u32(0x5F0F3CF5);
    h.u16(0);                           // flags
    h.u16(2048);                        // units per em
    h.u32(0); h.u32(0); h.u32(0); h.u32(0);   // created, modified
    h.u16(xMin); h.u16(yMin); h.u16(xMax); h.u16(yMax);
    h.u16(1);                           // mac style, as Qt marks its subsets
    h.u16(6);                           // lowest readable size
    h.u16(0);                           // direction hint
    h.u16(shortLoca ? 0 : 1);
    h.u16(0);
    tables.push_back({fontTag("head"), std::move(head)});

    const double scale = 2048. / ppem;
    std::string hhea;
    Sink hh{hhea};
    hh.u32(0x00010000);
    hh.u16(qtRound(metrics_.ascent));
    hh.u16(-qtRound(metrics_.descent));
    hh.u16(qtRound(readS16(hhea_, 8) * 1.0));
    hh.u16(qtRound(readU16(hhea_, 10) * scale));
    hh.u16(qtRound(readS16(hhea_, 12) * scale));
    hh.u16(qtRound(readS16(hhea_, 14) * scale));
    hh.u16(xMaxExtent);
    hh.u16(1); hh.u16(0); hh.u16(0);    // caret
    hh.u16(0); hh.u16(0); hh.u16(0); hh.u16(0);
    hh.u16(0);                          // metric data format
    hh.u16(n);                          // one metric a glyph
    tables.push_back({fontTag("hhea"), std::move(hhea)});

    std::string maxp;
    Sink m{maxp};
    m.u32(0x00010000);
    m.u16(n);
    m.u16(maxPoints);
    m.u16(maxContours);
    m.u16(0); m.u16(0);                 // composite points and contours
    m.u16(1);                           // zones: no instructions
    m.u16(0); m.u16(0); m.u16(0); m.u16(0); m.u16(0); m.u16(0);
    m.u16(0); m.u16(0);                 // component elements and depth
    tables.push_back({fontTag("maxp"), std::move(maxp)});
    tables.push_back({fontTag("name"), name_});
    if (!os2_.empty()) tables.push_back({fontTag("OS/2"), os2_});
    return bindTables(std::move(tables));
}

std::string PdfFontSubset::widthArray() const {
    std::vector<int> widths;
    widths.reserve(glyphs_.size());
    for (std::uint32_t g : glyphs_) widths.push_back(advance2048(g));
    auto thousandths = [](int w) { return std::to_string(qtRound(w * 1000. / 2048.)); };
    bool same = true;
    for (int w : widths) same = same && w == widths.front();
    if (same && widths.front() > 0) return "/DW " + thousandths(widths.front()) + ' ';
    std::string out = "/W [";
    // Runs of ten or more equal widths as "first last width", the rest
    // listed.
    const int n = int(widths.size());
    for (int g = 0; g < n;) {
        const int start = g;
        int linear = 0;
        g = stretchFrom(
            start, n, [&](int i) { return widths[size_t(i)] == widths[size_t(i) - 1]; }, [](int) { return false; }, &linear);
        const int listedEnd = linear ? linear : g;
        if (listedEnd > start) {
            out += std::to_string(start) + " [";
            for (int i = start; i < listedEnd; ++i) out += thousandths(widths[size_t(i)]) + ' ';
            out += "]\n";
        }
        if (linear) out += std::to_string(linear) + ' ' + std::to_string(g - 1) + ' ' + thousandths(widths[size_t(linear)]) + " \n";
    }
    out += "]\n";
    return out;
}

// For each subset glyph the lowest code point below 0x10000 that the face's
// character map gives it (a tab and a no-break space the face lacks draw
// as its blank), 0 for none: read from the map's own ranges, not by asking
// the face for every code point.
std::vector<int> PdfFontSubset::reverseMap() const {
    std::vector<int> map(glyphs_.size(), 0);
    auto give = [&](std::uint32_t code, std::uint32_t glyph) {
        if (glyph >= subsetOf_.size()) return;
        const int n = subsetOf_[glyph];
        if (n > 0 && (map[size_t(n)] == 0 || int(code) < map[size_t(n)])) map[size_t(n)] = int(code);
    };
    // The subtable FreeType selects: full Unicode (3,10 or 0,4/0,6) before
    // the basic plane (3,1 or 0,x).
    const int count = readU16(cmap_, 2);
    std::int64_t best = -1;
    int bestRank = 0;
    for (int i = 0; i < count; ++i) {
        const int platform = readU16(cmap_, 4 + 8 * i), encoding = readU16(cmap_, 6 + 8 * i);
        const std::int64_t at = readU32(cmap_, 8 + 8 * i);
        const int format = readU16(cmap_, at);
        int rank = 0;
        if ((platform == 3 && encoding == 10) || (platform == 0 && (encoding == 4 || encoding == 6))) rank = format == 12 ? 4 : 0;
        else if (platform == 3 && encoding == 1) rank = format == 4 ? 3 : 0;
        else if (platform == 0) rank = format == 4 ? 2 : format == 12 ? 2 : 0;
        if (rank > bestRank) {
            bestRank = rank;
            best = at;
        }
    }
    const CharMap cm(cmap_, best);
    if (best >= 0 && cm.format == 12) {
        for (std::uint32_t k = 0; k < cm.groups; ++k) {
            const std::int64_t g = cm.group(k);
            const std::uint32_t first = readU32(cmap_, g), last = std::min<std::uint32_t>(readU32(cmap_, g + 4), 0xFFFF), glyph = readU32(cmap_, g + 8);
            for (std::uint32_t c = first; c <= last && c <= 0xFFFF; ++c) give(c, glyph + c - first);
        }
    } else if (best >= 0) {
        for (int k = 0; k < cm.segs; ++k) {
            const std::uint32_t first = readU16(cmap_, cm.starts + 2 * k), last = readU16(cmap_, cm.ends + 2 * k);
            for (std::uint32_t c = first; c <= last; ++c)
                if (const std::uint32_t g = cm.segmentGlyph(k, c)) give(c, g);
        }
    }
    const std::uint32_t blank = cm.lookup(0x20);
    for (std::uint32_t c : {0x09u, 0xA0u})
        if (!cm.lookup(c) && blank) give(c, blank);
    return map;
}

std::string PdfFontSubset::toUnicodeMap() const {
    const std::vector<int> rev = reverseMap();
    const int n = int(glyphs_.size());
    auto hex = [](int v) {
        static const char digits[] = "0123456789ABCDEF";
        v &= 0xFFFF;
        return std::string{digits[(v >> 12) & 15], digits[(v >> 8) & 15], digits[(v >> 4) & 15], digits[v & 15]};
    };
    std::string out =
        "/CIDInit /ProcSet findresource begin\n"
        "12 dict begin\n"
        "begincmap\n"
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
        "/CMapName /Adobe-Identity-UCS def\n"
        "/CMapType 2 def\n"
        "1 begincodespacerange\n"
        "<0000> <FFFF>\n"
        "endcodespacerange\n";
    int ranges = 1;
    std::string block = "<0000> <0000> <0000>\n";
    auto counted = [&] {
        // A CMap block holds at most 100 ranges.
        if (++ranges > 100) {
            out += std::to_string(ranges) + " beginbfrange\n" + block + "endbfrange\n";
            block.clear();
            ranges = 0;
        }
    };
    for (int g = 1; g < n;) {
        if (!rev[size_t(g)]) {
            ++g;
            continue;
        }
        const int start = g;
        int linear = 0;
        // A range keeps its high byte.
        g = stretchFrom(
            start, n, [&](int i) { return rev[size_t(i)] == rev[size_t(i) - 1] + 1; },
            [&](int i) { return !rev[size_t(i)] || (i >> 8) != (start >> 8); }, &linear);
        const int listedEnd = linear ? linear : g;
        if (listedEnd > start) {
            block += '<' + hex(start) + "> <" + hex(listedEnd - 1) + "> ";
            if (listedEnd == start + 1) {
                block += '<' + hex(rev[size_t(start)]) + ">\n";
            } else {
                block += '[';
                for (int i = start; i < listedEnd; ++i) block += '<' + hex(rev[size_t(i)]) + "> ";
                block += "]\n";
            }
            counted();
        }
        while (linear && linear < g) {
            int len = g - linear;
            const int ucStart = rev[size_t(linear)];
            if (((ucStart + len - 1) >> 8) != (ucStart >> 8)) len = 256 - (ucStart & 0xFF);
            block += '<' + hex(linear) + "> <" + hex(linear + len - 1) + "> <" + hex(ucStart) + ">\n";
            counted();
            linear += len;
        }
    }
    if (ranges) out += std::to_string(ranges) + " beginbfrange\n" + block + "endbfrange\n";
    out +=
        "endcmap\n"
        "CMapName currentdict /CMap defineresource pop\n"
        "end\n"
        "end\n";
    return out;
}

} // namespace qdx::lean
