#include "common/format.h"
#include "common/format_settings.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace qdx;

namespace { QString u(const char* s) { return QString::fromUtf8(s); } }

// The rounding rule of every formatted amount: half away from zero at the
// last digit shown, on the value taken to 15 significant digits (so 1.005 is
// 1.005, not 1.00499999...). Conversions to a whole number (roundHalfEven)
// send halves to the even neighbour, and slip totals use their own rule
// (roundSlipTotal).
TEST(Format, MoneyRoundsHalfAwayFromZero) {
    struct Row { int line; double value; const char* code; const char* out; } rows[] = {
        {__LINE__, 0.5, "#,##0", "1"},
        {__LINE__, 1.5, "#,##0", "2"},
        {__LINE__, 2.5, "#,##0", "3"},      // not 2: no banker's rounding
        {__LINE__, -2.5, "#,##0", "-3"},
        {__LINE__, 123.5, "#,##0", "124"},
        {__LINE__, 1234.5, "#,##0", "1,235"},
        {__LINE__, -1234.5, "#,##0", "-1,235"},
        {__LINE__, 1234567.4, "#,##0", "1,234,567"},
        {__LINE__, 999.5, "#,##0", "1,000"},
        {__LINE__, 0, "#,##0", "0"},
        {__LINE__, -0.4, "#,##0", "0"},     // rounds to zero: no sign
        {__LINE__, 1.005, "0.00", "1.01"},
        {__LINE__, 2.675, "0.00", "2.68"},
        {__LINE__, -2.675, "0.00", "-2.68"},
        {__LINE__, 0.125, "#,##0.00", "0.13"},
        {__LINE__, 1e15, "#,##0", "1,000,000,000,000,000"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.line);
        EXPECT_EQ(FormatNumber(r.value, u(r.code)), u(r.out));
    }
    EXPECT_EQ(roundHalfAway(2.5), 3);
    EXPECT_EQ(roundHalfAway(-2.5), -3);
    EXPECT_EQ(roundHalfAway(1.005, 2), 1.01);
    EXPECT_EQ(roundHalfEven(2.5), 2);
    EXPECT_EQ(roundHalfEven(3.5), 4);
    EXPECT_EQ(wholePart(-2.5), -3);
}

TEST(Format, NumberCodesOfTheLayouts) {
    struct Row { int line; double value; const char* code; const char* out; } rows[] = {
        {__LINE__, 12, "0000", "0012"},
        {__LINE__, 12345, "0000", "12345"},     // more digits than places: all kept
        {__LINE__, 12.5, "0000", "0013"},
        {__LINE__, 7, "00", "07"},
        {__LINE__, 5, "-000", "-005"},          // the "-" is text
        {__LINE__, 42, "0000000", "0000042"},
        {__LINE__, 3, "##", "3"},
        {__LINE__, 0, "##", ""},
        {__LINE__, 1234.5, "0.00", "1234.50"},
        {__LINE__, 1234.5, "#,##0.00", "1,234.50"},
        {__LINE__, 0.5, "#.##", ".5"},
        {__LINE__, 5, "#.##", "5."},
        {__LINE__, 5, "#,##0.0#", "5.0"},
        {__LINE__, 5.25, "#,##0.0#", "5.25"},
        {__LINE__, 0.256, "0%", "26%"},
        {__LINE__, 1234567, "#,##0,", "1,235"},  // a trailing comma scales by 1000
        {__LINE__, 123456, "000-000", "123-456"},
        {__LINE__, 1234, "\"NT$\"#,##0", "NT$1,234"},
        {__LINE__, 1234, "#,##0元", "1,234元"},
        {__LINE__, -5, "#,##0;(#,##0)", "(5)"},
        {__LINE__, 0, "#,##0;(#,##0);\"零\"", "零"},
        {__LINE__, -5, "#,##0;;\"零\"", "-5"},   // an empty negative section uses the first
        {__LINE__, 1234.5, "", "1234.5"},
        {__LINE__, 1234.5, "Standard", "1,234.50"},
        {__LINE__, 0.5, "Percent", "50.00%"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.line);
        EXPECT_EQ(FormatNumber(r.value, u(r.code)), u(r.out));
    }
}

TEST(Format, PlainNumbersAndTexts) {
    struct Row { double value; const char* out; } rows[] = {
        {2, "2"}, {0.5, "0.5"}, {-50, "-50"}, {1234.5, "1234.5"}, {0.1 + 0.2, "0.3"}, {0, "0"},
        {1e15, "1E+15"}, {0.00001, "1E-05"}, {0.0001, "0.0001"}, {-1.25, "-1.25"},
    };
    for (const Row& r : rows) EXPECT_EQ(plainNumber(r.value), u(r.out)) << r.out;

    // Texts: a number text is a number; other texts stay as they are.
    EXPECT_EQ(Format(u("1234.5"), u("#,##0")), u("1,235"));
    EXPECT_EQ(Format(u(" -7 "), u("000")), u("-007"));
    EXPECT_EQ(Format(u("abc"), u("0000")), u("abc"));
    EXPECT_EQ(Format(QString(), u("#,##0")), QString());
    EXPECT_EQ(Format(QVariant(), u("#,##0")), QString());
    // "@" right-aligns in its places; a longer text prints whole.
    EXPECT_EQ(Format(u("1,234"), u("@@@@@@@@")), u("   1,234"));
    EXPECT_EQ(Format(u("123,456,789"), u("@@@@@@@@")), u("123,456,789"));
    EXPECT_EQ(Format(Format(-35, u("#,##0")), u("@@@@@@@@")), u("     -35"));
    EXPECT_EQ(Format(u("ab"), u("!@@@@")), u("ab  "));
    EXPECT_EQ(Format(u("ab"), u("&&&&")), u("ab"));
    EXPECT_EQ(Format(u("ab"), u(">@@@")), u(" AB"));
}

