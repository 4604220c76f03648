/*
 * Pins the byte and hex helpers to fixed values. It covers hex conversion, hex dumps, UTF-8 and
 * URL decoding, bit reads, byte-array copy, move and append, and the password scrambler. Each is
 * tried on empty, short and out-of-range input as well as ordinary input.
 */
#include "common/bytes.h"
#include "core/cp950.h"

#include <limits>

#include <gtest/gtest.h>

using namespace qdx;

namespace {
QString u(const char* s) { return QString::fromUtf8(s); }
QByteArray hx(const char* h) { return QByteArray::fromHex(h); }
}

TEST(Bytes, HexRoutines) {
    EXPECT_EQ(HexByte(10), u("0A"));
    // Only the low byte is kept: 300 is 0x12C, written 2C, and -1 gives FF.
    EXPECT_EQ(HexByte(300), u("2C"));
    EXPECT_EQ(HexByte(-1), u("FF"));
    EXPECT_EQ(HexToBytes(u("ABC")), hx("ABC0"));     // odd count: "0" added at the end
    EXPECT_EQ(HexToBytes(u("1b40")), hx("1B40"));
    EXPECT_EQ(HexToBytes(QString()), QByteArray());
    // The index counts bytes from 1: byte 3 of 1B40FF is FF. Index 0, or a byte that is not all
    // there, gives 0.
    EXPECT_EQ(HexByteAt(u("1B40FF"), 3), 255);
    EXPECT_EQ(HexByteAt(u("1B40FF"), 1), 0x1B);
    EXPECT_EQ(HexByteAt(u("1B40F"), 3), 0);          // too short
    EXPECT_EQ(HexByteAt(u("1B40FF"), 0), 0);
    EXPECT_EQ(HexToText(u("41A4A442")), u("A中B"));
    EXPECT_EQ(BytesToHex(hx("00FF1B")), u("00FF1B"));
    EXPECT_EQ(TextToHex(u("AB中")), u("4142A4"));    // low 8 bits of A4A4
    // Each UTF-16 unit comes out low byte first: A (0041) is written 4100, and 中 (4E2D) is written
    // 2D4E.
    EXPECT_EQ(HexOut(u("AB")), u("41004200"));
    EXPECT_EQ(HexOut(u("中")), u("2D4E"));

    // Each value takes eight hex digits, high byte first, with negatives in two's complement.
    EXPECT_EQ(LongsToHex({255, -1}), u("000000FFFFFFFFFF"));
    EXPECT_EQ(HexToLongs(u("000000FFFFFFFFFF")), (QList<qint32>{255, -1}));
    EXPECT_EQ(HexToLongs(u("000000FFFFFF")), (QList<qint32>{255}));  // short tail dropped
    EXPECT_EQ(LongsToHex(HexToLongs(u("FEDCBA9876543210"))), u("FEDCBA9876543210"));
    EXPECT_EQ(HexSelfTest(), QString());
    EXPECT_EQ(RandomHexByte().size(), 2);
}

TEST(Bytes, Dumps) {
    // With 0 bytes per line (what the callers give) the dump opens with CR LF.
    EXPECT_EQ(HexDumpA(hx("1B4001"), 0), u("\r\n.1B 40 01 "));
    // Each line opens with a dot, and each byte is followed by a blank. CR LF comes before each
    // line when the count is 0, and between lines of the given count otherwise.
    EXPECT_EQ(HexDumpA(hx("1B4001"), 2), u(".1B 40 \r\n.01 "));
    EXPECT_EQ(HexDumpA(QByteArray(), 0), QString());
    // HexDump dumps the string's UTF-16 bytes, so A appears as 41 00.
    EXPECT_EQ(HexDump(u("A"), 0), u("\r\n.41 00 "));
}

