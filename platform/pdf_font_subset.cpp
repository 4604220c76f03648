/*
 * Builds a TrueType subset of a QRawFont for embedding in a PDF. The constructor reads the face's
 * tables and PostScript name and sets the face valid only when it has TrueType outlines and usable
 * metrics. addGlyph gives each glyph used a subset index in first-use order, glyph 0 first;
 * truetype() then rebuilds each subset glyph from the face's painter path at 2048 units to the em
 * and binds the tables into one font file, and widthArray and toUnicodeMap describe the same
 * glyphs by the same indices. Every glyph must therefore be added before the font, widths or map
 * are asked for.
 */
#include "platform/pdf_font_subset.h"

#include <QPainterPath>
#include <QtEndian>

#include <algorithm>
#include <climits>
#include <cmath>

namespace qdx {
namespace {

// Reads past the table's end give 0, so a short or damaged table yields zeros instead of reading
// outside it.
quint16 u16(const QByteArray& t, qsizetype at) {
    return at + 2 <= t.size() ? qFromBigEndian<quint16>(t.constData() + at) : 0;
}
qint16 s16(const QByteArray& t, qsizetype at) { return qint16(u16(t, at)); }
quint32 u32(const QByteArray& t, qsizetype at) {
    return at + 4 <= t.size() ? qFromBigEndian<quint32>(t.constData() + at) : 0;
}

// Big-endian writing into a growing byte array.
struct Sink {
    // Each write keeps only the low bits of its value; u16 of -5 stores 0xFFFB.
    QByteArray& out;
    void u8(int v) { out.append(char(quint8(v))); }
    void u16(int v) { u8(v >> 8); u8(v); }
    void u32(quint32 v) { u16(int(v >> 16)); u16(int(v & 0xFFFF)); }
};

// The tag's four characters packed big-endian, the form directory entries compare.
constexpr quint32 tag(const char t[5]) {
    return quint32(quint8(t[0])) << 24 | quint32(quint8(t[1])) << 16 | quint32(quint8(t[2])) << 8 | quint8(t[3]);
}

// ---- outlines -------------------------------------------------------------
//
// A glyph's outline is rebuilt from its path at 2048 units to the em: cubic
// segments are cut until each is near enough a quadratic one, the same
// reduction (and rounding) Qt's own subsetter makes, so the embedded glyphs
// draw exactly as in a PDF Qt writes.

enum PointFlag { OffCurve = 0, OnCurve = 1, XShort = 2, YShort = 4, XSame = 16, YSame = 32 };
// Coordinates in the 2048-unit space; makeGlyph later reuses the same points to hold deltas from
// the previous point.
struct TtPoint {
    qint16 x = 0, y = 0;
    quint8 flags = 0;
};

// index is the glyph's subset index; data is its finished glyf record.
struct TtGlyph {
    int index = 0;
    qint16 xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    quint16 advance = 0;
    qint16 lsb = 0;
    quint16 contours = 0, points = 0;
    QByteArray data;
};

// The path is drawn at ppem pixels with y growing downwards, so each point is scaled to 2048 units
// and y negated: at ppem 1000 a point at (500, -700) becomes (1024, 1434).
void pathToPoints(const QPainterPath& path, double ppem, QList<TtPoint>* points, QList<int>* ends) {
    auto at = [&](const QPainterPath::Element& e) {
        TtPoint p;
        p.x = qint16(qRound(e.x * 2048. / ppem));
        p.y = qint16(qRound(-e.y * 2048. / ppem));
        return p;
    };
    const int count = path.elementCount();
    for (int i = 0; i < count - 1; ++i) {
        const QPainterPath::Element& e = path.elementAt(i);
        TtPoint p = at(e);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            if (i != 0) {
                // A contour that returns to its start ends on the start.
                const int start = ends->isEmpty() ? 0 : ends->last() - 1;
                const int end = int(points->size()) - 1;
                if (points->at(end).x == points->at(start).x && points->at(end).y == points->at(start).y) points->removeLast();
                ends->append(int(points->size()) - 1);
            }
            p.flags = OnCurve;
            break;
        case QPainterPath::LineToElement: p.flags = OnCurve; break;
        case QPainterPath::CurveToElement: {
            // The cubic is laid out end first: list[3] the start (the last point written), list[2]
            // and list[1] its controls, list[0] its end. base points at the piece being worked on;
            // a split leaves its start half at base + 3 and its end half at base.
            TtPoint list[3 * 16 + 4];
            list[3] = points->last();
            list[2] = p;
            list[1] = at(path.elementAt(++i));
            list[0] = at(path.elementAt(++i));
            TtPoint* base = list;
            // Only when the last piece written was quadratic (an off-curve point, then the
            // on-curve point this cubic starts from) may that on-curve point be dropped.
            bool tryReduce = points->size() > 1 && points->at(points->size() - 1).flags == OnCurve &&
                             points->at(points->size() - 2).flags == OffCurve;
            while (base >= list) {
                constexpr int limit = 3;
                // Each control, pushed half as far again from its own end point, estimates the
                // quadratic control. For a straight cubic 0, 10, 20, 30 in x both estimates are
                // 15, so one control at 15 replaces it; estimates more than 3 units apart mean the
                // piece is split.
                const int i1x = base[1].x + ((base[1].x - base[0].x) >> 1);
                const int i1y = base[1].y + ((base[1].y - base[0].y) >> 1);
                const int i2x = base[2].x + ((base[2].x - base[3].x) >> 1);
                const int i2y = base[2].y + ((base[2].y - base[3].y) >> 1);
                if (qAbs(i1x - i2x) <= limit && qAbs(i1y - i2y) <= limit) {
                    TtPoint np;
                    np.x = qint16((i1x + i2x) >> 1);
                    np.y = qint16((i1y + i2y) >> 1);
                    if (tryReduce) {
                        // The on-curve point between two quadratic pieces
                        // goes when it lies halfway between their controls.
                        const int mx = (points->at(points->size() - 2).x + base[2].x) >> 1;
                        const int my = (points->at(points->size() - 2).y + base[2].y) >> 1;
                        if (qAbs(mx - base[3].x) <= limit && qAbs(my - base[3].y) <= limit) points->removeLast();
                        tryReduce = false;
                    }
                    np.flags = OffCurve;
                    points->append(np);
                    // Piece accepted: move to the next piece toward the cubic's end; once base
                    // falls below list the whole cubic is written.
                    base -= 3;
                } else {
                    // Split the cubic in two at its middle.
                    qint16 a, b, c, d;
                    // A split at the middle: the start half goes to base[6]..base[3] and the end
                    // half to base[3]..base[0], sharing the curve's midpoint in base[3]. Moving
                    // base up by 3 works on the start half first, so points come out in path
                    // order.
                    base[6].x = base[3].x;
                    c = base[1].x;
                    d = base[2].x;
                    base[1].x = a = qint16((base[0].x + c) >> 1);
                    base[5].x = b = qint16((base[3].x + d) >> 1);
                    c = qint16((c + d) >> 1);
                    base[2].x = a = qint16((a + c) >> 1);
                    base[4].x = b = qint16((b + c) >> 1);
                    base[3].x = qint16((a + b) >> 1);

                    base[6].y = base[3].y;
                    c = base[1].y;
                    d = base[2].y;
                    base[1].y = a = qint16((base[0].y + c) >> 1);
                    base[5].y = b = qint16((base[3].y + d) >> 1);
                    c = qint16((c + d) >> 1);
                    base[2].y = a = qint16((a + c) >> 1);
                    base[4].y = b = qint16((b + c) >> 1);
                    base[3].y = qint16((a + b) >> 1);
                    base += 3;
                }
            }
            // After the off-curve points, the cubic's end is the on-curve point appended below.
            p = list[0];
            p.flags = OnCurve;
            break;
        }
        // A CurveTo consumes its two data elements itself, so this case does nothing.
        case QPainterPath::CurveToDataElement: break;
        }
        points->append(p);
    }
    // The last contour is closed the same way: a point equal to the contour's first is dropped,
    // since TrueType closes contours by itself.
    const int start = ends->isEmpty() ? 0 : ends->last() + 1;
    const int end = int(points->size()) - 1;
    if (points->at(end).x == points->at(start).x && points->at(end).y == points->at(start).y) points->removeLast();
    ends->append(int(points->size()) - 1);
}

// The advance and bearing arrive in face units at ppem and are scaled like the points; an empty
// path gives a glyph with metrics and no data, which makes a zero-length glyf entry.
TtGlyph makeGlyph(int index, const QPainterPath& path, double advance, double lsb, double ppem) {
    TtGlyph g;
    g.index = index;
    g.advance = quint16(qRound(advance * 2048. / ppem));
    g.lsb = qint16(qRound(lsb * 2048. / ppem));
    if (path.elementCount() == 0) return g;
    QList<TtPoint> points;
    QList<int> ends;
    pathToPoints(path, ppem, &points, &ends);
    g.xMin = g.xMax = points.first().x;
    g.yMin = g.yMax = points.first().y;
    for (const TtPoint& p : points) {
        g.xMin = qMin(g.xMin, p.x);
        g.xMax = qMax(g.xMax, p.x);
        g.yMin = qMin(g.yMin, p.y);
        g.yMax = qMax(g.yMax, p.y);
    }
    // Relative coordinates, one byte where they fit.
    qint16 px = 0, py = 0;
    // Each point becomes its delta from the previous one, the first from the origin.
    for (TtPoint& p : points) {
        const int x = p.x, y = p.y;
        TtPoint r;
        r.x = qint16(x - px);
        r.y = qint16(y - py);
        r.flags = p.flags;
        // Flags: XSame alone means no change; XShort with XSame a positive one-byte delta; XShort
        // alone a negative one stored as its size; neither a signed 16-bit delta. So -40 is XShort
        // and byte 40, and 300 takes two bytes.
        if (!r.x) r.flags |= XSame;
        else if (r.x > 0 && r.x < 256) r.flags |= XShort | XSame;
        else if (r.x < 0 && r.x > -256) { r.flags |= XShort; r.x = qint16(-r.x); }
        if (!r.y) r.flags |= YSame;
        else if (r.y > 0 && r.y < 256) r.flags |= YShort | YSame;
        else if (r.y < 0 && r.y > -256) { r.flags |= YShort; r.y = qint16(-r.y); }
        p = r;
        px = qint16(x);
        py = qint16(y);
    }
    Sink s{g.data};
    // The fields follow the glyf record's order: contour count, box, contour end indices,
    // instruction length, then one flag byte per point (no repeat flags), the x deltas and the y
    // deltas.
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
    g.contours = quint16(ends.size());
    g.points = quint16(points.size());
    return g;
}

// The face's left bearing of a glyph: the left of the box of its
// quadratic outline, control points included, in whole units. The path
// holds each quadratic piece as a cubic whose first control point lies two
// thirds of the way to the quadratic one, which is found again from it.
double leftBearing(const QPainterPath& path) {
    // The quadratic control is found from the first cubic control as from + 1.5 * (control -
    // from): a start at 0 with control at 20 gives 30. A cubic's second control is skipped as
    // derived, while its end point is counted.
    const int n = path.elementCount();
    if (n == 0) return 0;
    double left = path.elementAt(0).x;
    for (int e = 1; e < n; ++e) {
        const QPainterPath::Element& el = path.elementAt(e);
        if (el.type == QPainterPath::CurveToElement) {
            const double from = path.elementAt(e - 1).x;
            left = qMin(left, from + 1.5 * (el.x - from));
        } else if (el.type != QPainterPath::CurveToDataElement || path.elementAt(e - 1).type != QPainterPath::CurveToElement) {
            left = qMin(left, el.x);
        }
    }
    // The 1/128 nudge makes a value just short of a whole unit by rounding floor to that unit:
    // 4.995 gives 5, not 4.
    return std::floor(left + 1. / 128);
}

// Sums big-endian 32-bit words, wrapping; trailing 1 to 3 bytes count as a word padded with zeros
// on the right.
quint32 checksum(const QByteArray& t) {
    quint32 sum = 0;
    qsizetype at = 0;
    const auto* d = reinterpret_cast<const uchar*>(t.constData());
    for (; at + 3 < t.size(); at += 4) sum += qFromBigEndian<quint32>(d + at);
    int shift = 24;
    quint32 rest = 0;
    for (; at < t.size(); ++at, shift -= 8) rest |= quint32(d[at]) << shift;
    return sum + rest;
}

struct Table {
    quint32 tag;
    QByteArray data;
};

// Tables are sorted by tag, as the directory requires. The search fields derive from the largest
// power of two not above the count: 7 tables give pow 4, searchRange 64, entrySelector 2,
// rangeShift 48.
QByteArray bindTables(QList<Table> tables) {
    std::sort(tables.begin(), tables.end(), [](const Table& a, const Table& b) { return a.tag < b.tag; });
    int log2 = 0, pow = 1;
    for (qsizetype n = tables.size() >> 1; n; n >>= 1) {
        ++log2;
        pow <<= 1;
    }
    QByteArray font;
    Sink f{font};
    f.u32(0x00010000);
    f.u16(int(tables.size()));
    f.u16(16 * pow);
    f.u16(log2);
    f.u16(int(16 * (tables.size() - pow)));
    // Table data begins after the 12-byte header and 16 bytes per entry, each table padded to a
    // multiple of four.
    quint32 offset = quint32(12 + 16 * tables.size());
    qsizetype headAt = -1;
    for (const Table& t : tables) {
        if (t.tag == tag("head")) headAt = offset;
        f.u32(t.tag);
        f.u32(checksum(t.data));
        f.u32(offset);
        f.u32(quint32(t.data.size()));
        offset += quint32((t.data.size() + 3) & ~3);
    }
    for (const Table& t : tables) {
        font += t.data;
        for (qsizetype n = t.data.size(); n & 3; ++n) font += '\0';
    }
    // The head table's checksum adjustment at +8 is set so the whole font sums to 0xB1B0AFBA; the
    // sum is taken while that field is still 0, as truetype() writes it, and head's directory
    // checksum was taken the same way.
    if (headAt >= 0) qToBigEndian<quint32>(0xB1B0AFBA - checksum(font), font.data() + headAt + 8);
    return font;
}

} // namespace

