#include "core/cp950.h"

#include <gtest/gtest.h>

using namespace qdx;

TEST(Cp950, RoundTripsChineseAndAscii) {
    const QString text = QStringLiteral("中文 ABC 測試");
    const Cp950Bytes b = toCp950(text);
    EXPECT_EQ(hexPairs(b.raw().left(4)), QStringLiteral("A4 A4 A4 E5"));
    EXPECT_EQ(b.size(), 2 + 2 + 1 + 3 + 1 + 4);
    EXPECT_EQ(fromCp950(b), text);
}

TEST(Cp950, UnmappableCharacterBecomesQuestionMark) {
    // An emoji and a simplified-only character have no CP950 code.
    EXPECT_EQ(toCp950(QStringLiteral("A😀B")).raw(), QByteArray("A?B"));
    EXPECT_EQ(toCp950(QStringLiteral("这")).raw(), QByteArray("?"));
}

TEST(Cp950, TrailBytesThatLookLikeAsciiStayInsideTheCharacter) {
    // 許 is B3 5C: its trail byte is a backslash; 功 is A5 5C.
    const Cp950Bytes b = toCp950(QStringLiteral("許功"));
    EXPECT_EQ(hexPairs(b.raw()), QStringLiteral("B3 5C A5 5C"));
    EXPECT_TRUE(isLeadByteAt(b.view(), 0));
    EXPECT_FALSE(isLeadByteAt(b.view(), 1));
    EXPECT_TRUE(isLeadByteAt(b.view(), 2));
}

TEST(Cp950, AsciiMarkViewHidesTrailBytesAndGivesEveryByteBack) {
    // 許 (B3 5C) ends in "\", 千 (A4 64) in "d"; A2 CC is a second code of 十
    // that text would write back as A4 51; 0x80 and a last lone lead byte
    // are no characters at all.
    const QByteArray raw("a=\xB3\x5C;Pw\xA4" "d;\xA2\xCC\x80{\xA4");
    const QString view = asciiMarkView(raw);
    EXPECT_EQ(view.size(), raw.size());
    EXPECT_FALSE(view.contains(QLatin1Char('\\')));
    EXPECT_FALSE(view.contains(QLatin1String("Pwd")));
    EXPECT_EQ(view.count(QLatin1Char(';')), 2);
    EXPECT_TRUE(view.contains(QLatin1Char('{')));
    EXPECT_EQ(asciiMarkBytes(view), raw);
    EXPECT_EQ(asciiMarkBytes(view.left(2) + QStringLiteral("x")), QByteArray("a=x"));
}

TEST(Cp950, CutNeverLeavesHalfACharacter) {
    struct Row { const char* text; int width; const char* hex; } rows[] = {
        {"中文", 3, "A4 A4 20"},
        {"中文", 4, "A4 A4 A4 E5"},
        {"中文", 1, "20"},
        {"A中文", 2, "41 20"},
        {"A中文", 3, "41 A4 A4"},
        {"AB", 5, "41 42"},
        {"中文", 0, ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(hexPairs(cutCp950(toCp950(QString::fromUtf8(r.text)).view(), r.width)), QString::fromLatin1(r.hex));
    }
}
