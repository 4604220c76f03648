// Reading numbers out of texts the way the suite always has: the leading
// number of a text ("12abc" is 12, "abc" is 0, " -3.5" is -3.5).
#pragma once

#include <QString>

namespace qdx {

double Val(const QString& text);
// True when the whole trimmed text is a number (an optional sign, digits, one
// decimal point, an optional exponent); "", "inf" and "nan" are not numbers.
bool IsNumeric(const QString& text);

} // namespace qdx
