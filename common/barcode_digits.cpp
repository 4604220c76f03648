/*
 * Three check-digit rules over a string of digits, each one left-to-right pass that weights each
 * digit value by the parity of its index and folds the sum to one digit character.
 */
#include "common/barcode_digits.h"

#include <cstdlib>

namespace qdx {
namespace {

int digitValue(QChar c) { return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ? c.unicode() - '0' : 0; }

QChar digitChar(int d) { return QChar(u'0' + d); }

} // namespace

QChar checkDigitA(const QString& code) {
    int sum = 0;
    // Index 0 is the first position, so even indexes weigh 1 and odd indexes 3; "4006" gives
    // 4+0+0+18 = 22, and (10 - 2) % 10 = 8.
    for (qsizetype i = 0; i < code.size(); ++i) sum += digitValue(code.at(i)) * (i % 2 == 0 ? 1 : 3);
    return digitChar((10 - sum % 10) % 10);
}

QChar checkDigitB(const QString& code) {
    int odd = 0, even = 0;
    for (qsizetype i = 0; i < code.size(); ++i) (i % 2 == 0 ? odd : even) += digitValue(code.at(i));
    // std::abs keeps the result in 0..9 when the even sum is larger; "12" gives |1 - 2| = 1.
    return digitChar(std::abs(odd - even) % 10);
}

QString CheckSum21(const QString& code) {
    int sum = 0;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const int d = digitValue(code.at(i));
        if (i % 2 == 0) {
            const int twice = d * 2;
            // The two digits of the double are added, so 7 becomes 14 and then 1 + 4 = 5; a double
            // never exceeds 18, so this is the same as subtracting 9 from doubles above 9.
            sum += twice / 10 + twice % 10;
        } else {
            sum += d;
        }
    }
    return QString(digitChar((10 - sum % 10) % 10));
}

} // namespace qdx
