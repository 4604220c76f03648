// The tagged slip text as bytes, without Qt: line splitting, the tags and
// the ESC/POS commands a tag turns into on a port. Both slip roads (the Qt
// program and the plain serial program) read slips through these.
#pragma once

#include "core/lean/text_lines.h"

#include <cstddef>
#include <string_view>

namespace qdx {

enum class SlipTag { None, Left, Center, Right, Bold, White, X2, Reset };

// Calls fn(line) for every line of slip bytes. A line ends at CR LF, CR or a
// lone LF; a last line without an end still counts, an end at the very end
// adds no line. A Big5 trail byte is never CR or LF.
template <typename Fn> void forEachSlipLine(std::string_view all, Fn fn) {
    forEachLine(all, [&fn](const TextLine& line) { fn(line.text); });
}

// The tag a line stands for (after trimming blanks, in capitals), or None.
SlipTag slipTagOf(std::string_view line);

// A line of exactly 34 "-" once trimmed.
bool isSlipRule(std::string_view line);

// The ESC/POS bytes a tag sends on a port (empty for None): one or more
// commands of three bytes each.
std::string_view slipTagCommands(SlipTag tag);

// Calls fn(command) for each command of a tag, in order: a port takes each
// as a write of its own.
template <typename Fn> void forEachTagCommand(SlipTag tag, Fn fn) {
    const std::string_view all = slipTagCommands(tag);
    for (std::size_t at = 0; at + 3 <= all.size(); at += 3) fn(all.substr(at, 3));
}

// The frame of a slip on a port: initialise before the first line; feed
// four lines, cut (ESC i 01) and initialise again after the last, each its
// own write.
inline constexpr std::string_view kSlipInit{"\x1B\x40", 2};
inline constexpr std::string_view kSlipFeed{"\x1B\x64\x04", 3};
inline constexpr std::string_view kSlipCut{"\x1B\x69\x01", 3};
inline constexpr std::string_view kSlipLineEnd{"\r\n", 2};

} // namespace qdx