PdfFontSubset::PdfFontSubset(const QRawFont& face) : face_(face) {
    if (!face.isValid()) return;
    head_ = face.fontTable("head");
    hhea_ = face.fontTable("hhea");
    hmtx_ = face.fontTable("hmtx");
    maxp_ = face.fontTable("maxp");
    cmap_ = face.fontTable("cmap");
    name_ = face.fontTable("name");
    os2_ = face.fontTable("OS/2");
    // The minimum sizes cover the last field read from each table: hhea's metric count at 34,
    // maxp's glyph count at 4.
    if (head_.size() < 54 || hhea_.size() < 36 || maxp_.size() < 6 || cmap_.isEmpty() || face.fontTable("loca").isEmpty()) return;   // TrueType outlines (glyf itself is large)
    metrics_.unitsPerEm = u16(head_, 18);
    if (metrics_.unitsPerEm <= 0) return;
    metrics_.xMin = s16(head_, 36);
    metrics_.yMin = s16(head_, 38);
    metrics_.xMax = s16(head_, 40);
    metrics_.yMax = s16(head_, 42);
    metrics_.ascent = s16(hhea_, 4);
    metrics_.descent = -s16(hhea_, 6);
    // A face without a post table gets a line thickness of 0.
    metrics_.lineThickness = s16(face.fontTable("post"), 10);
    numHMetrics_ = u16(hhea_, 34);
    numGlyphs_ = u16(maxp_, 4);
    // hmtx must hold the full 4-byte entry of each of the numHMetrics glyphs that advance2048 and
    // truetype() read.
    if (numHMetrics_ <= 0 || hmtx_.size() < 4 * numHMetrics_) return;

    // The PostScript name (name 6), Windows Unicode first.
    const int count = u16(name_, 2), strings = u16(name_, 4);
    QByteArray mac;
    for (int i = 0; i < count; ++i) {
        const qsizetype r = 6 + 12 * i;
        if (u16(name_, r + 6) != 6) continue;
        const int platform = u16(name_, r), length = u16(name_, r + 8), offset = u16(name_, r + 10);
        const QByteArray raw = name_.mid(strings + offset, length);
        if (platform == 3 && postscriptName_.isEmpty())
            for (qsizetype k = 0; k + 1 < raw.size(); k += 2) postscriptName_ += char(raw.at(k + 1));
        else if (platform == 1 && mac.isEmpty())
            mac = raw;
    }
    if (postscriptName_.isEmpty()) postscriptName_ = mac;
    postscriptName_.replace(' ', '_');
    if (postscriptName_.isEmpty()) return;

    // Set to unitsPerEm pixels, the outline copy gives paths in font units, which makeGlyph scales
    // to 2048 by passing unitsPerEm as ppem.
    outlines_ = face;
    outlines_.setPixelSize(metrics_.unitsPerEm);
    subsetOf_.assign(size_t(numGlyphs_), -1);
    valid_ = true;
    // Glyph 0 is added first so it always takes subset index 0.
    addGlyph(0);
}

