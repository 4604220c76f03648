#include "core/cp950.h"
#include "common/fixed_width.h"

#include <gtest/gtest.h>

using namespace qdx;

namespace {
QString hexOf(const QString& text) { return hexPairs(toCp950(text).raw()); }
QString u(const char* s) { return QString::fromUtf8(s); }
}

TEST(FixedWidth, PadsAndCutsInCp950BytesWithoutHalfCharacters) {
    enum Kind { L, R, Z };
    struct Row { int line; Kind kind; const char* value; int width; const char* hex; } rows[] = {
        {__LINE__, L, "中文", 6, "A4 A4 A4 E5 20 20"},
        {__LINE__, L, "中文", 4, "A4 A4 A4 E5"},
        {__LINE__, L, "中文", 3, "A4 A4 20"},      // half of 文 becomes a blank
        {__LINE__, L, "中文", 1, "20"},
        {__LINE__, L, "A中", 2, "41 20"},
        {__LINE__, L, "", 3, "20 20 20"},
        {__LINE__, L, "abc", 0, ""},
        {__LINE__, L, "abc", -2, ""},
        {__LINE__, R, "12", 5, "20 20 20 31 32"},
        {__LINE__, R, "中文", 3, "A4 A4 20"},      // the cut keeps the first bytes
        {__LINE__, R, "合計:中", 6, "A6 58 AD 70 3A 20"},
        {__LINE__, Z, "12", 5, "30 30 30 31 32"},
        {__LINE__, Z, "12345", 3, "31 32 33"},
        {__LINE__, Z, "中", 3, "30 A4 A4"},
        // An emoji has no CP950 code: it is "?" on the printer and one byte wide.
        {__LINE__, L, "A😀", 3, "41 3F 20"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.line);
        const QString v = u(r.value);
        const QString out = r.kind == L ? AlignLeft(v, r.width) : r.kind == R ? AlignRight(v, r.width) : ZeroFill(v, r.width);
        EXPECT_EQ(hexOf(out), QString::fromLatin1(r.hex));
        EXPECT_EQ(cp950Width(out), std::max(r.width, 0));
        // The byte forms give the same bytes without going back to text.
        if (r.kind != Z) {
            const Cp950Bytes b = toCp950(v);
            EXPECT_EQ(hexPairs((r.kind == L ? AlignLeft(b, r.width) : AlignRight(b, r.width)).raw()), QString::fromLatin1(r.hex));
        }
    }
}

TEST(FixedWidth, GetAnsiSubStrFillsTheWidthAndHandsBackTheRest) {
    struct Row { int line; const char* value; int width; const char* field; const char* restAfter; } rows[] = {
        {__LINE__, "A中", 2, "A ", "中"},
        {__LINE__, "A中", 3, "A中", "untouched"},  // everything fitted: rest left as it was
        {__LINE__, "AB", 1, "A", "B"},
        {__LINE__, "中文字", 5, "中文 ", "字"},
        {__LINE__, "", 2, "  ", "untouched"},
        {__LINE__, "許功蓋", 4, "許功", "蓋"},     // trail bytes 5C stay inside their characters
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.line);
        QString rest = QStringLiteral("untouched");
        const QString field = getAnsiSubStr(u(r.value), r.width, rest);
        EXPECT_EQ(field, u(r.field));
        EXPECT_EQ(cp950Width(field), r.width);
        EXPECT_EQ(rest, u(r.restAfter));
    }
}

TEST(FixedWidth, AnsiFieldsOfARecord) {
    // "AB中文　X" with a full-width blank, then two zero bytes.
    QByteArray rec = toCp950(u("AB中文\u3000X")).raw();
    rec.append('\0').append('\0');
    EXPECT_EQ(AnsiField(rec, 3, 4), u("中文"));
    EXPECT_EQ(AnsiField(rec, 1, 2), u("AB"));
    // The full-width blank becomes two blanks, then the field is trimmed.
    EXPECT_EQ(AnsiField(rec, 7, 3), u("X"));
    EXPECT_EQ(AnsiFieldRaw(rec, 7, 5), u("  X  "));
    EXPECT_EQ(AnsiToText(rec), u("AB中文  X"));
    // Fields that cut a character: the half is a blank, never a stray byte.
    EXPECT_EQ(AnsiFieldRaw(rec, 3, 3), u("中 "));
    EXPECT_EQ(AnsiFieldRaw(rec, 4, 3), u(" 文"));
    // Out of range.
    EXPECT_EQ(AnsiField(rec, 0, 3), QString());
    EXPECT_EQ(AnsiField(rec, 50, 3), QString());
    EXPECT_EQ(AnsiField(rec, 10, 50), QString(2, QChar(0)));  // zero bytes stay in AnsiField
    EXPECT_EQ(AnsiFieldRaw(rec, 10, 50), u("  "));
}
