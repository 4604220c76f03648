/*
 * Reads numbers out of text: Val keeps the leading number after dropping every blank, tab, CR and
 * LF; IsNumeric asks whether the whole trimmed text reads as a finite double; the truncation
 * helpers drop the fraction and hold out-of-range values at the ends of the type.
 */
#include "core/val.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qdx {

double Val(const QString& text) {
    // Blanks and tabs are skipped anywhere before and inside the number.
    QString s;
    // Whitespace is removed before parsing, so "1 2.5" reads as 12.5.
    for (QChar c : text)
        if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r') s.append(c);
    qsizetype i = 0;
    QString num;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) num.append(s[i++]);
    bool digits = false, dot = false;
    while (i < s.size()) {
        const QChar c = s[i];
        // Only ASCII digits count; any other digit ends the number.
        if (c.isDigit() && c.unicode() < 128) { num.append(c); digits = true; }
        else if (c == u'.' && !dot) { num.append(c); dot = true; }
        else break;
        ++i;
    }
    // An exponent is kept only when it has digits: "12.5e" and "12.5e+" both give 12.5.
    if (digits && i < s.size() && (s[i] == u'e' || s[i] == u'E')) {
        QString exp = QStringLiteral("e");
        qsizetype j = i + 1;
        if (j < s.size() && (s[j] == u'-' || s[j] == u'+')) exp.append(s[j++]);
        bool expDigits = false;
        while (j < s.size() && s[j].isDigit() && s[j].unicode() < 128) { exp.append(s[j++]); expDigits = true; }
        if (expDigits) num.append(exp);
    }
    // A lone sign or dot, such as "-" or ".", has no digits and gives 0.
    if (!digits) return 0.0;
    bool ok = false;
    const double v = num.toDouble(&ok);
    return ok ? v : 0.0;
}

bool IsNumeric(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return false;
    bool ok = false;
    const double v = t.toDouble(&ok);
    // "inf" and "nan" read as doubles but are no numbers to the suite.
    return ok && std::isfinite(v);
}

qint64 truncToInt64(double v) {
    if (std::isnan(v)) return 0;
    // 2^63 is the first double above the qint64 range, since 2^63-1 has no exact double; -2^63
    // itself is the minimum, so the lower test returns the same value a cast would.
    constexpr double kTop = 9223372036854775808.0;   // 2^63, just outside
    if (v >= kTop) return std::numeric_limits<qint64>::max();
    if (v <= -kTop) return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(v);
}

int truncToInt(double v) {
    // The 64-bit result is clamped again: 3e9 truncates to 3000000000 and is held at 2147483647.
    return static_cast<int>(std::clamp<qint64>(truncToInt64(v), std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace qdx
