// Port words without Qt: COM1..COM999 and LPT1..LPT9 in any case, with an
// optional ":" (and, as ever, one final line feed).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qdx {

struct PortWord {
    bool com = true;   // COMn, else LPTn
    int number = 0;    // n, 1..999 (COM) or 1..9 (LPT)
    // "COM1", "LPT2".
    std::string name() const { return (com ? "COM" : "LPT") + std::to_string(number); }
};

// The port a word names, or nothing when the word is not a port.
std::optional<PortWord> parsePortWord(std::string_view word);

} // namespace qdx
