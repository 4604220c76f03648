/*
 * Checks the barcode check digits against fixed cases: CheckSum21 on empty input, single digits,
 * longer codes and letters, and digits A and B on worked codes.
 */
#include "common/barcode_digits.h"

#include <gtest/gtest.h>

using namespace qdx;

TEST(BarcodeDigits, CheckSum21DoublesFromTheLeft) {
    const struct {
        const char* code;
        const char* digit;
    } cases[] = {{"", "0"}, {"1", "8"}, {"5", "9"}, {"9", "1"}, {"12", "6"}, {"123", "0"}, {"7992739871", "4"}, {"abc", "0"}};
    // The expected digits fit this rule: double every other digit starting from the leftmost, add
    // the digits of each product, then take ten minus the last digit. For example, "12" gives
    // 2+2=4, so 6, and "123" gives 2+2+6=10, so 0.
    for (const auto& c : cases) EXPECT_EQ(CheckSum21(QString::fromLatin1(c.code)), QString::fromLatin1(c.digit)) << c.code;
}

TEST(BarcodeDigits, DigitsAAndBOfTheWorkedCodes) {
    // CS7, CS4 and CS3 codes of data 4711 and amount 235.
    EXPECT_EQ(checkDigitA(QStringLiteral("204711000235")), QLatin1Char('5'));
    EXPECT_EQ(checkDigitB(QStringLiteral("0000047110100023500")), QLatin1Char('8'));
    // Leading zeros do not change digit B: the padded and unpadded forms both give 8.
    EXPECT_EQ(checkDigitB(QStringLiteral("47110100023500")), QLatin1Char('8'));
    // EAN-13 of a known article number; 10 becomes 0; letters count 0.
    EXPECT_EQ(checkDigitA(QStringLiteral("400638133393")), QLatin1Char('1'));
    EXPECT_EQ(checkDigitA(QStringLiteral("")), QLatin1Char('0'));
    // A letter weighs the same as the digit 0.
    EXPECT_EQ(checkDigitA(QStringLiteral("A1")), checkDigitA(QStringLiteral("01")));
    EXPECT_EQ(checkDigitB(QStringLiteral("19")), QLatin1Char('8'));
}