// A glyph outside the face, or any glyph of a face that never became valid (subsetOf_ stays
// empty), maps to 0; a glyph added again keeps its first index.
int PdfFontSubset::addGlyph(quint32 glyph) {
    if (glyph >= subsetOf_.size()) return 0;
    int& n = subsetOf_[glyph];
    if (n < 0) {
        n = int(glyphs_.size());
        glyphs_.append(glyph);
    }
    return n;
}

// Glyphs past the last full metric share its advance, as hmtx stores them; at 1000 units to the em
// an advance of 500 gives 1024.
int PdfFontSubset::advance2048(quint32 glyph) const {
    const int i = qMin(int(glyph), numHMetrics_ - 1);
    return qRound(u16(hmtx_, 4 * i) * 2048. / metrics_.unitsPerEm);
}

// Subset glyph i is written as glyph i, so the subset index a PDF run uses is also the glyph id in
// the embedded font.
QByteArray PdfFontSubset::truetype() const {
    const double ppem = metrics_.unitsPerEm;
    qint16 xMin = SHRT_MAX, xMax = SHRT_MIN, yMin = SHRT_MAX, yMax = SHRT_MIN, xMaxExtent = SHRT_MIN;
    int maxPoints = 0, maxContours = 0;
    QList<TtGlyph> glyphs;
    glyphs.reserve(glyphs_.size());
    for (int i = 0; i < glyphs_.size(); ++i) {
        const quint32 g = glyphs_.at(i);
        const QPainterPath path = outlines_.pathForGlyph(g);
        const int index = qMin(int(g), numHMetrics_ - 1);
        const double advance = u16(hmtx_, 4 * index);
        const double lsb = leftBearing(path);
        TtGlyph t = makeGlyph(i, path, advance, lsb, ppem);
        xMin = qMin(xMin, t.xMin);
        xMax = qMax(xMax, t.xMax);
        yMin = qMin(yMin, t.yMin);
        yMax = qMax(yMax, t.yMax);
        // The widest extent is the bearing plus the outline's width.
        xMaxExtent = qMax(xMaxExtent, qint16(t.lsb + t.xMax - t.xMin));
        maxPoints = qMax(maxPoints, int(t.points));
        maxContours = qMax(maxContours, int(t.contours));
        glyphs.append(std::move(t));
    }
    const int n = int(glyphs.size());
    int glyfSize = 0;
    for (const TtGlyph& g : glyphs) glyfSize += (int(g.data.size()) + 3) & ~3;
    // Short loca stores half of each offset in 16 bits, so glyf must stay under 131072 bytes; the
    // sum with 4-byte padding is never below what the 2-byte padding below produces.
    const bool shortLoca = glyfSize < 65536 * 2;

    QList<Table> tables;
    QByteArray glyf, loca, hmtx;
    Sink ls{loca}, hs{hmtx};
    for (const TtGlyph& g : glyphs) {
        const int at = int(glyf.size());
        glyf += g.data;
        // Each glyph starts at an even offset so that its offset halved is exact.
        if (glyf.size() & 1) glyf += '\0';
        if (shortLoca) ls.u16(at >> 1);
        else ls.u32(quint32(at));
        hs.u16(g.advance);
        hs.u16(g.lsb);
    }
    // loca ends with one entry more than the glyphs, marking glyf's end.
    if (shortLoca) ls.u16(int(glyf.size() >> 1));
    else ls.u32(quint32(glyf.size()));
    tables.append({tag("glyf"), glyf});
    tables.append({tag("loca"), loca});
    tables.append({tag("hmtx"), hmtx});

    QByteArray head;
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
    // The loca format field matches the form chosen above.
    h.u16(shortLoca ? 0 : 1);
    h.u16(0);
    tables.append({tag("head"), head});

    const double scale = 2048. / ppem;
    QByteArray hhea;
    Sink hh{hhea};
    hh.u32(0x00010000);
    hh.u16(qRound(metrics_.ascent));
    hh.u16(-qRound(metrics_.descent));
    hh.u16(qRound(s16(hhea_, 8) * 1.0));
    hh.u16(qRound(u16(hhea_, 10) * scale));
    hh.u16(qRound(s16(hhea_, 12) * scale));
    hh.u16(qRound(s16(hhea_, 14) * scale));
    hh.u16(xMaxExtent);
    hh.u16(1); hh.u16(0); hh.u16(0);    // caret
    hh.u16(0); hh.u16(0); hh.u16(0); hh.u16(0);
    hh.u16(0);                          // metric data format
    // Each glyph has its own full entry in the new hmtx, so all n are full metrics.
    hh.u16(n);                          // one metric a glyph
    tables.append({tag("hhea"), hhea});

    QByteArray maxp;
    Sink m{maxp};
    m.u32(0x00010000);
    m.u16(n);
    m.u16(maxPoints);
    m.u16(maxContours);
    m.u16(0); m.u16(0);                 // composite points and contours
    m.u16(1);                           // zones: no instructions
    m.u16(0); m.u16(0); m.u16(0); m.u16(0); m.u16(0); m.u16(0);
    m.u16(0); m.u16(0);                 // component elements and depth
    tables.append({tag("maxp"), maxp});
    // The name table is embedded as the face has it, and OS/2 only when the face has one.
    tables.append({tag("name"), name_});
    if (!os2_.isEmpty()) tables.append({tag("OS/2"), os2_});
    return bindTables(tables);
}

