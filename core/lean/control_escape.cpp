/*
 * Copies UTF-8 text byte by byte, turning C0 bytes, DEL and the two-byte C2 80..9F sequences of
 * the C1 range into \n, \r, \t or \xHH; all other bytes pass through unchanged.
 */
#include "core/lean/control_escape.h"

#include <cstdio>

namespace qdx {

std::string escapeControlsUtf8(std::string_view utf8) {
    std::string escaped;
    escaped.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        // 0x100 means "not a control"; every control code fits below it.
        unsigned control = 0x100;
        if (c < 0x20 || c == 0x7F) control = c;
        else if (c == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) < 0xA0) {
            // For example, C2 85 (U+0085) is consumed as a pair and written as \x85.
            control = static_cast<unsigned char>(utf8[i + 1]);   // U+0080..U+009F
            ++i;
        }
        if (control == 0x100) {
            escaped += static_cast<char>(c);
            continue;
        }
        if (control == '\n') escaped += "\\n";
        else if (control == '\r') escaped += "\\r";
        else if (control == '\t') escaped += "\\t";
        else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", control);
            escaped += hex;
        }
    }
    return escaped;
}

} // namespace qdx
