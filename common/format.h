// One formatter for the number, date and text format codes that the layouts
// use: "#,##0" and the other money formats, "0000", "00", "-000", "##",
// "0.00", masks with literals, "@@@@@@@@", and the date codes "YYYY/MM/DD",
// "CC/MM/DD", "YYMMDD", "hh:mm", "MM/DD hh:mm", "YYMMDD_hhmm" and the rest.
//
// Numbers are taken to 15 significant digits and rounded half away from
// zero at the last digit shown (2.5 -> "3", -2.5 -> "-3", 1.005 -> "1.01"),
// as the suite's formatted amounts always were. A value that rounds to zero
// prints without a sign.
//
// Date codes are case-insensitive: y/yy/yyyy, m/mm (minutes after an hour or
// before seconds), mmm/mmmm, d/dd/ddd/dddd, h/hh (24-hour unless AM/PM is in
// the code), n/nn, s/ss, AM/PM, A/P, w, q, c (general date), and "CC", the
// year of the Republic of China calendar (year - 1911, at least two digits).
// "/" and ":" are written as they are.
#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace qdx {

// Format(value, code): dates by a date code, numbers (and texts that are
// numbers) by a number code, other texts by "@"/"&" codes; a text that is
// neither a number nor a date is returned unchanged by number and date codes.
// An empty code gives the value's ordinary text.
QString Format(const QVariant& value, const QString& code);
QString FormatNumber(double value, const QString& code);
QString FormatDate(const QDateTime& value, const QString& code);
inline QString FormatDate(const QDate& value, const QString& code) { return FormatDate(QDateTime(value, QTime(0, 0)), code); }

// A money amount in the money format `AmtFmt`.
QString FormatAmt(double amount);

// The ordinary text of a value: numbers in the shortest plain decimal form
// (15 significant digits, no grouping, no trailing zeros: 2, 0.5, -50,
// 1234.5), dates as "YYYY/MM/DD" with " hh:mm:ss" when they hold a time, a
// null value as "".
QString plainNumber(double value);
QString ordinaryText(const QVariant& value);

// Rounding rules the layouts name.
double roundHalfAway(double value, int decimals = 0);  // what Format does
double roundHalfEven(double value);                    // conversion to a whole number (2.5 -> 2, 3.5 -> 4)
double wholePart(double value);                        // the next lower whole number (-2.5 -> -3)

// Slip totals: with the money format "#,##0" a total becomes the whole part
// of total + 0.5 when the rounding mode is "2", else the whole part of the
// total; with any other money format it is left as summed.
double roundSlipTotal(double total, const QString& amtFmt, const QString& calAmtMode);

} // namespace qdx
