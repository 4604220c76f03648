// The edition barcodes by kind: the worked data (data 4711, amount 235,
// check 231201-00123), the 32-column differences, ITF padding and the
// fields that do not fit (no barcode at all).
#include "slips/checks/check_barcodes.h"

#include <gtest/gtest.h>

using namespace qdx;

namespace {

// Turns a spaced hex string into raw bytes. The spaces are removed before QByteArray::fromHex, so
// expected pieces can be written in readable groups such as "1D 6B 04".
QByteArray hex(const char* h) { return QByteArray::fromHex(QByteArray(h).replace(' ', "")); }
// Returns one zero byte, which ends many expected barcode pieces. It is built as a QByteArray
// because a zero inside a C string literal would cut the literal short.
QByteArray nul() { return QByteArray(1, '\0'); }

// Builds the expected listing through CheckPieces itself: each pair's char is cast to
// CheckPiece::Way and added with its bytes. A comparison therefore checks the pieces, not the text
// format that listing() produces.
QString listing(const QList<std::pair<char, QByteArray>>& pieces) {
    CheckPieces p;
    for (const auto& [way, bytes] : pieces) p.add(static_cast<CheckPiece::Way>(way), bytes);
    return p.listing();
}

// The worked data that every case shares: amount 235, quantity 3, a date, a station and a check
// number. Cases that need other values copy it and change one field.
const BarcodeFacts kFacts{235, 3, QStringLiteral("2023/12/01"), QStringLiteral("WS01"), QStringLiteral("231201-00123")};

// Parses the parameter with editionBarcodeOf, builds the foot barcodes for the chosen table and
// returns their listing. An empty QString is how the tests see "no barcode", and why passes
// through so a caller can read the reported reason.
QString foot(const char* parameter, FootBarcodeTable table, const BarcodeFacts& facts = kFacts, QString* why = nullptr) {
    return footBarcodes(editionBarcodeOf(QString::fromLatin1(parameter)), facts, table, why).listing();
}

} // namespace

// A dash, a lowercase kind with 'x' between, and a space must all give kind CS2 and data 4711. The
// streamed p names the spelling that failed.
TEST(CheckBarcodes, KindAndDataOfTheParameter) {
    for (const char* p : {"CS2-4711", "cs2x4711", "CS2 4711"}) {
        const EditionBarcode b = editionBarcodeOf(QString::fromLatin1(p));
        EXPECT_EQ(b.kind, QStringLiteral("CS2")) << p;
        EXPECT_EQ(b.data, QStringLiteral("4711")) << p;
    }
}

TEST(CheckBarcodes, CollectionCodes) {
    // The 20-digit first code is the 15-digit short code with five leading zeros. In both, the
    // data 4711 and the amount, as 000235, sit inside the digits.
    EXPECT_EQ(collectionFirstCode(QStringLiteral("4711"), 235), QStringLiteral("00000471101000235008"));
    EXPECT_EQ(collectionShortFirstCode(QStringLiteral("4711"), 235), QStringLiteral("471101000235008"));
    // Traced from the expected value: date 2023/12/01 gives 231201, station WS01 gives 01, and
    // check sequence 00123 is widened to the 8 digits 00000123.
    EXPECT_EQ(collectionSecondCode(QStringLiteral("2023/12/01"), QStringLiteral("WS01"), QStringLiteral("231201-00123")),
              QStringLiteral("2312010100000123"));
    // With "P" the sequence starts at the ninth character; a leading non-digit is dropped.
    EXPECT_EQ(collectionSecondCode(QStringLiteral("2023/12/01"), QStringLiteral("WS07"), QStringLiteral("231201P-0042")),
              QStringLiteral("2312010700000042"));
    // An odd count of digits gets one leading zero ("123" becomes "0123"), and an even count is
    // left as it is.
    EXPECT_EQ(itfData(QStringLiteral("123")), QStringLiteral("0123"));
    EXPECT_EQ(itfData(QStringLiteral("1234")), QStringLiteral("1234"));
}

