#include "core/lean/slip_text.h"

namespace qdx {
namespace {

constexpr std::size_t kLongestTagOrRule = 34;

// Tags and the rule are ASCII, so a line is compared only when it is short
// and pure ASCII once its blanks are gone: Big5 bytes are never compared as
// text. Only blanks are trimmed (a tab keeps the line a text line); a blank
// is never the second byte of a Big5 character. Writes the capitals into
// `out` and gives their length, or 0 when the line cannot be a tag or rule.
std::size_t asciiTrimmedUpper(std::string_view line, char (&out)[kLongestTagOrRule]) {
    std::size_t from = 0, to = line.size();
    while (from < to && line[from] == ' ') ++from;
    while (to > from && line[to - 1] == ' ') --to;
    if (to - from > kLongestTagOrRule) return 0;
    std::size_t n = 0;
    for (std::size_t i = from; i < to; ++i) {
        const auto c = static_cast<unsigned char>(line[i]);
        if (c >= 0x80) return 0;
        out[n++] = static_cast<char>(c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c);
    }
    return n;
}

struct TagRow {
    std::string_view text;
    SlipTag tag;
    std::string_view commands;
};

// ESC a n (align), ESC E n (emphasis), GS B n (reverse), ESC ! n with FS ! n
// (character size of one-byte and two-byte characters).
constexpr TagRow kTags[] = {
    {"<LEFT>", SlipTag::Left, {"\x1B\x61\x00", 3}},
    {"<CENTER>", SlipTag::Center, {"\x1B\x61\x01", 3}},
    {"<RIGHT>", SlipTag::Right, {"\x1B\x61\x02", 3}},
    {"<BOLD>", SlipTag::Bold, {"\x1B\x45\x01", 3}},
    {"<WHITE>", SlipTag::White, {"\x1D\x42\x01", 3}},
    {"<X2>", SlipTag::X2, {"\x1B\x21\x30\x1C\x21\x0C", 6}},
    {"<RESET>", SlipTag::Reset, {"\x1D\x42\x00\x1B\x21\x00\x1C\x21\x00\x1B\x61\x00\x1B\x45\x00", 15}},
};

} // namespace

SlipTag slipTagOf(std::string_view line) {
    char buf[kLongestTagOrRule];
    const std::size_t n = asciiTrimmedUpper(line, buf);
    if (n == 0 || buf[0] != '<') return SlipTag::None;
    const std::string_view t(buf, n);
    for (const TagRow& row : kTags)
        if (row.text == t) return row.tag;
    return SlipTag::None;
}

bool isSlipRule(std::string_view line) {
    char buf[kLongestTagOrRule];
    const std::size_t n = asciiTrimmedUpper(line, buf);
    if (n != kLongestTagOrRule) return false;
    for (char c : buf)
        if (c != '-') return false;
    return true;
}

std::string_view slipTagCommands(SlipTag tag) {
    for (const TagRow& row : kTags)
        if (row.tag == tag) return row.commands;
    return {};
}

} // namespace qdx
