// The lines of a settings or INI file, as every reader of the program takes
// them (the INI files, ports.ini, IDPARAM.INI and the copy of it without its
// secrets, the per-user settings, credentials.ini, qdx-home.conf, the QR
// key), without Qt. The files are read by readWholeTextFile
// (core/lean/file_bytes.h).
#pragma once

#include <cstddef>
#include <string_view>
#include <type_traits>

namespace qdx {

// The UTF-8 byte-order mark that some editors write in front of a file. It
// is no part of the first line: a "[PORTS]" behind it is a section.
inline constexpr std::string_view kByteOrderMark{"\xEF\xBB\xBF", 3};

// The text without a byte-order mark in front.
inline std::string_view withoutByteOrderMark(std::string_view text) {
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(kByteOrderMark.size());
    return text;
}

struct TextLine {
    std::string_view text;   // without its end
    std::string_view end;    // "\r\n", "\n", "\r", or empty for a last line without one
};

// Calls fn(line) with a TextLine for every line of `text`; lines end at CR
// LF, LF or a lone CR, in every settings and text file alike. A last line
// without an end still counts; an end at the very end adds no line. A Big5
// trail byte is never CR or LF. When fn returns bool, false stops.
template <typename Fn> void forEachLine(std::string_view text, Fn fn) {
    const auto call = [&fn](std::string_view line, std::string_view end) {
        if constexpr (std::is_same_v<decltype(fn(TextLine{})), bool>) {
            return fn(TextLine{line, end});
        } else {
            fn(TextLine{line, end});
            return true;
        }
    };
    std::size_t start = 0;
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i) {
        const char c = text[i];
        if (c != '\n' && c != '\r') continue;
        std::size_t lineEnd = i, next = i + 1;
        if (c == '\r' && next < n && text[next] == '\n') ++next;
        if (!call(text.substr(start, lineEnd - start), text.substr(lineEnd, next - lineEnd))) return;
        start = next;
        i = next - 1;
    }
    if (start < n) call(text.substr(start), std::string_view());
}

// The lines of a settings or INI file: forEachLine with a byte-order mark
// in front skipped.
template <typename Fn> void forEachTextLine(std::string_view text, Fn fn) {
    forEachLine(withoutByteOrderMark(text), fn);
}

} // namespace qdx
