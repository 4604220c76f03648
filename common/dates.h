// Dates of the suite: SQL date literals for the dialect in `DateQuote`,
// display and entry under the `Calendar` setting (Gregorian or the Republic
// of China calendar, whose year is the Gregorian year minus 1911), ROC date
// texts and the Chinese weekday.
#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

namespace qdx {

// The date literal of `DateQuote` (dialect.h), or "NULL" when the value is
// not a date; provider "MSDAORA" forces the TO_DATE form. The three-argument
// form takes the delimiter as an argument instead.
QString QuotDate(const QVariant& value, const QString& provider = QString());
QString QuotDate(const QVariant& value, const QString& provider, const QString& dateQuote);

// Display text of the date part of a value by a format code (default
// `Calendar`): "CCMMDD", "YYYY/MM", "YYMMDD", "CC/MM/DD", "YYYY/MM/DD",
// "YY/MM/DD" (with `DateSep`), any other code through Format. Empty when not
// a date.
QString DBDateDisp(const QVariant& value, const QString& code = QString());
// A date text as entered under `Calendar`, made into the text the database
// takes ("YYYY/MM/DD"), or "" when it is not a valid date.
QString DBDateSave(const QString& text);
// "YYMMDD" or "YYYYMMDD" digits with `DateSep` put in; a text already holding
// `DateSep` unchanged; any other length "".
QString dateAddSep(const QString& digits);

// "YYY/MM/DD" or "YY/MM/DD" (ROC) to "YYYY/MM/DD"; "" when not a valid date.
QString ROCDateToAD(const QString& rocDate);
// ROC year ("00" pattern) and "MMDD": 13 June 2023 gives "1120613".
QString ROCDate6();
QString ROCDate6(const QVariant& value);
QString ROCSDate();
QString ROCSDate(const QVariant& value);
// ROC year, "/", "MM/DD": "112/06/13".
QString ROCDate8();
QString ROCDate8(const QVariant& value);
// ROC year, "年", "MM月DD日"; a null value gives "  年  月  日".
QString ROCDate12();
QString ROCDate12(const QVariant& value);
// "一" (Monday) to "六" and "日" (Sunday); "" when not a date.
QString CWeekDay(const QVariant& value);

} // namespace qdx