TEST(Format, DateCodesOfTheLayouts) {
    const QDateTime t(QDate(2023, 6, 13), QTime(14, 5, 9));
    struct Row { int line; const char* code; const char* out; } rows[] = {
        {__LINE__, "YYYY/MM/DD", "2023/06/13"},
        {__LINE__, "yyyy/mm/dd", "2023/06/13"},
        {__LINE__, "CC/MM/DD", "112/06/13"},
        {__LINE__, "YYMMDD", "230613"},
        {__LINE__, "YYYYMMDD", "20230613"},
        {__LINE__, "YYYY/MM", "2023/06"},
        {__LINE__, "hh:mm", "14:05"},          // mm after an hour is minutes
        {__LINE__, "HH:mm", "14:05"},
        {__LINE__, "hhmm", "1405"},
        {__LINE__, "hh:mm:ss", "14:05:09"},
        {__LINE__, "mm:ss", "05:09"},          // mm before seconds is minutes
        {__LINE__, "MM/DD hh:mm", "06/13 14:05"},
        {__LINE__, "YYMMDD_hhmm", "230613_1405"},
        {__LINE__, "YYYYMMDD-HHMM", "20230613-1405"},
        {__LINE__, "YYYY-MM-DD_HH:mm:ss", "2023-06-13_14:05:09"},
        {__LINE__, "YYYY/MM/DD  hh:mm:ss", "2023/06/13  14:05:09"},
        {__LINE__, "YY/MM/DD hh:mm", "23/06/13 14:05"},
        {__LINE__, "YYYY-MM-DD HH:MM:SS => ", "2023-06-13 14:05:09 => "},
        {__LINE__, "yyyy/mm/dd HH:mm:ss", "2023/06/13 14:05:09"},
        {__LINE__, "h:nn AM/PM", "2:05 PM"},
        {__LINE__, "hh:nn a/p", "02:05 p"},
        {__LINE__, "ddd d mmm", "Tue 13 Jun"},
        {__LINE__, "w q y", "3 2 164"},
        {__LINE__, "\"日期\" YYYY", "日期 2023"},
        {__LINE__, "", "2023/06/13 14:05:09"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.line);
        EXPECT_EQ(FormatDate(t, u(r.code)), u(r.out));
    }
    // ROC years below 100 keep two digits.
    EXPECT_EQ(FormatDate(QDate(2010, 6, 13), u("CC/MM/DD")), u("99/06/13"));
    EXPECT_EQ(FormatDate(QDate(1915, 1, 2), u("CCMMDD")), u("040102"));
    // Midnight and time-only values in the general form.
    EXPECT_EQ(FormatDate(QDate(2023, 6, 13), QString()), u("2023/06/13"));
    // Date texts are dates for date codes.
    EXPECT_EQ(Format(u("2023/06/13 14:05:09"), u("hh:mm")), u("14:05"));
    EXPECT_EQ(Format(u("14:05:09"), u("hhmm")), u("1405"));
    EXPECT_EQ(Format(u("2023-06-13 14:05:09.123456"), u("hh:mm:ss")), u("14:05:09"));
    EXPECT_EQ(Format(u("2023-06-13T14:05:09"), u("YYMMDD")), u("230613"));
    EXPECT_EQ(Format(u("2023-6-3"), u("YYYY/MM/DD")), u("2023/06/03"));
    EXPECT_EQ(Format(u("2023/02/30"), u("YYYY/MM/DD")), u("2023/02/30"));  // not a date: unchanged
    // Numbers are date serials from the zero day; beyond the years 100 to
    // 9999 they are not dates and keep their plain text.
    EXPECT_EQ(Format(45090.5, u("YYYY/MM/DD hh:mm")), u("2023/06/13 12:00"));
    EXPECT_EQ(Format(-657434.0, u("YYYY/MM/DD")), u("0100/01/01"));
    EXPECT_EQ(Format(1e300, u("YYYY/MM/DD")), u("1E+300"));
    EXPECT_EQ(Format(-657435.0, u("YYYY/MM/DD")), u("-657435"));
    EXPECT_EQ(Format(2958466.0, u("hh:mm")), u("2958466"));
}

TEST(Format, AmtFmtAndSlipTotals) {
    const QString saved = AmtFmt;
    AmtFmt = u("#,##0");
    EXPECT_EQ(FormatAmt(12345), u("12,345"));
    EXPECT_EQ(FormatAmt(-99.5), u("-100"));
    AmtFmt = u("#,##0.00");
    EXPECT_EQ(FormatAmt(123.5), u("123.50"));
    AmtFmt = saved;

    // With "#,##0": mode "2" rounds half up, any other mode cuts down (the
    // next lower whole number for negatives); other formats leave the total.
    EXPECT_EQ(roundSlipTotal(123.5, u("#,##0"), u("2")), 124);
    EXPECT_EQ(roundSlipTotal(123.5, u("#,##0"), u("1")), 123);
    EXPECT_EQ(roundSlipTotal(99.5, u("#,##0"), u("2")), 100);
    EXPECT_EQ(roundSlipTotal(99.5, u("#,##0"), QString()), 99);
    EXPECT_EQ(roundSlipTotal(-2.5, u("#,##0"), u("1")), -3);
    EXPECT_EQ(roundSlipTotal(-2.5, u("#,##0"), u("2")), -2);
    EXPECT_EQ(roundSlipTotal(123.5, u("#,##0.00"), u("2")), 123.5);
}
