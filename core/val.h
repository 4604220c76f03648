// Reading numbers out of texts the way the suite always has: the leading
// number of a text ("12abc" is 12, "abc" is 0, " -3.5" is -3.5).
#pragma once

#include <QString>

namespace qdx {

double Val(const QString& text);
// True when the whole trimmed text is a number (an optional sign, digits, one
// decimal point, an optional exponent); "", "inf" and "nan" are not numbers.
bool IsNumeric(const QString& text);

// A number made whole for a counter, size or port: the fraction is dropped
// toward zero and a value beyond the type's range is held at its nearest end
// (a plain cast of such a value is undefined and gives garbage, often the
// opposite sign).
qint64 truncToInt64(double v);
int truncToInt(double v);

} // namespace qdx
