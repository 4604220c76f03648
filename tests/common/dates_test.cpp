/*
 * Checks the date routines against process-wide settings. Each test puts a calendar code, date
 * separator and date quote in place through the Settings guard, which writes the old values back
 * when it goes out of scope. Rows carry __LINE__ so SCOPED_TRACE names the failing row. The ROC
 * years expected are the AD year minus 1911, so 2023 is 112 and 2010 is 99. QDX_NOW fixes today
 * for the routines that default to it.
 */
#include "common/dates.h"
#include "common/dialect.h"
#include "common/format_settings.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace qdx;

namespace {
QString u(const char* s) { return QString::fromUtf8(s); }

// Sets the process-wide display and dialect values for one test.
struct Settings {
    // The member initializers copy the current Calendar, DateSep and DateQuote before the body
    // overwrites them, and the destructor writes those copies back.
    Settings(const char* calendar, const char* sep, const char* quote)
        : cal(Calendar), ds(DateSep), dq(DateQuote) {
        Calendar = u(calendar);
        DateSep = u(sep);
        DateQuote = u(quote);
    }
    ~Settings() { Calendar = cal; DateSep = ds; DateQuote = dq; }
    QString cal, ds, dq;
};
}

// Each row runs QuotDate twice: once with the quote read from DateQuote and once with the quote
// passed in, and both must give the same text. Free text, a null QVariant and the number 45000
// give NULL, and the MSDAORA provider gives the TO_DATE form whatever the quote.
TEST(Dates, QuotDatePerDialect) {
    const QDateTime midnight(QDate(2023, 6, 13), QTime(0, 0));
    const QDateTime afternoon(QDate(2023, 6, 13), QTime(14, 5, 9));
    struct Row { int line; const char* quote; QVariant value; const char* provider; const char* out; } rows[] = {
        {__LINE__, "'", midnight, "", "'2023-06-13'"},
        {__LINE__, "'", afternoon, "", "'2023-06-13 14:05:09'"},
        {__LINE__, "'", u("2023/06/13 14:05:09"), "", "'2023-06-13 14:05:09'"},
        {__LINE__, "'", u("not a date"), "", "NULL"},
        {__LINE__, "'", QVariant(), "", "NULL"},
        {__LINE__, "'", QVariant(45000), "", "NULL"},
        {__LINE__, "#", midnight, "", "#2023/06/13 00:00:00#"},
        {__LINE__, "TO_DATE", afternoon, "", "TO_DATE('2023/06/13 14:05:09','YYYY/MM/DD HH24:MI:SS')"},
        {__LINE__, "'", afternoon, "MSDAORA", "TO_DATE('2023/06/13 14:05:09','YYYY/MM/DD HH24:MI:SS')"},
        {__LINE__, "#", midnight, "MSDAORA", "TO_DATE('2023/06/13 00:00:00','YYYY/MM/DD HH24:MI:SS')"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.line);
        // Made inside the loop so the settings go back at the end of each row.
        Settings s("YYYY/MM/DD", "/", r.quote);
        EXPECT_EQ(QuotDate(r.value, u(r.provider)), u(r.out));
        EXPECT_EQ(QuotDate(r.value, u(r.provider), u(r.quote)), u(r.out));
    }
}

// The code passed in overrides the calendar. By these rows, the separator replaces "/" in the
// three-part codes ("YYYY/MM/DD" with "." gives "2023.06.13"), while "YYYY/MM" and "MM/DD" keep
// their slash.
TEST(Dates, DisplayByFormatCode) {
    const QDate d(2023, 6, 13);
    struct Row { const char* code; const char* sep; const char* out; } rows[] = {
        {"CCMMDD", "/", "1120613"}, {"YYYY/MM", "-", "2023/06"}, {"YYMMDD", "/", "230613"},
        {"CC/MM/DD", "/", "112/06/13"}, {"CC/MM/DD", "-", "112-06-13"}, {"YYYY/MM/DD", ".", "2023.06.13"},
        {"YY/MM/DD", "/", "23/06/13"}, {"MM/DD", "-", "06/13"}, {"YYYY年MM月", "/", "2023年06月"},
    };
    for (const Row& r : rows) {
        Settings s("YYYY/MM/DD", r.sep, "'");
        EXPECT_EQ(DBDateDisp(d, u(r.code)), u(r.out)) << r.code;
    }
    // Without a code the Calendar value is used, and a date text is parsed first; text that is no
    // date gives an empty string.
    Settings s("CC/MM/DD", "/", "'");
    EXPECT_EQ(DBDateDisp(QDateTime(d, QTime(14, 5))), u("112/06/13"));  // the time is dropped
    EXPECT_EQ(DBDateDisp(u("2010/06/13")), u("99/06/13"));
    EXPECT_EQ(DBDateDisp(u("xyz")), QString());
}