// Each case pairs a parameter with the exact pieces that the 39-column table must produce. An
// empty piece list means the kind produces no barcode there.
TEST(CheckBarcodes, FootKindsOf39Columns) {
    // The opening piece that all the CS kinds in this table share. The default and the SK kinds
    // open with different bytes instead.
    const QByteArray setup80w1 = hex("1D 68 50");
    const struct {
        const char* parameter;
        QList<std::pair<char, QByteArray>> pieces;
    } cases[] = {
        {"", {{'T', hex("1D 68 63")}, {'T', hex("1D 77 02")}, {'T', hex("1D 48 02")}, {'T', hex("1D 66 31")},
              {'T', hex("1D 6B 04") + "1234567890235" + nul()}}},
        {"SKM-4711", {{'T', hex("1D 68 58")}, {'T', hex("1D 77 01")}, {'T', hex("1D 48 02")}, {'T', hex("1D 66 31")},
                      {'T', hex("1D 6B 04") + "A+47110000235" + nul()}, {'L', {}}}},
        {"SK3-4711", {{'T', hex("1D 68 58")}, {'T', hex("1D 77 01")}, {'T', hex("1D 48 02")}, {'T', hex("1D 66 31")},
                      {'T', hex("1D 6B 04") + "K247110000235" + nul()}, {'L', {}}}},
        {"SKA-4711", {{'T', hex("1D 68 58")}, {'T', hex("1D 77 01")}, {'T', hex("1D 48 02")}, {'T', hex("1D 66 31")},
                      {'T', hex("1D 6B 04") + "47110000235" + nul()}, {'L', {}}}},
        {"CSD-4711", {}},
        {"Y", {}},
        {"CSC-4711", {{'T', setup80w1}, {'T', hex("1D 77 02")}, {'T', hex("1D 48 02")}, {'T', hex("1D 66 31")},
                      {'T', hex("1D 6B 04") + "AMT0235" + nul()}, {'T', {}}, {'T', {}}}},
        {"CS8-4711", {{'T', setup80w1}, {'T', hex("1D 77 02")}, {'T', hex("1D 48 02")},
                      {'T', hex("1D 6B 49 0A 7B 41") + "0235\r003"}, {'L', {}}}},
        {"CS7-4711", {{'T', setup80w1}, {'T', hex("1D 77 01")}, {'T', hex("1D 48 02")}, {'T', hex("1D 66 31")},
                      {'T', hex("1D 6B 04") + "2047110002355" + nul()}}},
        {"CS6-4711", {{'T', setup80w1}, {'T', hex("1D 77 01")}, {'T', hex("1D 48 02")}, {'T', hex("1D 66 31")},
                      {'T', hex("1D 6B 04") + "A+04711000002350001" + nul()}, {'L', {}}, {'T', {}}}},
        {"CS5-4711", {{'T', setup80w1}, {'T', hex("1D 77 02")}, {'T', hex("1D 48 02")}, {'T', hex("1D 66 31")},
                      {'T', hex("1D 6B 04") + "0235" + nul()}, {'T', {}}, {'T', {}}}},
        {"CS4-4711", {{'T', setup80w1}, {'T', hex("1D 77 01")}, {'T', hex("1D 48 02")}, {'T', hex("1D 66 31")},
                      {'T', hex("1D 6B 04") + "00000471101000235008" + nul()}, {'L', {}},
                      {'T', hex("1D 6B 04") + "2312010100000123" + nul()}}},
        {"CS3-4711", {{'T', setup80w1}, {'T', hex("1D 77 01")}, {'T', hex("1D 48 02")}, {'T', hex("1D 66 31")},
                      {'T', hex("1D 6B 04") + "471101000235008" + nul()}, {'L', {}}, {'T', hex("1D 77 01")},
                      {'T', hex("1D 6B 04") + "2312010100000123" + nul()}}},
        {"CS2-4711", {{'T', setup80w1}, {'T', hex("1D 77 02")}, {'T', hex("1D 48 02")}, {'T', hex("1D 66 31")},
                      {'T', hex("1D 6B 05") + "00000471101000235008" + nul()}, {'L', {}},
                      {'T', hex("1D 6B 05") + "2312010100000123" + nul()}}},
        // Kinds of the 32-column table only fall to the default here.
        {"CSB-4711", {{'T', hex("1D 68 63")}, {'T', hex("1D 77 02")}, {'T', hex("1D 48 02")}, {'T', hex("1D 66 31")},
                      {'T', hex("1D 6B 04") + "1234567890235" + nul()}}},
    };
    // The parameter is streamed after each comparison so that a failure names its case.
    for (const auto& c : cases) EXPECT_EQ(foot(c.parameter, FootBarcodeTable::Columns39), listing(c.pieces)) << c.parameter;
}

