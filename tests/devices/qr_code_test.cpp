/*
 * Checks the QR command builders: the exact sequence for a two-letter code, the stored data length
 * and its encoding (CP950 through toCp950 for QRCodeCmd, UTF-8 for the UTF-8 builders), refusal of
 * out-of-range arguments, and URLEncode. Each builder returns fixed parts around the data, so the
 * tests check the size (data bytes plus 41), the store header at offset 25 and the data from
 * offset 33. QRCodeCmd and QRCodeUTF8Cmd throw QdxError on bad input, while GEN_QRCode_UTF8
 * returns an empty sequence and logs an error.
 */
#include "devices/qr_code.h"

#include "core/cp950.h"
#include "support/test_channels.h"
#include "support/test_home.h"

#include <gtest/gtest.h>

#include <limits>

using namespace qdx;

namespace {

// Turns a hex string written with blanks between the pairs into bytes, so expected sequences read
// as byte pairs.
QByteArray hex(const char* h) { return QByteArray::fromHex(QByteArray(h).replace(' ', "")); }

} // namespace

TEST(QrCode, SequenceForAB) {
    const QByteArray got = QRCodeCmd(50, 6, 49, QStringLiteral("AB"));
    // Two data bytes plus the fixed 41 give 43.
    EXPECT_EQ(got.size(), 43);
    EXPECT_EQ(hexPairs(got), hexPairs(hex("1D 28 6B 04 00 31 41 32 00 1D 28 6B 03 00 31 43 06 1D 28 6B 03 00 31 45 31 "
                                          "1D 28 6B 05 00 31 50 30 41 42 1D 28 6B 03 00 31 51 30")));
}

// Each case gives the data byte count and the two store-length bytes, low byte first; the stored
// length is data plus 3, so 250 gives 253 = FD 00 and 253 gives 256 = 00 01.
TEST(QrCode, StoreLengthAndDataBytes) {
    struct Case {
        const char* name;
        QByteArray sequence;
        qsizetype dataBytes;
        const char* storeLength;
    };
    // These two characters take 4 bytes in CP950 and 6 in UTF-8, giving store lengths 7 and 9.
    const QString chinese = QStringLiteral("測試");
    const Case cases[] = {
        {"empty code", QRCodeCmd(50, 4, 49, QString()), 0, "03 00"},
        {"250 bytes", QRCodeCmd(50, 4, 49, QString(250, u'x')), 250, "FD 00"},
        {"252 bytes", QRCodeCmd(50, 4, 49, QString(252, u'x')), 252, "FF 00"},
        {"253 bytes carry into the high byte", QRCodeCmd(50, 4, 49, QString(253, u'x')), 253, "00 01"},
        {"Big5 data", QRCodeCmd(50, 4, 49, chinese), 4, "07 00"},
        {"UTF-8 data", QRCodeUTF8Cmd(50, 4, 49, chinese), 6, "09 00"},
        {"print form's UTF-8 builder", GEN_QRCode_UTF8(50, 8, 49, chinese), 6, "09 00"},
        {"empty code, print form's builder", GEN_QRCode_UTF8(50, 8, 49, QString()), 0, "03 00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.sequence.size(), c.dataBytes + 41);
        // Bytes 25 to 32 are the store command: three fixed bytes, the two length bytes, then
        // three more; the data starts at offset 33.
        EXPECT_EQ(hexPairs(c.sequence.mid(25, 8)), hexPairs(hex("1D 28 6B") + hex(c.storeLength) + hex("31 50 30")));
        EXPECT_EQ(c.sequence.right(8), hex("1D 28 6B 03 00 31 51 30"));
    }
    // The data bytes are the encoder's output itself, checked against toCp950 and toUtf8.
    EXPECT_EQ(QRCodeCmd(50, 4, 49, chinese).mid(33, 4), toCp950(chinese).raw());
    EXPECT_EQ(QRCodeUTF8Cmd(50, 4, 49, chinese).mid(33, 6), chinese.toUtf8());
}

TEST(QrCode, ArgumentsOutOfRangeAreRefusedNeverTruncated) {
    EXPECT_THROW(QRCodeCmd(256, 6, 49, QStringLiteral("AB")), QdxError);
    EXPECT_THROW(QRCodeCmd(50, -1, 49, QStringLiteral("AB")), QdxError);
    EXPECT_THROW(QRCodeUTF8Cmd(50, 6, 300, QStringLiteral("AB")), QdxError);
    // The store length is a signed 16-bit number: data plus 3 up to 32,767.
    EXPECT_EQ(QRCodeCmd(50, 6, 49, QString(32764, u'a')).size(), 32764 + 41);
    EXPECT_THROW(QRCodeCmd(50, 6, 49, QString(32765, u'a')), QdxError);
    // qrStoreHeader refuses a negative or huge length on its own, not only through the builders.
    EXPECT_THROW(qrStoreHeader(-1), QdxError);
    EXPECT_THROW(qrStoreHeader(std::numeric_limits<qsizetype>::max()), QdxError);

    qdxtest::TestHome home;
    qdxtest::ScopedLogFiles logs(home.root());
    // GEN_QRCode_UTF8 does not throw: it returns an empty sequence and logs an error tagged with
    // its form name, which ScopedLogFiles lets errText read from the test home.
    EXPECT_TRUE(GEN_QRCode_UTF8(50, 6, 256, QStringLiteral("AB")).isEmpty());
    EXPECT_TRUE(logs.errText().contains(QStringLiteral("(frmTM88II_GEN_QRCode_UTF8)"))) << logs.errText().toStdString();
}

// Expected output shows uppercase two-digit escapes, blanks and URL punctuation left as they are,
// and characters outside ASCII escaped as their UTF-8 bytes, Chinese included.
TEST(QrCode, UrlEncode) {
    const struct {
        const char* name;
        QString in, out;
    } cases[] = {
        {"Chinese, colon, letter, blank, digit", QStringLiteral("測:B 1"), QStringLiteral("%E6%B8%AC:B 1")},
        {"tab gets a leading zero", QStringLiteral("a\tb"), QStringLiteral("a%09b")},
        {"query characters stay", QStringLiteral("https://x.tw/a?b=1&c=2"), QStringLiteral("https://x.tw/a?b=1&c=2")},
        {"DEL and the blank's neighbours", QString(QChar(127)) + QChar(31) + QChar(32) + QChar(126),
         QStringLiteral("%7F%1F ~")},
        {"outside CP950: its UTF-8 bytes", QStringLiteral("é€"), QStringLiteral("%C3%A9%E2%82%AC")},
        {"outside the basic plane", QString::fromUcs4(U"\U0001F600"), QStringLiteral("%F0%9F%98%80")},
        {"empty", QString(), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(URLEncode(c.in), c.out);
    }
}
