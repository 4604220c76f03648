// The arithmetic of the printing control's text flow, in plain C++: how far
// apart lines are, where an aligned line starts, how much room a line has,
// whether it fits, and when a line starts a new page. The printing control
// (platform/print_view) and the plain drawn program both place text with
// these, so both put every line at the same twip.
#pragma once

#include <algorithm>

namespace qdx {

enum class FlowAlign { Left, Center, Right };

// The control's TextAlign: 0 or 6 left, 1 or 7 centre, 2 or 8 right; other
// values left.
constexpr FlowAlign flowAlignOf(int textAlign) {
    switch (textAlign) {
    case 1: case 7: return FlowAlign::Center;
    case 2: case 8: return FlowAlign::Right;
    default: return FlowAlign::Left;
    }
}

// The pitch of text lines: the font's line spacing times LineSpacing / 100
// (100 when not positive), never closer than the font's own height, so that
// lines do not overprint.
constexpr double flowLinePitch(double fontHeight, double fontLineSpacing, double lineSpacingPercent) {
    const double percent = lineSpacingPercent > 0 ? lineSpacingPercent : 100;
    return std::max(fontHeight, fontLineSpacing * percent / 100.0);
}

// The room of a line between the margins; without a printable width text
// never wraps.
constexpr double flowRoom(double leftMargin, double rightEdge) {
    const double room = rightEdge - leftMargin;
    return room < 1 ? 1e9 : room;
}

// The room of the first line of a text written at `x`: left aligned text
// has what is left to the right edge (at least a twip), aligned text the
// whole room.
constexpr double flowFirstRoom(FlowAlign align, double room, double x, double rightEdge) {
    return align == FlowAlign::Left ? std::max(1.0, std::min(room, rightEdge - x)) : room;
}

// Whether a text of that width fits in the room (half a twip of slack).
constexpr bool flowFits(double width, double room) { return width <= room + 0.5; }

// Where a line of width `w` starts: at `x` when left aligned, centred
// between the margins, or ending at the right edge.
constexpr double flowLineX(FlowAlign align, double x, double leftMargin, double rightEdge, double w) {
    if (align == FlowAlign::Center) return leftMargin + (rightEdge - leftMargin - w) / 2;
    if (align == FlowAlign::Right) return rightEdge - w;
    return x;
}

// Whether a line of `height` at `y` starts a new page: it would pass the
// bottom margin, the page has something on it already, and the line would
// fit on an empty page.
constexpr bool flowBreaksPage(double y, double height, double pageHeight, double topMargin, double bottomMargin) {
    const double bottom = pageHeight - bottomMargin;
    if (y + height <= bottom + 0.5) return false;
    if (y <= topMargin + 0.5) return false;            // already at the top
    if (bottom - topMargin < height) return false;     // would never fit
    return true;
}

} // namespace qdx
