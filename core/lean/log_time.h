// The time stamp of a log line, "YYYY-MM-DD HH:MM:SS", without Qt.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qdx {

struct LogTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// "2026-03-04 05:06:07".
std::string logTimeText(const LogTime& t);

// A fixed clock's text in exactly that form, with a real date and time;
// nothing otherwise.
std::optional<LogTime> parseLogTime(std::string_view text);

} // namespace qdx