TEST(CheckBarcodes, FootKindsOf32Columns) {
    // The same bytes as setup80w1 in the 39-column test.
    const QByteArray h80 = hex("1D 68 50");
    // The amount is changed to 999 so the default data becomes 1234567890999. That is 13 digits,
    // an odd count, so it gets padded with a leading zero to 01234567890999.
    BarcodeFacts f999 = kFacts;
    f999.amount = 999;
    // The default is ITF there, padded to an even count.
    EXPECT_EQ(foot("", FootBarcodeTable::Columns32, f999),
              listing({{'T', hex("1D 68 63")}, {'T', hex("1D 77 02")}, {'T', hex("1D 48 02")}, {'T', hex("1D 66 31")},
                       {'T', hex("1D 6B 05") + "01234567890999" + nul()}}));
    // CSE and CSD produce no barcode in this table.
    EXPECT_EQ(foot("CSE-1", FootBarcodeTable::Columns32), QString());
    EXPECT_EQ(foot("CSD-1", FootBarcodeTable::Columns32), QString());
    // Unlike the other kinds, CSB opens with an 'L' piece before the setup piece.
    EXPECT_EQ(foot("CSB-1", FootBarcodeTable::Columns32),
              listing({{'L', {}}, {'T', h80}, {'T', hex("1D 77 02")}, {'T', hex("1D 48 02")}, {'T', hex("1D 6B 49 06 7B 41") + "0235"},
                       {'L', {}}, {'T', {}}}));
    EXPECT_EQ(foot("CSA-4711", FootBarcodeTable::Columns32),
              listing({{'T', h80}, {'T', hex("1D 77 01")}, {'T', hex("1D 48 02")}, {'T', hex("1D 66 31")},
                       {'T', hex("1D 6B 04") + "4711  0002350" + nul()}, {'T', {}}}));
    // With data 1, CS9 carries only the amount, as 0000235.
    EXPECT_EQ(foot("CS9-1", FootBarcodeTable::Columns32),
              listing({{'T', h80}, {'T', hex("1D 77 02")}, {'T', hex("1D 48 02")}, {'T', hex("1D 66 31")},
                       {'T', hex("1D 6B 04") + "0000235" + nul()}, {'T', {}}, {'T', {}}}));
    // CS8 here prints the amount 0235 and the quantity 003 as two barcodes, each followed by an
    // 'L' piece. In the 39-column table both go into one barcode, joined by "\r".
    EXPECT_EQ(foot("CS8-1", FootBarcodeTable::Columns32),
              listing({{'T', h80}, {'T', hex("1D 77 02")}, {'T', hex("1D 48 02")}, {'T', hex("1D 6B 49 06 7B 41") + "0235"}, {'L', {}},
                       {'T', hex("1D 6B 49 05 7B 41") + "003"}, {'L', {}}}));
    // The 32-column CS6 output is the whole 39-column CS6 output with extra pieces in front. The
    // test checks only the first piece and the tail, not the full listing.
    const QString cs6 = foot("CS6-4711", FootBarcodeTable::Columns32);
    EXPECT_TRUE(cs6.startsWith(QStringLiteral("T 1B 24 3C 00\n"))) << cs6.toStdString();
    EXPECT_TRUE(cs6.endsWith(foot("CS6-4711", FootBarcodeTable::Columns39))) << cs6.toStdString();
}

