// The one tokenizer of the SQL-literal files: what a row line may hold, and
// what is refused.
#include "data/sql_literal_reader.h"

#include <gtest/gtest.h>

using namespace qdx;

namespace {

// The rules of the "TABLECSV:" files: unquoted dates, no "#" dates.
LiteralRules bareDateRules() {
    // Turns "#" dates off and unquoted dates on, the opposite of the default rules.
    LiteralRules r;
    r.hashDates = false;
    r.bareDates = true;
    return r;
}

// Renders each literal as its kind, with the value after a colon for all but null, joined with
// "|"; for example "'a',NULL" gives "text:a|null", so a whole row compares as one string.
QString kinds(const QVector<Literal>& lits) {
    QStringList k;
    for (const Literal& l : lits) {
        switch (l.kind) {
        case LiteralKind::Null: k << QStringLiteral("null"); break;
        case LiteralKind::Text: k << QStringLiteral("text:") + l.value; break;
        case LiteralKind::Number: k << QStringLiteral("num:") + l.value; break;
        case LiteralKind::HashDate: k << QStringLiteral("hash:") + l.value; break;
        case LiteralKind::BareDate: k << QStringLiteral("date:") + l.value; break;
        }
    }
    return k.join(QLatin1Char('|'));
}

// An empty line or empty field reads as null, a trailing comma adds a null, a doubled apostrophe
// is one, commas inside quotes stay in the text, spaces around fields are dropped, and a quoted
// date stays text.
TEST(SqlLiteralReader, RowsThatRead) {
    const LiteralRules bare = bareDateRules();
    struct Case {
        const char* line;
        LiteralRules rules;
        const char* expected;
    } cases[] = {
        {"'a,b','it''s',NULL,,12.5,#2020/01/05#", {}, "text:a,b|text:it's|null|null|num:12.5|hash:2020/01/05"},
        {"''", {}, "text:"},
        {"", {}, "null"},
        {"1,", {}, "num:1|null"},
        {"-80,0.25,1e3,null", {}, "num:-80|num:0.25|num:1e3|null"},
        {"'2020/01/05 10:11:12'", {}, "text:2020/01/05 10:11:12"},
        {"'牛肉麵','少辣,不要蔥'", {}, "text:牛肉麵|text:少辣,不要蔥"},
        {"2024/01/05,2024/01/05 10:11:12", bare, "date:2024/01/05|date:2024/01/05 10:11:12"},
        {" 'x' , 7 ", {}, "text:x|num:7"},
    };
    for (const Case& c : cases) {
        QVector<Literal> out;
        QString why;
        ASSERT_TRUE(readRow(QString::fromUtf8(c.line), c.rules, out, why)) << c.line << ": " << qPrintable(why);
        EXPECT_EQ(kinds(out), QString::fromUtf8(c.expected)) << c.line;
    }
}

// Text after a closing quote other than a comma, an unclosed quote, bare words, an impossible
// month or day, "||" joining and hexadecimal numbers are all refused, and every refusal gives a
// reason.
TEST(SqlLiteralReader, RefusedPieces) {
    const LiteralRules bare = bareDateRules();
    struct Case {
        const char* line;
        LiteralRules rules;
    } cases[] = {
        {"1); DELETE FROM xxPARAM; --", {}},
        {"'a'b", {}},
        {"'open", {}},
        {"abc", {}},
        {"#2020/13/45#", {}},
        {"#2020/01/05#", bare},          // no "#" dates in the "TABLECSV:" files
        {"2024/01/05", {}},              // a bare date only where allowed
        {"'x'||'y'", {}},
        {"0x1F", {}},
    };
    for (const Case& c : cases) {
        QVector<Literal> out;
        QString why;
        EXPECT_FALSE(readRow(QString::fromUtf8(c.line), c.rules, out, why)) << c.line;
        EXPECT_FALSE(why.isEmpty()) << c.line;
    }
}

TEST(SqlLiteralReader, QuotedTextOverLineEnds) {
    LineSource src(QByteArrayLiteral("1,'first\r\nsecond\nthird',2\r\n3,'x'\r\n"));
    QVector<Literal> out;
    QString why;
    const QString line = src.next();
    ASSERT_TRUE(readRow(line, &src, {}, out, why)) << qPrintable(why);
    EXPECT_EQ(kinds(out), QStringLiteral("num:1|text:first\r\nsecond\nthird|num:2"));
    EXPECT_EQ(src.lineNo(), 3);
    ASSERT_TRUE(readRow(src.next(), &src, {}, out, why));
    EXPECT_EQ(src.lineNo(), 4);
    EXPECT_TRUE(src.atEnd());

    LineSource open(QByteArrayLiteral("'never closed\r\nstill open"));
    EXPECT_FALSE(readRow(open.next(), &open, {}, out, why));
}

// The byte-order mark is dropped, a lone CR ends a line and lastBreak reports it, the last line
// without an end gives an empty break, and the text bytes are read as Big5, as the expected third
// line shows.
TEST(SqlLiteralReader, LinesAsAnEditorSavesThem) {
    // A byte-order mark in front, lone CR ends, Big5 text and no final end.
    LineSource src(QByteArrayLiteral("\xEF\xBB\xBFTABLECSV_CUST\rCustNo,CustName\r'C1','\xA4\xA4'"));
    EXPECT_EQ(src.next(), QStringLiteral("TABLECSV_CUST"));
    EXPECT_EQ(src.lastBreak(), QStringLiteral("\r"));
    EXPECT_EQ(src.next(), QStringLiteral("CustNo,CustName"));
    EXPECT_EQ(src.next(), QStringLiteral("'C1','中'"));
    EXPECT_EQ(src.lastBreak(), QString());
    EXPECT_EQ(src.lineNo(), 3);
    EXPECT_TRUE(src.atEnd());
}

// Pieces cut by a comma split inside a quoted text are joined back with the commas restored; the
// list keeps its six entries, the joined values filling the front and the last three slots keeping
// their earlier contents.
TEST(SqlLiteralReader, ValidateArrayJoinsSplitTexts) {
    QStringList pieces{"'VIP", " ''Wang'' 訂位'", "1", "'a", "b", "c'"};
    ASSERT_TRUE(ValidateArray(pieces));
    EXPECT_EQ(pieces, (QStringList{"'VIP, ''Wang'' 訂位'", "1", "'a,b,c'", "'a", "b", "c'"}));

    // A piece that is no literal makes joinSplitLiterals fail and leaves the list exactly as it
    // was.
    QStringList hostile{"1); DROP TABLE OCHECK; --"};
    const QStringList before = hostile;
    EXPECT_FALSE(joinSplitLiterals(hostile));
    EXPECT_EQ(hostile, before);
}

// With true, double or single quotes around a name are stripped; in both calls spaces around names
// are dropped.
TEST(SqlLiteralReader, HeaderNames) {
    EXPECT_EQ(headerNames(QStringLiteral("\"CustNO\",'CustName', Tel1"), true), (QStringList{"CustNO", "CustName", "Tel1"}));
    EXPECT_EQ(headerNames(QStringLiteral("StoreID,OPDate"), false), (QStringList{"StoreID", "OPDate"}));
}

} // namespace
