// Check digits of the amount and collection barcodes: small pure functions
// shared by the printed checks and the payment barcode screen. Every
// character counts with its digit value; anything that is not a digit
// counts 0. Positions are counted from 1 at the left.
#pragma once

#include <QString>

namespace qdx {

// EAN-13 rule: odd positions weigh 1, even positions 3; 10 minus the sum
// modulo 10, and 0 for 10.
QChar checkDigitA(const QString& code);
// The absolute difference of the digit sums of the odd and the even
// positions, modulo 10.
QChar checkDigitB(const QString& code);
// CheckSum21: characters at odd positions doubled (the two digits of the
// double added), even positions as they are; 10 minus the sum modulo 10,
// and 0 for 10. The doubling starts at the left end whatever the length.
QString CheckSum21(const QString& code);

} // namespace qdx
