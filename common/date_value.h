// Telling dates from other values the way the suite's callers pass them: a
// QDate/QDateTime, or a text in one of the date and time forms the suite
// writes ("2023/06/13", "2023-06-13 14:05:09", "14:05"). A time without a
// date falls on the zero day 1899-12-30, as the suite's date values do.
#pragma once

#include <QDateTime>
#include <QVariant>

#include <optional>

namespace qdx {

std::optional<QDateTime> dateValueOf(const QVariant& value);
inline bool IsDate(const QVariant& value) { return dateValueOf(value).has_value(); }

// The zero day of date values that hold only a time.
inline QDate zeroDate() { return QDate(1899, 12, 30); }

// A number below 100 with two digits: 7 -> "07".
QString twoDigits(int value);

// The Republic of China year of a Gregorian year (year - 1911), written with
// at least two digits: 99, 112.
QString rocYear(int year);

} // namespace qdx
