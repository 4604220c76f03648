#include "core/lean/port_word.h"

namespace qdx {
namespace {

bool startsWithNoCase(std::string_view w, std::string_view upper) {
    if (w.size() < upper.size()) return false;
    for (std::size_t i = 0; i < upper.size(); ++i) {
        char c = w[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - ('a' - 'A'));
        if (c != upper[i]) return false;
    }
    return true;
}

} // namespace

// Read by hand: every serial slip passes here, and a regular expression
// would cost the slip its compilation.
std::optional<PortWord> parsePortWord(std::string_view w) {
    if (!w.empty() && w.back() == '\n') w.remove_suffix(1);
    if (!w.empty() && w.back() == ':') w.remove_suffix(1);
    const bool com = startsWithNoCase(w, "COM");
    if (!com && !startsWithNoCase(w, "LPT")) return std::nullopt;
    const std::string_view digits = w.substr(3);
    if (digits.empty() || digits.size() > (com ? 3u : 1u) || digits.front() == '0') return std::nullopt;
    int n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return PortWord{com, n};
}

} // namespace qdx
