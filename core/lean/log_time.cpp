/*
 * Formats a LogTime as a fixed-width stamp and parses such a stamp back, accepting only digits in
 * exact positions and a real calendar date and clock time.
 */
#include "core/lean/log_time.h"

#include <cstdio>

namespace qdx {

// Printed by hand: every slip writes log lines, and a date library would
// bring locale and calendar machinery into a road that uses neither.
std::string logTimeText(const LogTime& t) {
    char text[64];
    const int n = std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                                t.minute, t.second);
    // snprintf gives a negative count on failure; an empty string is returned then.
    return std::string(text, n > 0 ? static_cast<std::size_t>(n) : 0);
}

std::optional<LogTime> parseLogTime(std::string_view s) {
    // 0123456789012345678
    // YYYY-MM-DD HH:MM:SS
    if (s.size() != 19 || s[4] != '-' || s[7] != '-' || s[10] != ' ' || s[13] != ':' || s[16] != ':')
        return std::nullopt;
    // Reads `len` decimal digits from `at`; any non-digit fails.
    auto num = [&](std::size_t at, std::size_t len, int& out) {
        out = 0;
        for (std::size_t i = at; i < at + len; ++i) {
            if (s[i] < '0' || s[i] > '9') return false;
            out = out * 10 + (s[i] - '0');
        }
        return true;
    };
    LogTime t;
    if (!num(0, 4, t.year) || !num(5, 2, t.month) || !num(8, 2, t.day) || !num(11, 2, t.hour) ||
        !num(14, 2, t.minute) || !num(17, 2, t.second))
        return std::nullopt;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Gregorian leap rule: 2024 and 2000 are leap years, 1900 is not, so February takes 29 days
    // only in the first two.
    const bool leap = (t.year % 4 == 0 && t.year % 100 != 0) || t.year % 400 == 0;
    if (t.year < 1 || t.month < 1 || t.month > 12 || t.day < 1) return std::nullopt;
    // Example: 2023-02-29 fails, since 29 > 28 + 0.
    if (t.day > kDays[t.month - 1] + (t.month == 2 && leap ? 1 : 0)) return std::nullopt;
    if (t.hour > 23 || t.minute > 59 || t.second > 59) return std::nullopt;
    return t;
}

} // namespace qdx