// Widths are given in thousandths of the em: an advance of 1024 out of 2048 is 500. When every
// glyph has one positive width a single /DW stands for all.
QByteArray PdfFontSubset::widthArray() const {
    QList<int> widths;
    widths.reserve(glyphs_.size());
    for (quint32 g : glyphs_) widths.append(advance2048(g));
    auto thousandths = [](int w) { return qRound(w * 1000. / 2048.); };
    QByteArray out;
    bool same = true;
    for (int w : widths) same = same && w == widths.first();
    if (same && widths.first() > 0) return "/DW " + QByteArray::number(thousandths(widths.first())) + ' ';
    out += "/W [";
    // Runs of ten or more equal widths as "first last width", the rest
    // listed.
    const int n = int(widths.size());
    // Each pass scans from start until a run of ten or more equal widths is ended by a different
    // one. Widths 5, twelve 7s, then 9 write "0 [w] " for glyph 0, then "1 12 w" for the run, and
    // the next pass starts at 13.
    for (int g = 0; g < n;) {
        int w = widths.at(g);
        const int start = g;
        int linear = 0;
        ++g;
        while (g < n) {
            const int next = widths.at(g);
            if (next == w) {
                if (!linear) linear = g - 1;
            } else {
                if (linear > 0 && g - linear >= 10) break;
                linear = 0;
            }
            w = next;
            ++g;
        }
        if (g - linear < 10) linear = 0;
        const int listedEnd = linear ? linear : g;
        if (listedEnd > start) {
            out += QByteArray::number(start) + " [";
            for (int i = start; i < listedEnd; ++i) out += QByteArray::number(thousandths(widths.at(i))) + ' ';
            out += "]\n";
        }
        if (linear)
            out += QByteArray::number(linear) + ' ' + QByteArray::number(g - 1) + ' ' + QByteArray::number(thousandths(widths.at(linear))) +
                   " \n";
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
    // Subset index 0 is never given a code, and each glyph keeps the lowest code that reaches it.
    auto give = [&](quint32 code, quint32 glyph) {
        if (glyph >= subsetOf_.size()) return;
        const int n = subsetOf_[glyph];
        if (n > 0 && (map[n] == 0 || int(code) < map[n])) map[n] = int(code);
    };
    // The subtable FreeType selects: full Unicode (3,10 or 0,4/0,6) before
    // the basic plane (3,1 or 0,x).
    const int count = u16(cmap_, 2);
    qsizetype best = -1;
    int bestRank = 0;
    for (int i = 0; i < count; ++i) {
        const int platform = u16(cmap_, 4 + 8 * i), encoding = u16(cmap_, 6 + 8 * i);
        // Offsets are from the cmap table's start. Ranks: 4 for a format 12 full-Unicode subtable,
        // 3 for Windows basic-plane format 4, 2 for other Unicode-platform format 4 or 12;
        // anything else is never chosen, and on equal ranks the first stays.
        const qsizetype at = u32(cmap_, 8 + 8 * i);
        const int format = u16(cmap_, at);
        int rank = 0;
        if ((platform == 3 && encoding == 10) || (platform == 0 && (encoding == 4 || encoding == 6))) rank = format == 12 ? 4 : 0;
        else if (platform == 3 && encoding == 1) rank = format == 4 ? 3 : 0;
        else if (platform == 0) rank = format == 4 ? 2 : format == 12 ? 2 : 0;
        if (rank > bestRank) {
            bestRank = rank;
            best = at;
        }
    }
    // Looks up a single code in the chosen subtable; used only for the space, tab and no-break
    // space below.
    auto lookup = [&](quint32 code) -> quint32 {
        if (best < 0) return 0;
        if (u16(cmap_, best) == 12) {
            const quint32 groups = u32(cmap_, best + 12);
            for (quint32 k = 0; k < groups; ++k) {
                const qsizetype g = best + 16 + 12 * qsizetype(k);
                // A format 12 group is first code, last code, first glyph; the glyph is the first
                // glyph plus the code's distance from the first code.
                if (code >= u32(cmap_, g) && code <= u32(cmap_, g + 4)) return u32(cmap_, g + 8) + code - u32(cmap_, g);
            }
            return 0;
        }
        // Format 4 holds segCountX2 at +6, then the end codes at +14, two pad bytes, the start
        // codes, deltas and range offsets. Segments are sorted by end, so the first whose end
        // reaches the code decides; a delta adds modulo 65536, so code 0x41 with delta 0xFFE3
        // gives glyph 36.
        const int segs = u16(cmap_, best + 6) / 2;
        const qsizetype ends = best + 14, starts = ends + 2 * segs + 2, deltas = starts + 2 * segs, ranges = deltas + 2 * segs;
        for (int k = 0; k < segs; ++k) {
            if (code > u16(cmap_, ends + 2 * k)) continue;
            const quint32 first = u16(cmap_, starts + 2 * k);
            if (code < first) return 0;
            const int range = u16(cmap_, ranges + 2 * k);
            if (!range) return (code + u16(cmap_, deltas + 2 * k)) & 0xFFFF;
            // A nonzero range offset counts bytes from its own word to the code's entry in the
            // glyph id array, where 0 means no glyph.
            const quint32 g = u16(cmap_, ranges + 2 * k + range + 2 * (code - first));
            return g ? (g + u16(cmap_, deltas + 2 * k)) & 0xFFFF : 0;
        }
        return 0;
    };
    // Every code of the chosen subtable up to 0xFFFF is walked, so a glyph reached by several
    // codes ends with the lowest one.
    if (best >= 0 && u16(cmap_, best) == 12) {
        const quint32 groups = u32(cmap_, best + 12);
        for (quint32 k = 0; k < groups; ++k) {
            const qsizetype g = best + 16 + 12 * qsizetype(k);
            const quint32 first = u32(cmap_, g), last = qMin<quint32>(u32(cmap_, g + 4), 0xFFFF), glyph = u32(cmap_, g + 8);
            for (quint32 c = first; c <= last && c <= 0xFFFF; ++c) give(c, glyph + c - first);
        }
    } else if (best >= 0) {
        const int segs = u16(cmap_, best + 6) / 2;
        const qsizetype ends = best + 14, starts = ends + 2 * segs + 2, deltas = starts + 2 * segs, ranges = deltas + 2 * segs;
        for (int k = 0; k < segs; ++k) {
            const quint32 first = u16(cmap_, starts + 2 * k), last = u16(cmap_, ends + 2 * k);
            const quint16 delta = u16(cmap_, deltas + 2 * k);
            const int range = u16(cmap_, ranges + 2 * k);
            for (quint32 c = first; c <= last; ++c) {
                quint32 g;
                if (!range) g = (c + delta) & 0xFFFF;
                else {
                    g = u16(cmap_, ranges + 2 * k + range + 2 * (c - first));
                    if (g) g = (g + delta) & 0xFFFF;
                }
                if (g) give(c, g);
            }
        }
    }
    // A tab or no-break space the face maps to nothing borrows the space's glyph, and gives it a
    // code only when that glyph is in the subset.
    const quint32 blank = lookup(0x20);
    for (quint32 c : {0x09u, 0xA0u})
        if (!lookup(c) && blank) give(c, blank);
    return map;
}

// Each subset index, used as the CID, is mapped to its Unicode code in bfrange entries, with codes
// written as four uppercase hex digits.
QByteArray PdfFontSubset::toUnicodeMap() const {
    const std::vector<int> rev = reverseMap();
    const int n = int(glyphs_.size());
    auto hex = [](int v) { return QByteArray::number(v & 0xFFFF, 16).toUpper().rightJustified(4, '0'); };
    QByteArray out =
        "/CIDInit /ProcSet findresource begin\n"
        "12 dict begin\n"
        "begincmap\n"
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
        "/CMapName /Adobe-Identity-UCS def\n"
        "/CMapType 2 def\n"
        "1 begincodespacerange\n"
        "<0000> <FFFF>\n"
        "endcodespacerange\n";
    // The block starts holding one entry, CID 0 to U+0000, so the count starts at 1.
    int ranges = 1;
    QByteArray block = "<0000> <0000> <0000>\n";
    // Once flushed, the next entries start a new block with the count back at 0.
    auto counted = [&] {
        // A CMap block holds at most 100 ranges.
        if (++ranges > 100) {
            out += QByteArray::number(ranges) + " beginbfrange\n" + block + "endbfrange\n";
            block.clear();
            ranges = 0;
        }
    };
    // CID 0 is already in the block; a CID with no code ends any run and is skipped.
    for (int g = 1; g < n;) {
        int uc0 = rev[size_t(g)];
        if (!uc0) {
            ++g;
            continue;
        }
        const int start = g;
        int linear = 0;
        ++g;
        while (g < n) {
            const int uc = rev[size_t(g)];
            // A range keeps its high byte.
            if (!uc || (g >> 8) != (start >> 8)) break;
            // As in widthArray, but a run here is of codes rising by one per CID; ten or more
            // become one range, the rest are listed.
            if (uc == uc0 + 1) {
                if (!linear) linear = g - 1;
            } else {
                if (linear > 0 && g - linear >= 10) break;
                linear = 0;
            }
            uc0 = uc;
            ++g;
        }
        if (g - linear < 10) linear = 0;
        const int listedEnd = linear ? linear : g;
        if (listedEnd > start) {
            block += '<' + hex(start) + "> <" + hex(listedEnd - 1) + "> ";
            // A lone CID is written with its code directly rather than as a one-item array.
            if (listedEnd == start + 1) {
                block += '<' + hex(rev[size_t(start)]) + ">\n";
            } else {
                block += '[';
                for (int i = start; i < listedEnd; ++i) block += '<' + hex(rev[size_t(i)]) + "> ";
                block += "]\n";
            }
            counted();
        }
        // A rising range is cut where its codes would cross a 256 boundary: codes from 0xF8 over
        // 20 CIDs go as 8 (0xF8 to 0xFF), then 12 from 0x100.
        while (linear && linear < g) {
            int len = g - linear;
            const int ucStart = rev[size_t(linear)];
            if (((ucStart + len - 1) >> 8) != (ucStart >> 8)) len = 256 - (ucStart & 0xFF);
            block += '<' + hex(linear) + "> <" + hex(linear + len - 1) + "> <" + hex(ucStart) + ">\n";
            counted();
            linear += len;
        }
    }
    // The entries left since the last flush are written, unless that flush left none.
    if (ranges) out += QByteArray::number(ranges) + " beginbfrange\n" + block + "endbfrange\n";
    out +=
        "endcmap\n"
        "CMapName currentdict /CMap defineresource pop\n"
        "end\n"
        "end\n";
    return out;
}

} // namespace qdx