TEST(CheckBarcodes, FieldsThatDoNotFitGiveNoBarcode) {
    // Copies kFacts and changes only the amount and the quantity, so each case differs from the
    // worked data in just those fields.
    const auto with = [](double amount, double qty) {
        BarcodeFacts f = kFacts;
        f.amount = amount;
        f.quantity = qty;
        return f;
    };
    // Every case here puts a field beyond what its kind's barcode can carry: an amount of 10000 or
    // more, a quantity of 1000, a data part that is too long, or a negative amount.
    const struct {
        const char* parameter;
        FootBarcodeTable table;
        BarcodeFacts facts;
    } cases[] = {
        {"CS8-1", FootBarcodeTable::Columns39, with(10000, 3)},
        {"CS8-1", FootBarcodeTable::Columns39, with(235, 1000)},
        {"CS8-1", FootBarcodeTable::Columns32, with(235, 1000)},
        {"CSB-1", FootBarcodeTable::Columns32, with(10000, 3)},
        {"SKM-4711", FootBarcodeTable::Columns39, with(12345678, 3)},
        {"CS7-123456", FootBarcodeTable::Columns39, with(235, 3)},
        {"CS7-4711", FootBarcodeTable::Columns39, with(-5, 3)},
        {"CS4-1234567890", FootBarcodeTable::Columns39, with(235, 3)},
        {"CSA-1234567", FootBarcodeTable::Columns32, with(235, 3)},
        {"", FootBarcodeTable::Columns39, with(-1, 3)},
    };
    // Each case must give an empty listing and a reason that names the kind, or "(none)" when the
    // parameter has no kind.
    for (const auto& c : cases) {
        QString why;
        EXPECT_EQ(foot(c.parameter, c.table, c.facts, &why), QString()) << c.parameter;
        // The kind is found with the same parser as the code under test, so the expected word
        // follows the parameter rather than being written out.
        const QString kind = editionBarcodeOf(QString::fromLatin1(c.parameter)).kind;
        EXPECT_TRUE(why.contains(kind.isEmpty() ? QStringLiteral("(none)") : kind)) << c.parameter << " " << why.toStdString();
    }
    // Out of range by the table's own condition: simply no barcode, nothing to report.
    QString why;
    // Compare the default with -1 above: an amount of 1000 is rejected by the table's own
    // condition, so nothing is reported. A negative amount, by contrast, is reported with
    // "(none)".
    EXPECT_EQ(foot("", FootBarcodeTable::Columns39, with(1000, 3), &why), QString());
    EXPECT_EQ(foot("CSC-1", FootBarcodeTable::Columns39, with(10000, 3), &why), QString());
    EXPECT_TRUE(why.isEmpty());
}

TEST(CheckBarcodes, HeadLineByKind) {
    // The same why is shared by the first three head lines and has to stay empty through all of
    // them.
    QString why;
    // For CSB the head line is a barcode of the amount, padded to 0235, followed by an 'L' piece
    // and an empty piece.
    EXPECT_EQ(headLine(editionBarcodeOf(QStringLiteral("CSB-1")), 235, QStringLiteral("ACME"), &why).listing(),
              listing({{'T', hex("1D 68 50")}, {'T', hex("1D 77 02")}, {'T', hex("1D 48 02")}, {'T', hex("1D 6B 49 06 7B 41") + "0235"},
                       {'L', {}}, {'T', {}}}));
    // For CS8 the head line is only the name, indented by four spaces and ended with CR LF.
    EXPECT_EQ(headLine(editionBarcodeOf(QStringLiteral("CS8-1")), 235, QStringLiteral("ACME"), &why).listing(),
              listing({{'T', "    ACME\r\n"}}));
    // Without a kind, the indented name is wrapped between two pieces before it and two pieces
    // after it.
    EXPECT_EQ(headLine(editionBarcodeOf(QString()), 235, QStringLiteral("ACME"), &why).listing(),
              listing({{'T', hex("1B 21 30")}, {'T', hex("1C 21 0C")}, {'T', "    ACME\r\n"}, {'T', hex("1B 21 00")}, {'T', hex("1C 21 00")}}));
    EXPECT_TRUE(why.isEmpty());
    // An amount of 10000 needs more digits than the four shown in 0235. The head line is then
    // empty and the reason names CSB.
    EXPECT_EQ(headLine(editionBarcodeOf(QStringLiteral("CSB-1")), 10000, QStringLiteral("ACME"), &why).listing(), QString());
    EXPECT_TRUE(why.contains(QStringLiteral("CSB")));
}
