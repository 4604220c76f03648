/*
 * Text helpers for SQL quoting, quote-mark removal, splitting, a check sum and stroke counts. The
 * quoting calls share quote(), which doubles apostrophes and then trims blanks. SplitQuoted
 * replaces protected delimiters with spare characters that are absent from the text, splits, and
 * then puts the delimiters back in each field. TextCheckSum and StrokeCount both encode the text
 * with toCp950 and then work on the bytes. A single-byte code is a byte; a lead byte and the byte
 * after it form one code.
 */
#include "common/strings.h"

#include "core/cp950.h"
#include "common/format.h"
#include "core/run_error.h"

#include <cstdint>
#include <limits>

namespace qdx {
namespace {

// Only U+0020 counts as a blank, so tabs stay. On an all-blank text, b and e meet and the result
// is empty.
QString trimBlanks(const QString& s, bool left, bool right) {
    qsizetype b = 0, e = s.size();
    if (left) while (b < e && s[b] == u' ') ++b;
    if (right) while (e > b && s[e - 1] == u' ') --e;
    return s.mid(b, e - b);
}

QString quote(const QString& text, bool trimLeft) {
    QString s = text;
    // Doubling happens before trimming. For example, "  it's " becomes "it''s", which is then
    // wrapped as 'it''s'.
    s.replace(u'\'', QStringLiteral("''"));
    return u'\'' + trimBlanks(s, trimLeft, true) + u'\'';
}

bool isQuoteMark(QChar c) { return c == u'\'' || c == u'"'; }

// The first character code from 1 up that is not in `text`, differs from
// `avoid` (as a one-character text) and is not in `taken`.
QChar freeCharacter(const QString& text, const QString& avoid, const QString& taken, char16_t from = 1) {
    // The search stays below the surrogate block, so every candidate is a whole character. U+E000
    // is the last resort.
    for (char16_t u = from; u < 0xD800; ++u) {
        const QChar c(u);
        // avoid is compared as a whole text, so it rules out a character only when it is exactly
        // one character long.
        if (QString(c) == avoid || text.contains(c) || taken.contains(c)) continue;
        return c;
    }
    return QChar(0xE000);
}

} // namespace

QString trimSpaces(const QString& value) { return trimBlanks(value, true, true); }
QString trimSpacesRight(const QString& value) { return trimBlanks(value, false, true); }

QString QuotStr(const QString& value) { return quote(value, true); }
QString QuotVar(const QVariant& value) { return quote(ordinaryText(value), true); }
QString QuotRTrim(const QVariant& value) { return quote(ordinaryText(value), false); }

QString UnQuote(const QString& value) {
    // A one-character value, even a lone quote mark, comes back as it was.
    if (value.size() < 2) return value;
    if (value == QLatin1String("''")) return QString();
    qsizetype b = 0, e = value.size();
    if (isQuoteMark(value[0])) ++b;
    if (isQuoteMark(value[e - 1])) --e;
    // A value such as "'\"" is trimmed to nothing from both ends, so it is returned unchanged.
    if (e <= b) return value;
    return value.mid(b, e - b);
}

QString RemoveLineBreaks(const QString& value) {
    QString s = value;
    s.remove(u'\r');
    s.remove(u'\n');
    return s;
}

QStringList SplitQuoted(const QString& input, const QString& delimiter, const QString& qualifier, bool merge,
                        const QString& escape, bool dropEscape, bool strip) {
    if (input.isEmpty()) return {};
    if (delimiter.isEmpty()) return {input};
    QString text = input;
    // inside stands in for delimiters found within qualifiers. It occurs nowhere in the text.
    const QChar inside = freeCharacter(text, delimiter, {});
    QChar escaped;
    if (!escape.isEmpty()) {
        // escaped is searched for above inside and must differ from inside and from the
        // delimiter's characters, so the two placeholders never clash. Each delimiter+escape pair
        // is collapsed to escaped before merging and splitting, so neither one touches it.
        escaped = freeCharacter(text, escape, QString(inside) + delimiter, inside.unicode() + 1);
        text.replace(delimiter + escape, QString(escaped));
    }
    // Replacing repeatedly folds any run. For example, ",,,," becomes ",," and then ",". Escaped
    // delimiters were already replaced, so they do not join a run.
    if (merge) {
        const QString twice = delimiter + delimiter;
        while (text.contains(twice)) text.replace(twice, delimiter);
    }
    if (!qualifier.isEmpty()) {
        QString walked;
        walked.reserve(text.size());
        bool within = false;
        // Each qualifier toggles within. An unmatched qualifier keeps every later delimiter inside
        // the same field.
        for (qsizetype i = 0; i < text.size();) {
            if (text.mid(i, qualifier.size()) == qualifier) {
                within = !within;
                walked += qualifier;
                i += qualifier.size();
            } else if (within && text.mid(i, delimiter.size()) == delimiter) {
                walked += inside;
                i += delimiter.size();
            } else {
                walked += text[i++];
            }
        }
        text = walked;
    }
    QStringList fields = text.split(delimiter);
    for (QString& f : fields) {
        // The placeholders turn back into delimiters after the split. For example, with a
        // qualifier of ", the text a,"b,c",d gives a | "b,c" | d, and with strip it gives a | b,c
        // | d.
        f.replace(inside, delimiter);
        if (strip && !qualifier.isEmpty()) f.remove(qualifier);
        if (!escape.isEmpty()) f.replace(escaped, dropEscape ? delimiter : delimiter + escape);
    }
    return fields;
}

qint32 TextCheckSum(const QString& text) {
    const QByteArray b = toCp950(text).raw();
    qint64 sum = 0;
    qint64 position = 0;
    for (qsizetype i = 0; i < b.size();) {
        qint64 code;
        if (isLeadByteAt(b, i)) {
            // A double-byte code is read as signed 16 bits, so a code with its top bit set becomes
            // negative. Squaring still makes its term positive.
            code = static_cast<std::int16_t>((static_cast<unsigned char>(b[i]) << 8) | static_cast<unsigned char>(b[i + 1]));
            i += 2;
        } else {
            code = static_cast<unsigned char>(b[i]);
            ++i;
        }
        ++position;
        // For example, "AB" gives 65²·1 + 66²·2 = 4225 + 8712 = 12937.
        sum += code * code * position;
        // The sum is kept in 64 bits, so the term that carries it past the 32-bit range is caught
        // before anything wraps.
        if (sum > std::numeric_limits<qint32>::max() || sum < std::numeric_limits<qint32>::min())
            throw QdxError(ErrOverflow, describeError(ErrOverflow));
    }
    return static_cast<qint32>(sum);
}

// The compare is done in 64 bits, so a sum outside the 32-bit range never matches. A text that
// overflows throws here; it does not return false.
bool TextCheckSumIs(const QString& text, qint64 sum) { return TextCheckSum(text) == sum; }

namespace {

struct StrokeRange { quint16 from, to; quint8 strokes; };

// Big5 code ranges of the frequent and less frequent characters (ordered by
// stroke count, as the code page is) and a few single codes.
constexpr StrokeRange kStrokeRanges[] = {
    {0xA440, 0xA441, 1}, {0xA442, 0xA453, 2}, {0xA454, 0xA47E, 3}, {0xA4A1, 0xA4FD, 4}, {0xA4FE, 0xA5DF, 5},
    {0xA5E0, 0xA6E9, 6}, {0xA6EA, 0xA8C2, 7}, {0xA8C3, 0xAB44, 8}, {0xAB45, 0xADBB, 9}, {0xADBC, 0xB0AD, 10},
    {0xB0AE, 0xB3C2, 11}, {0xB3C3, 0xB6C2, 12}, {0xB6C3, 0xB9AB, 13}, {0xB9AC, 0xBBF4, 14}, {0xBBF5, 0xBEA6, 15},
    {0xBEA7, 0xC074, 16}, {0xC075, 0xC24E, 17}, {0xC24F, 0xC35E, 18}, {0xC35F, 0xC454, 19}, {0xC455, 0xC4D6, 20},
    {0xC4D7, 0xC56A, 21}, {0xC56B, 0xC5C7, 22}, {0xC5C8, 0xC5F0, 23}, {0xC5F1, 0xC654, 24}, {0xC655, 0xC664, 25},
    {0xC665, 0xC66B, 26}, {0xC66C, 0xC675, 27}, {0xC676, 0xC678, 28}, {0xC679, 0xC67C, 29}, {0xC67D, 0xC67D, 30},
    {0xC67E, 0xC67E, 32},
    {0xC940, 0xC944, 2}, {0xC945, 0xC94C, 3}, {0xC94D, 0xC962, 4}, {0xC963, 0xC9AA, 5}, {0xC9AB, 0xCA59, 6},
    {0xCA5A, 0xCBB0, 7}, {0xCBB1, 0xCDDC, 8}, {0xCDDD, 0xD0C7, 9}, {0xD0C8, 0xD44A, 10}, {0xD44B, 0xD850, 11},
    {0xD851, 0xDCB0, 12}, {0xDCB1, 0xE0EF, 13}, {0xE0F0, 0xE4E5, 14}, {0xE4E6, 0xE8F3, 15}, {0xE8F4, 0xECB8, 16},
    {0xECB9, 0xEFB6, 17}, {0xEFB7, 0xF1EA, 18}, {0xF1EB, 0xF3FC, 19}, {0xF3FD, 0xF5BF, 20}, {0xF5C0, 0xF6D5, 21},
    {0xF6D6, 0xF7CF, 22}, {0xF7D0, 0xF8A4, 23}, {0xF8A5, 0xF8ED, 24}, {0xF8EE, 0xF96A, 25}, {0xF96B, 0xF9A1, 26},
    {0xF9A2, 0xF9B9, 27}, {0xF9BA, 0xF9C5, 28}, {0xF9C6, 0xF9C6, 33}, {0xF9C7, 0xF9CB, 29}, {0xF9CC, 0xF9CF, 30},
    {0xF9D0, 0xF9D0, 31}, {0xF9D1, 0xF9D1, 32}, {0xF9D2, 0xF9D2, 33}, {0xF9D3, 0xF9D3, 35}, {0xF9D4, 0xF9D4, 36},
    {0xF9D5, 0xF9D5, 48},
    {0xA259, 0xA259, 9}, {0xA25A, 0xA25A, 10}, {0xA25B, 0xA25C, 11}, {0xA25D, 0xA25D, 13}, {0xA25E, 0xA25E, 16},
    {0xA25F, 0xA25F, 13}, {0xA260, 0xA260, 8}, {0xA261, 0xA261, 15}, {0xC6A1, 0xC6A1, 13}, {0xF9D6, 0xF9D6, 13},
    {0xF9D7, 0xF9D7, 16}, {0xF9D8, 0xF9D8, 13}, {0xF9D9, 0xF9D9, 16}, {0xF9DA, 0xF9DA, 9}, {0xF9DB, 0xF9DB, 12},
    {0xF9DC, 0xF9DC, 14},
};

} // namespace

int StrokeCount(const QString& text) {
    if (text.isEmpty()) return 0;
    // Only the first character matters; a surrogate pair is one character.
    const qsizetype len = text[0].isHighSurrogate() && text.size() > 1 ? 2 : 1;
    const QByteArray b = toCp950(text.left(len)).raw();
    // Anything that does not encode as exactly two bytes counts as 0.
    if (b.size() != 2) return 0;
    const quint16 code = static_cast<quint16>((static_cast<unsigned char>(b[0]) << 8) | static_cast<unsigned char>(b[1]));
    // The first range that holds the code gives the count. For example, 0xA442 falls in the second
    // range and gives 2.
    for (const StrokeRange& r : kStrokeRanges)
        if (code >= r.from && code <= r.to) return r.strokes;
    return 0;
}

} // namespace qdx
