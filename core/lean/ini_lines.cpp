#include "core/lean/ini_lines.h"

#include "core/lean/text_lines.h"

namespace qdx {
namespace {

bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool isPlain(char c) { return (c >= 0x20 && c <= 0x7E) || c == '\t' || c == '\v' || c == '\f'; }

bool allPlain(std::string_view s) {
    for (char c : s)
        if (!isPlain(c)) return false;
    return true;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

bool sameAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
        if (x != y) return false;
    }
    return true;
}

// One line's bearing on the look-up.
struct LineRead {
    enum Kind { Other, Section, Entry, Uncertain } kind = Other;
    std::string_view name;
    std::string_view value;
    bool valuePlain = true;
};

LineRead readLine(std::string_view line, IniForm form) {
    LineRead r;
    // Blanks before the first character, as bytes: a line that starts with
    // anything beyond ASCII may start with a blank of its encoding.
    std::string_view t = line;
    while (!t.empty() && isSpace(t.front())) t.remove_prefix(1);
    if (t.empty()) return r;
    if (static_cast<unsigned char>(t.front()) >= 0x80) {
        r.kind = LineRead::Uncertain;
        return r;
    }
    if (t.front() == ';' || (form == IniForm::Settings && t.front() == '#')) return r;
    const bool plain = allPlain(t);
    if (t.front() == '[') {
        if (!plain) {
            r.kind = LineRead::Uncertain;
            return r;
        }
        t = trimmed(t);
        const std::size_t close = t.find(']');
        if (t.size() < 2 || close == std::string_view::npos || close == 0) return r;
        r.kind = LineRead::Section;
        r.name = trimmed(t.substr(1, close - 1));
        if (r.name.find('%') != std::string_view::npos) r.kind = LineRead::Uncertain;
        return r;
    }
    // "=" is never part of a Big5 or UTF-8 character: the key is the plain
    // text before the first one.
    const std::size_t eq = t.find('=');
    if (eq == std::string_view::npos || eq == 0) return r;
    const std::string_view key = t.substr(0, eq);
    if (!allPlain(key) || key.find('%') != std::string_view::npos) {
        r.kind = LineRead::Uncertain;
        return r;
    }
    r.kind = LineRead::Entry;
    r.name = trimmed(key);
    std::string_view value = t.substr(eq + 1);
    r.valuePlain = allPlain(value);
    r.value = r.valuePlain ? trimmed(value) : value;
    return r;
}

} // namespace

IniLookup lookupIniValue(std::string_view text, IniForm form, std::string_view section, std::string_view key) {
    IniLookup out;
    bool in = false;
    forEachTextLine(text, [&](const TextLine& line) {
        const LineRead r = readLine(line.text, form);
        switch (r.kind) {
        case LineRead::Other: return true;
        case LineRead::Uncertain:
            // A line the reader cannot be sure of may be a section of that
            // name or, inside one, the key.
            out.result = IniLookup::Result::Uncertain;
            return false;
        case LineRead::Section:
            in = sameAscii(r.name, section);
            return true;
        case LineRead::Entry:
            if (!in || !sameAscii(r.name, key)) return true;
            if (!r.valuePlain || (!r.value.empty() && (r.value.front() == '"' || r.value.front() == '\''))) {
                out.result = IniLookup::Result::Uncertain;
                return false;
            }
            out.result = IniLookup::Result::Found;
            out.value = std::string(r.value);
            return false;
        }
        return true;
    });
    return out;
}

} // namespace qdx
