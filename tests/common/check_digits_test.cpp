/*
 * Checks the check-digit helpers against tables of inputs. It covers numbers written as eight
 * formal numerals, business numbers, numbers fitted to a display mask, and card types told apart
 * by prefix and length.
 */
#include "common/check_digits.h"

#include <gtest/gtest.h>

using namespace qdx;

namespace { QString u(const char* s) { return QString::fromUtf8(s); } }

TEST(CheckDigits, Num2Cstr8) {
    struct Row { QVariant value; const char* out; } rows[] = {
        {25, "零零零零零零貳伍"},
        {10.5, "零零零零壹零伍"},           // the point adds nothing
        {u("12345678"), "壹貳參肆伍陸柒捌"},
        {u("-5"), "零零零零零零伍"},
        {0, "零零零零零零零零"},
        {u("abc"), ""},
        {QVariant(), ""},
        {u("123456789"), ""},               // more than eight characters: failure, empty
    };
    // The 10.5 row fits this reading: the text is padded to eight characters (000010.5), and then
    // the point is dropped, leaving seven numerals. With -5, the sign is dropped and eight places
    // remain.
    for (const auto& r : rows) EXPECT_EQ(Num2Cstr8(r.value), u(r.out)) << r.value.toString().toStdString();
}

TEST(CheckDigits, BusinessNumber) {
    struct Row { const char* no; bool valid; } rows[] = {
        {"22099131", true},
        {"10458575", true},   // seventh digit 7: the sum without it ends in 0
        {"10458574", true},   // ... or in 9
        {"10458573", false},
        {"04595257", true},
        {"04595258", false},
        {"1234567", false}, {"123456789", false}, {"1234567a", false}, {"", false}, {"1045 575", false},
    };
    // Only exactly eight digits can be valid. A short, long, lettered or blank-holding number is
    // refused.
    for (const Row& r : rows) EXPECT_EQ(CheckBNO(u(r.no)), r.valid) << r.no;
}

TEST(CheckDigits, NumberAgainstMask) {
    // line holds __LINE__, so SCOPED_TRACE names the failing row. result 0 means the number fits
    // the mask and 1 means it does not. The mask has six places before the point, so -12345 fits
    // with its sign and 1234567 does not.
    struct Row { int line; const char* text; const char* mask; int result; const char* formatted; } rows[] = {
        {__LINE__, "12345", "###,##0.00", 0, "12,345.00"},
        {__LINE__, "-12345", "###,##0.00", 0, "-12,345.00"},   // the sign takes a place
        {__LINE__, "123456", "###,##0.00", 0, "123,456.00"},
        {__LINE__, "1234567", "###,##0.00", 1, "1,234,567.00"},
        {__LINE__, "12.345", "###,##0.00", 1, "12.35"},       // three places after the point
        {__LINE__, "2.3", "0.00", 0, "2.30"},
        {__LINE__, "12.3", "0.00", 1, "12.30"},              // the mask has one place before the point
        {__LINE__, "123", "00", 1, "123"},
        {__LINE__, "", "0.00", 1, ""},
        {__LINE__, "12", "", 1, ""},
        {__LINE__, "1-2", "0000", 1, ""},
        {__LINE__, "12a", "0000", 1, ""},
        {__LINE__, "-", "0.00", 0, "0.00"},                   // no digit: taken as 0
        {__LINE__, " 7 ", "00", 0, "07"},
        {__LINE__, "7\t", "00", 1, ""},                     // only blanks are trimmed
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.line);
        // formatted starts as "old", so each row shows it is always overwritten. Unreadable input
        // leaves it empty. When the result is 1 because of too many places, it still holds the
        // formatted value (12.345 rounds to 12.35).
        QString formatted = u("old");
        EXPECT_EQ(IdCkNum(u(r.text), u(r.mask), formatted), r.result);
        EXPECT_EQ(formatted, u(r.formatted));
    }
}

TEST(CheckDigits, CardTypeByPrefixAndLength) {
    // A type needs both the prefix and the length. VISA takes a leading 4 with 13 or 16 digits,
    // and AE takes 34 or 37 with 15 digits. A leading 62 is accepted with 16 or 19 digits and
    // refused with 15 or 20. Anything unmatched gives an empty string.
    struct Row { const char* no; const char* type; } rows[] = {
        {"4111111111111", "VISA"}, {"4111111111111111", "VISA"}, {"411111111111111", ""},
        {"5105105105105100", "Master"}, {"5505105105105100", "Master"}, {"5605105105105100", ""},
        {"5105105105105", ""},
        {"341111111111111", "AE"}, {"371111111111111", "AE"}, {"3411111111111111", ""},
        {"36111111111111", "Diners"},
        {"180011111111111", "JCB"}, {"213111111111111", "JCB"}, {"3511111111111111", "JCB"},
        {"6211111111111111", "銀聯卡"}, {"6211111111111111111", "銀聯卡"}, {"621111111111111", ""},
        {"62111111111111111111", ""},
        {"", ""}, {"411111111111", ""},
    };
    for (const auto& r : rows) EXPECT_EQ(getCreditCardType(u(r.no)), u(r.type)) << r.no;
}
