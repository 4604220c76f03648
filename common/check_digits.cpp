/*
 * Checks and spells numbers: Chinese capital digits, the weighted check of the 8-digit business
 * number, a number's places against a format mask, and a card kind chosen by prefix and length.
 * IdCkNum relies on the local places helper, and both Num2Cstr8 and IdCkNum read the number as
 * text first.
 */
#include "common/check_digits.h"

#include "common/format.h"
#include "core/log.h"
#include "common/strings.h"
#include "core/val.h"

namespace qdx {

QString Num2Cstr8(const QVariant& value) {
    const QString text = ordinaryText(value);
    if (!IsNumeric(text)) return QString();
    // The length limit counts the sign and the point as well. So does the fill, which means "-1.5"
    // gives four 零 followed by 壹伍.
    if (text.size() > 8) {
        ShowError(QStringLiteral("basBase_Num2Cstr8"), RunError{ErrOverflow, describeError(ErrOverflow)});
        return QString();
    }
    static const char16_t capitals[] = u"零壹貳參肆伍陸柒捌玖";
    QString out(8 - text.size(), QChar(u'零'));
    for (QChar c : text)
        if (c >= u'0' && c <= u'9') out.append(QChar(capitals[c.unicode() - u'0']));
    return out;
}

bool CheckBNO(const QString& value) {
    if (value.size() != 8) return false;
    for (QChar c : value)
        if (c < u'0' || c > u'9') return false;
    // Each product is reduced to the sum of its digits: 9 × 2 = 18 adds 1 + 8 = 9.
    static const int weights[] = {1, 2, 1, 2, 1, 2, 4, 1};
    const bool seventhIsSeven = value[6] == u'7';
    int sum = 0;
    for (int i = 0; i < 8; ++i) {
        const int product = (value[i].unicode() - u'0') * weights[i];
        if (i == 6 && seventhIsSeven) continue;  // 7 x 4 = 28 counts as 0 or 1
        sum += product / 10 + product % 10;
    }
    // With a 7 in the seventh place, the number is valid if either sum + 0 or sum + 1 is a
    // multiple of 10.
    return sum % 10 == 0 || (seventhIsSeven && (sum + 1) % 10 == 0);
}

namespace {

// Places before and after the point: the characters before the first "."
// (sign included), and those after it.
void places(const QString& s, int& before, int& after) {
    const qsizetype dot = s.indexOf(u'.');
    // Any sign counts as a place before the point: "-123" gives 4 before and 0 after.
    before = static_cast<int>(dot < 0 ? s.size() : dot);
    after = static_cast<int>(dot < 0 ? 0 : s.size() - dot - 1);
}

} // namespace

int IdCkNum(const QString& rawText, const QString& rawMask, QString& formatted) {
    formatted.clear();
    // Blanks only, as the suite trims: a tab or line break is not part of a number.
    QString text = trimSpaces(rawText);
    const QString mask = trimSpaces(rawMask);
    bool digit = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c >= u'0' && c <= u'9') { digit = true; continue; }
        if (c == u'.') continue;
        if (i == 0 && (c == u'+' || c == u'-')) continue;
        // Anything other than digits, points and a leading sign fails, and `formatted` stays
        // empty.
        return 1;
    }
    if (text.isEmpty() || mask.isEmpty()) return 1;
    // Text made only of a sign or points counts as "0", which gives 1 place before the point.
    if (!digit) text = QStringLiteral("0");
    formatted = FormatNumber(Val(text), mask);
    int textBefore, textAfter, maskBefore, maskAfter;
    places(text, textBefore, textAfter);
    places(mask, maskBefore, maskAfter);
    // Commas take no place. With mask "#,##0.00", there are 4 places before and 2 after, so
    // "123.45" passes and "12345.6" fails.
    maskBefore -= static_cast<int>(mask.count(u','));
    if (textBefore + textAfter == 0 || maskBefore + maskAfter <= 0) return 1;
    if (textBefore > maskBefore || textAfter > maskAfter) return 1;
    return 0;
}

QString getCreditCardType(const QString& no) {
    const qsizetype len = no.size();
    if (len < 13) return QString();
    const QString two = no.left(2);
    const QString four = no.left(4);
    // The tests run in order, so any number of length 13 or 16 that starts with "4" is VISA before
    // the other prefixes are checked.
    if (no.startsWith(u'4') && (len == 13 || len == 16)) return QStringLiteral("VISA");
    const double twoValue = Val(two);
    if (len == 16 && twoValue >= 51 && twoValue <= 55) return QStringLiteral("Master");
    if (len == 15 && (two == u"34" || two == u"37")) return QStringLiteral("AE");
    if (len == 14 && two == u"36") return QStringLiteral("Diners");
    if (len == 15 && (four == u"1800" || four == u"2131")) return QStringLiteral("JCB");
    if (len == 16 && two == u"35") return QStringLiteral("JCB");
    // A "62" number outside lengths 16 to 19 gives "".
    if (two == u"62") return len >= 16 && len <= 19 ? QStringLiteral("銀聯卡") : QString();
    return QString();
}

} // namespace qdx
