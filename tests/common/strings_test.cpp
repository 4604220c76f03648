/*
 * Tests the shared string helpers. These build quoted SQL literals, strip quote marks and line
 * breaks, and split text on a delimiter while honouring qualifiers and escapes. They also compute
 * a position-weighted checksum that throws QdxError on overflow, and look up stroke counts for
 * Big5 codes decoded through cp950.
 */
#include "core/cp950.h"
#include "core/run_error.h"
#include "common/strings.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace qdx;

namespace { QString u(const char* s) { return QString::fromUtf8(s); } }

// QuotStr trims blanks from both ends, doubles each inner quote and wraps the result in single
// quotes. A null string gives ''. QuotVar does the same for variants, writing a date as
// yyyy/MM/dd. QuotRTrim trims only the right side.
TEST(SqlLiterals, QuoteDoublingAndTrimming) {
    EXPECT_EQ(QuotStr(u(" a'b ")), u("'a''b'"));
    EXPECT_EQ(QuotStr(u("O'Neil")), u("'O''Neil'"));
    EXPECT_EQ(QuotStr(QString()), u("''"));
    EXPECT_EQ(QuotVar(QVariant()), u("''"));
    EXPECT_EQ(QuotVar(12.5), u("'12.5'"));
    EXPECT_EQ(QuotVar(QDate(2023, 6, 13)), u("'2023/06/13'"));
    EXPECT_EQ(QuotRTrim(u("  x  ")), u("'  x'"));
    // Only blanks are trimmed: a tab is part of the value.
    EXPECT_EQ(QuotStr(u("\tx ")), u("'\tx'"));
    // The leading quote is doubled, so the whole input stays one literal.
    EXPECT_EQ(QuotStr(u("'; DROP TABLE x; --")), u("'''; DROP TABLE x; --'"));
}

// One quote mark, of either kind, is removed from each end, and the two ends need not match
// ("'a\"" gives "a").
TEST(Strings, UnQuoteAndLineBreaks) {
    struct Row { const char* in; const char* out; } rows[] = {
        {"\"abc\"", "abc"}, {"'abc", "abc"}, {"abc'", "abc"}, {"'", "'"}, {"''", ""},
        {"\"\"", "\"\""},  // nothing would be left: unchanged
        {"'a\"", "a"}, {"ab", "ab"}, {"", ""},
    };
    for (const Row& r : rows) EXPECT_EQ(UnQuote(u(r.in)), u(r.out)) << r.in;
    // CR, LF and CRLF are each removed outright, with no space put in their place.
    EXPECT_EQ(RemoveLineBreaks(u("a\r\nb\nc\rd")), u("abcd"));
}

// The arguments after the text are delimiter, qualifier, merge, escape, drop-escape and strip. An
// empty delimiter gives the whole text as one piece, and empty text gives an empty list. Strip
// removes the qualifiers from each piece. Merge folds runs of delimiters, so no empty pieces come
// back.
TEST(Strings, SplitQuoted) {
    struct Row {
        int line; const char* text; const char* delim; const char* qual; bool merge; const char* esc; bool dropEsc; bool strip;
        QStringList expected;
    } rows[] = {
        {__LINE__, "a,b,c", ",", "", false, "", false, false, {"a", "b", "c"}},
        {__LINE__, "", ",", "", false, "", false, false, {}},
        {__LINE__, "a,b", "", "", false, "", false, false, {"a,b"}},
        {__LINE__, "a,\"b,c\",d", ",", "\"", false, "", false, false, {"a", "\"b,c\"", "d"}},
        {__LINE__, "a,\"b,c\",d", ",", "\"", false, "", false, true, {"a", "b,c", "d"}},
        {__LINE__, "a,,b,,,c", ",", "", true, "", false, false, {"a", "b", "c"}},
        {__LINE__, "a,,b", ",", "", false, "", false, false, {"a", "", "b"}},
        // delimiter + escape does not split; given back with or without the escape
        {__LINE__, "a,\\b,c", ",", "", false, "\\", true, false, {"a,b", "c"}},
        {__LINE__, "a,\\b,c", ",", "", false, "\\", false, false, {"a,\\b", "c"}},
        // qualifier with a multi-character delimiter
        {__LINE__, "x||'y||z'||w", "||", "'", false, "", false, true, {"x", "y||z", "w"}},
        // Big5 text that holds "|"-like trail bytes is text here, so it is safe
        {__LINE__, "許功|蓋", "|", "", false, "", false, false, {"許功", "蓋"}},
    };
    for (const Row& r : rows) {
        // __LINE__ in each row makes a failure report which table row broke.
        SCOPED_TRACE(r.line);
        EXPECT_EQ(SplitQuoted(u(r.text), u(r.delim), u(r.qual), r.merge, u(r.esc), r.dropEsc, r.strip), r.expected);
    }
}

// Each character's 16-bit Big5 code is squared and multiplied by its one-based position, and the
// results are summed.
TEST(Strings, TextCheckSumAndOverflow) {
    EXPECT_EQ(TextCheckSum(QString()), 0);
    // 'A' = 65, 'B' = 66: 65*65*1 + 66*66*2
    EXPECT_EQ(TextCheckSum(u("AB")), 65 * 65 + 66 * 66 * 2);
    EXPECT_TRUE(TextCheckSumIs(u("AB"), 65 * 65 + 66 * 66 * 2));
    EXPECT_FALSE(TextCheckSumIs(u("AB"), 1));
    // 中 is A4 A4, taken as the signed 16-bit -23388: its square is 546,998,544.
    EXPECT_EQ(TextCheckSum(u("中")), 546998544);
    // Two of them give 546998544 × (1 + 2).
    EXPECT_EQ(TextCheckSum(u("中中")), 546998544 * 3);
    // The third 中 takes the sum past 2^31 - 1: the caller gets Overflow (6).
    try {
        // Three would give 546998544 × 6 = 3,281,991,264, so the call must throw. If it does not,
        // FAIL marks the test.
        TextCheckSum(u("中中中"));
        FAIL() << "no overflow";
    } catch (const QdxError& e) {
        EXPECT_EQ(e.number(), ErrOverflow);
    }
}

// Each row pairs a Big5 code with its expected stroke count at the edge of a range.
TEST(Strings, StrokeCountAtRangeEdges) {
    struct Row { quint16 code; int strokes; } rows[] = {
        {0xA440, 1},  {0xA441, 1},  {0xA442, 2},  {0xA4FD, 4},  {0xA4FE, 5},  {0xC074, 16}, {0xC075, 17},
        {0xC67E, 32}, {0xC940, 2},  {0xF9D4, 36}, {0xF9D5, 48}, {0xA259, 9},  {0xA25A, 10}, {0xA145, 0},
    };
    for (const Row& r : rows) {
        // The code is split high byte first and decoded through cp950 to get the character.
        const char pair[2] = {static_cast<char>(r.code >> 8), static_cast<char>(r.code & 0xFF)};
        const QString ch = fromCp950(QByteArrayView(pair, 2));
        // The trailing "x" checks that only the leading character is counted. The code is printed
        // in hex on failure.
        EXPECT_EQ(StrokeCount(ch + u("x")), r.strokes) << std::hex << r.code;
    }
    // ASCII, empty text and a character outside Big5 each give 0.
    EXPECT_EQ(StrokeCount(u("A")), 0);
    EXPECT_EQ(StrokeCount(QString()), 0);
    EXPECT_EQ(StrokeCount(u("😀")), 0);
}