// DBDateSave turns text typed under the calendar into the stored AD form. It gives an empty string
// when the text has the wrong length or is no real date, such as 30 February or month 13. A YY
// year of 23 is stored as 2023, and the dashed calendar keeps its dashes.
TEST(Dates, SaveEnteredDatesUnderTheCalendar) {
    struct Row { int line; const char* calendar; const char* text; const char* out; } rows[] = {
        {__LINE__, "CC/MM/DD", "99/06/13", "2010/06/13"},
        {__LINE__, "CC/MM/DD", "112/06/13", ""},      // nine characters
        {__LINE__, "CC/MM/DD", "99/02/30", ""},
        {__LINE__, "CC/MM/DD", "ab/06/13", ""},
        {__LINE__, "YYYY/MM/DD", "2023/06/13", "2023/06/13"},
        {__LINE__, "YYYY-MM-DD", "2023-06-13", "2023-06-13"},
        {__LINE__, "YYYY/MM/DD", "2023/6/13", ""},     // not ten characters
        {__LINE__, "YYYY/MM/DD", "2023/02/29", ""},
        {__LINE__, "YY/MM/DD", "23/06/13", "2023/06/13"},
        {__LINE__, "YY/MM/DD", "23/13/01", ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.line);
        Settings s(r.calendar, "/", "'");
        EXPECT_EQ(DBDateSave(u(r.text)), u(r.out));
    }
}

// dateAddSep puts the separator into six- or eight-digit texts, rejects seven digits and leaves
// text that already has separators alone. ROCDateToAD rejects 112/02/29 because AD 2023 has no 29
// February, while 113/02/29 becomes 2024, a leap year.
TEST(Dates, SeparatorsAndRocDatesBothWays) {
    Settings s("YYYY/MM/DD", "/", "'");
    EXPECT_EQ(dateAddSep(u("20230613")), u("2023/06/13"));
    EXPECT_EQ(dateAddSep(u("230613")), u("23/06/13"));
    EXPECT_EQ(dateAddSep(u("2023061")), QString());
    EXPECT_EQ(dateAddSep(u("2023/06/13")), u("2023/06/13"));

    struct Row { const char* roc; const char* ad; } rows[] = {
        {"112/06/13", "2023/06/13"}, {"99/06/13", "2010/06/13"}, {"01/01/01", "1912/01/01"},
        {"112/02/29", ""}, {"113/02/29", "2024/02/29"}, {"1120613", ""}, {"112/6/130", ""}, {"", ""},
    };
    for (const Row& r : rows) EXPECT_EQ(ROCDateToAD(u(r.roc)), u(r.ad)) << r.roc;

    const QDate d(2023, 6, 13);
    EXPECT_EQ(ROCDate6(d), u("1120613"));
    EXPECT_EQ(ROCSDate(d), u("1120613"));
    EXPECT_EQ(ROCDate8(d), u("112/06/13"));
    EXPECT_EQ(ROCDate12(d), u("112年06月13日"));
    // A null value keeps the layout, with blanks where the numbers go.
    EXPECT_EQ(ROCDate12(QVariant()), u("  年  月  日"));
    EXPECT_EQ(ROCDate8(QDate(2010, 1, 2)), u("99/01/02"));
    // Round trip for a run of days.
    for (QDate day(2010, 12, 25); day < QDate(2011, 1, 10); day = day.addDays(1))
        EXPECT_EQ(ROCDateToAD(ROCDate8(day)), day.toString(u("yyyy/MM/dd")));
}

TEST(Dates, RocRoutinesDefaultToTodayAndWeekdays) {
    // Fixes today for the calls without a date; it is unset before the weekday checks so no later
    // test sees it.
    qputenv("QDX_NOW", "2023-06-13 10:00:00");
    EXPECT_EQ(ROCDate6(), u("1120613"));
    EXPECT_EQ(ROCDate8(), u("112/06/13"));
    EXPECT_EQ(ROCDate12(), u("112年06月13日"));
    qunsetenv("QDX_NOW");

    const char* names[] = {"一", "二", "三", "四", "五", "六", "日"};
    // 2023-06-12 is a Monday, so the seven names run from Monday to Sunday.
    for (int i = 0; i < 7; ++i) EXPECT_EQ(CWeekDay(QDate(2023, 6, 12).addDays(i)), u(names[i]));
    EXPECT_EQ(CWeekDay(u("2023/06/13")), u("二"));
    EXPECT_EQ(CWeekDay(u("x")), QString());
}
