// Reading one value of an INI text without Qt, only where the reading is
// certain: the plain serial program reads ports.ini and the per-user
// settings with it and hands the run to the Qt program when it is not.
#pragma once

#include <string>
#include <string_view>

namespace qdx {

// The two INI forms of the program: ports.ini (";" starts a comment, a
// value wholly in quotes loses them) and the per-user settings files (";"
// and "#" start comments, values are taken as stored). Both are read by the
// one line reader (core/lean/text_lines.h): a byte-order mark in front
// skipped, lines ending at CR LF, LF or CR.
enum class IniForm { Ports, Settings };

struct IniLookup {
    enum class Result { Missing, Found, Uncertain };
    Result result = Result::Missing;
    std::string value;   // Found: the value, trimmed
};

// The first value of `key` (ASCII, any letter case) in the sections named
// `section`. Uncertain when a line that could bear on the answer holds
// anything beyond plain ASCII (a name in Big5 or UTF-8, a "%"-escaped name,
// a control byte), when the value found is quoted or not plain ASCII.
IniLookup lookupIniValue(std::string_view text, IniForm form, std::string_view section, std::string_view key);

} // namespace qdx