TEST(Bytes, Utf8AndUrlDecoding) {
    EXPECT_EQ(EncodeToBytes(u("中A")), hx("E4B8AD41"));
    EXPECT_EQ(EncodeToBytes(QString()), QByteArray());
    // The count is in bytes: 3 covers the three bytes of 中, and a count past the end takes
    // everything.
    EXPECT_EQ(Utf8ToText(hx("E4B8AD41"), 3), u("中"));
    EXPECT_EQ(Utf8ToText(hx("E4B8AD41"), 99), u("中A"));
    // A plus sign becomes a blank, and escapes may be in either case. A trailing or malformed
    // percent escape is kept as it stands.
    EXPECT_EQ(URLDecodeUTF8(u("a%20b+c")), u("a b c"));
    EXPECT_EQ(URLDecodeUTF8(u("%E4%B8%AD%e6%96%87")), u("中文"));
    EXPECT_EQ(URLDecodeUTF8(u("100%")), u("100%"));
    EXPECT_EQ(URLDecodeUTF8(u("%zz")), u("%zz"));
    EXPECT_EQ(URLDecodeUTF8(QString()), QString());
}

TEST(Bytes, BitsAndByteLists) {
    int bit = -1;
    // Bits count from 0 at the low end. An index outside 0 to 7 returns false and leaves bit
    // unchanged.
    EXPECT_TRUE(GetBit(0x05, 0, bit)); EXPECT_EQ(bit, 1);
    EXPECT_TRUE(GetBit(0x05, 1, bit)); EXPECT_EQ(bit, 0);
    EXPECT_TRUE(GetBit(0x80, 7, bit)); EXPECT_EQ(bit, 1);
    bit = 9;
    EXPECT_FALSE(GetBit(0x80, 8, bit)); EXPECT_EQ(bit, 9);
    EXPECT_FALSE(GetBit(1, -1, bit));

    QByteArray target(5, 'x');
    EXPECT_TRUE(BArrayCopy(hx("0102030405"), target));
    EXPECT_EQ(target, hx("0102030405"));
    target = QByteArray(3, 'x');
    // The third argument limits the count: two bytes overwrite the start of target, which keeps
    // its size.
    EXPECT_TRUE(BArrayCopy(hx("0102030405"), target, 2));
    EXPECT_EQ(target, QByteArray("\x01\x02x"));
    EXPECT_FALSE(BArrayCopy(hx("0102030405"), target));   // target too short: refused, unchanged
    EXPECT_EQ(target, QByteArray("\x01\x02x"));

    target = hx("AABB");
    // The source is written at the offset, and target grows as needed: 0102 at offset 1 of AABB
    // overwrites BB and adds one byte.
    EXPECT_TRUE(BArrayMove(hx("0102"), target, 1));
    EXPECT_EQ(target, hx("AA0102"));                        // grown
    EXPECT_FALSE(BArrayMove(QByteArray(), target));
    // An offset no byte array can reach is refused, the target left as it was.
    for (const qsizetype offset : {std::numeric_limits<qsizetype>::max(), std::numeric_limits<qsizetype>::max() - 1}) {
        SCOPED_TRACE(offset);
        target = hx("AABB");
        EXPECT_FALSE(BArrayMove(hx("0102"), target, offset));
        EXPECT_EQ(target, hx("AABB"));
    }

    target = hx("AABB");
    // The count is capped at the source's length: 10 appends all three bytes, while 1 appends only
    // the first.
    EXPECT_TRUE(BArrayAppend(hx("010203"), target, 10));
    EXPECT_EQ(target, hx("AABB010203"));
    EXPECT_TRUE(BArrayAppend(hx("010203"), target, 1));
    EXPECT_EQ(target, hx("AABB01020301"));
    EXPECT_FALSE(BArrayAppend(QByteArray(), target));
}

TEST(Bytes, OldScramblerReadsBack) {
    const QChar scrambled[] = {QChar('a' ^ 'k'), QChar('b' ^ 'k'), QChar('c' ^ 'k')};
    // With a one-character key, each character is XORed with it. Scrambling twice with the same
    // key gives the text back.
    EXPECT_EQ(Encrypt(u("abc"), u("k")), QString(scrambled, 3));
    EXPECT_EQ(Encrypt(Encrypt(u("secret pwd"), u("QDXIDK")), u("QDXIDK")), u("secret pwd"));
    EXPECT_EQ(Encrypt(u("abc"), QString()), QString());     // empty key: failure
    const QString stored = EncodePwd(u("pw1234"));
    EXPECT_EQ(stored.size(), 24);                            // four digits per character
    // DecodePwd reverses EncodePwd. Text not in that form gives an empty string.
    EXPECT_EQ(DecodePwd(stored), u("pw1234"));
    EXPECT_EQ(DecodePwd(u("xyz")), QString());
}
