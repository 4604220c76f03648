/*
 * Tests how raw printer data is wrapped and sent through a held print document: the block format
 * (a two-byte length before the payload), how each Esc routine splits its data into blocks, the QR
 * code command sequence, failures that are logged and boxed, and a channel that splits long
 * writes. Most tests use HeldDocument, which begins a preview document, pass its device context to
 * the routines, and then read the document's items back. One test prints through a CUPS queue and
 * checks that only the payloads reach the printer, in order.
 */
#include "devices/passthrough.h"

#include "core/cp950.h"
#include "platform/passthrough_channel.h"
#include "platform/print_view.h"
#include "support/golden.h"
#include "support/layout_kit.h"
#include "support/test_channels.h"
#include "support/test_home.h"

#include <gtest/gtest.h>

using namespace qdx;
using namespace qdxtest;

namespace {

// Spaces are stripped before decoding, so "2C 01" and "2C01" give the same two bytes.
QByteArray hex(const char* h) { return QByteArray::fromHex(QByteArray(h).replace(' ', "")); }

// The raw blocks of a document, as hex pairs, in printing order.
QStringList blocks(const PrintView& view) {
    // Items of every other kind are skipped, and pages are walked in order, so the list holds only
    // raw blocks in the order they will print.
    QStringList out;
    for (const PrintPage& page : view.document().pages)
        for (const PrintItem& it : page.items)
            if (it.kind == PrintItemKind::Raw) out << hexPairs(it.raw);
    return out;
}

// A document held for preview: nothing goes to a printer.
struct HeldDocument {
    PrintView view;
    // BeginDocument must run before DeviceContext is read; the Esc routines log an error for a
    // handle with no running document behind it.
    HeldDocument() {
        view.setPreview(true);
        view.BeginDocument();
    }
    qint64 dc() const { return view.DeviceContext(); }
};

} // namespace

TEST(Passthrough, BlockLayout) {
    // The length comes first as two bytes, low byte first, then the payload: "ABC" gives 03 00 and
    // then 41 42 43.
    EXPECT_EQ(hexPairs(passthroughBlock("ABC")), QStringLiteral("03 00 41 42 43"));
    // The count is in bytes, not characters: two Big5 characters make a count of 4.
    EXPECT_EQ(passthroughBlock(big5(QStringLiteral("中文"))), hex("04 00") + big5(QStringLiteral("中文")));
    EXPECT_EQ(passthroughBlock(QByteArray()), hex("00 00"));
    // 300 is 0x012C, so the low byte 2C comes first and then 01.
    EXPECT_EQ(passthroughBlock(QByteArray(300, 'x')).left(2), hex("2C 01"));
    // 32767 (FF 7F) is the largest count accepted; one byte more throws QdxError instead of
    // wrapping the count.
    EXPECT_EQ(passthroughBlock(QByteArray(32767, 'x')).left(2), hex("FF 7F"));
    EXPECT_THROW(passthroughBlock(QByteArray(32768, 'x')), QdxError);
}

TEST(Passthrough, BlocksKeepTheirSizesAndOrder) {
    QByteArray b300;
    // Byte i holds the value i (wrapping past 255), so a later check can tell where a split fell:
    // byte 128 is 0x80.
    for (int i = 0; i < 300; ++i) b300.append(static_cast<char>(i));
    const struct {
        const char* name;
        std::function<void(qint64)> send;
        QList<qsizetype> sizes;
        QByteArray bytes;
    } cases[] = {
        {"EscText ABC", [](qint64 dc) { EscText(dc, QStringLiteral("ABC")); }, {3}, "ABC"},
        {"EscText Big5", [](qint64 dc) { EscText(dc, QStringLiteral("中文")); }, {4}, big5(QStringLiteral("中文"))},
        {"EscText empty", [](qint64 dc) { EscText(dc, QString()); }, {0}, QByteArray()},
        {"EscTextLF empty", [](qint64 dc) { EscTextLF(dc, QString()); }, {1}, "\n"},
        {"EscTextLF text", [](qint64 dc) { EscTextLF(dc, QStringLiteral("ok")); }, {3}, "ok\n"},
        {"EscByte 300", [&](qint64 dc) { EscByte(dc, b300); }, {300}, b300},
        {"EscByte2 128", [&](qint64 dc) { EscByte2(dc, b300.left(128)); }, {128}, b300.left(128)},
        {"EscByte2 129", [&](qint64 dc) { EscByte2(dc, b300.left(129)); }, {128, 1}, b300.left(129)},
        {"EscByte2 300", [&](qint64 dc) { EscByte2(dc, b300); }, {128, 172}, b300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new document for each case, so sizes and rawBytes hold only that case's blocks.
        HeldDocument doc;
        c.send(doc.dc());
        QList<qsizetype> sizes;
        for (const PrintItem& it : doc.view.document().pages.at(0).items) sizes << it.raw.size();
        EXPECT_EQ(sizes, c.sizes);
        // rawBytes joins the payloads without their counts, so it must equal the bytes that were
        // sent.
        EXPECT_EQ(doc.view.document().rawBytes(), c.bytes);
        EXPECT_EQ(doc.view.errorsInDocument(), 0);
    }
    HeldDocument doc;
    EscByte2(doc.dc(), b300);
    EXPECT_TRUE(doc.view.dump().contains(QStringLiteral("raw n=128 ")));
    // The second block starts at byte 128, whose value is 0x80 because of how b300 was filled.
    EXPECT_TRUE(doc.view.dump().contains(QStringLiteral("raw n=172 hex=\"80 81")));
}

TEST(Passthrough, QrCodeBlocks) {
    {
        HeldDocument doc;
        Esc_QRCode(doc.dc(), QString(), QStringLiteral("A\\B"));
        // The caption is split at each backslash, and every piece is sent as its own block ending
        // in 0D 0A; an empty QR text sends no QR commands, only the block before the caption and
        // the two after it.
        EXPECT_EQ(blocks(doc.view), (QStringList{QStringLiteral("1B 61 01"), QStringLiteral("41 0D 0A"), QStringLiteral("42 0D 0A"),
                                                 QStringLiteral("1B 64 02"), QStringLiteral("1B 40")}));
    }
    {
        HeldDocument doc;
        Esc_QRCode(doc.dc(), QStringLiteral("https://qdx.tw/12345"), QString());
        const QStringList b = blocks(doc.view);
        // 26 blocks here: three commands, one block for each of the 20 text bytes, then three
        // closing blocks.
        ASSERT_EQ(b.size(), 26);
        // The two-byte count in the third command is 0x17 = 23, the text length 20 plus 3.
        EXPECT_EQ(b.mid(0, 3), (QStringList{QStringLiteral("1B 61 01"), QStringLiteral("1D 28 6B 03 00 31 43 07"),
                                             QStringLiteral("1D 28 6B 17 00 31 50 30")}));
        // Each text byte goes out as a block of its own.
        for (int i = 0; i < 20; ++i) EXPECT_EQ(b.at(3 + i), hexPairs(QByteArray(1, "https://qdx.tw/12345"[i])));
        EXPECT_EQ(b.mid(23), (QStringList{QStringLiteral("1D 28 6B 03 00 31 51 30"), QStringLiteral("1B 64 02"), QStringLiteral("1B 40")}));
    }
    {
        // An empty caption piece is an empty line.
        HeldDocument doc;
        Esc_QRCode(doc.dc(), QStringLiteral("中"), QStringLiteral("\\x"));
        const QStringList b = blocks(doc.view);
        // Blocks 3 and 4 are the two Big5 bytes of the single character, each sent alone.
        EXPECT_EQ(b.mid(3, 2), (QStringList{QStringLiteral("A4"), QStringLiteral("A4")}));
        // Block 5 is the command after the text, so the caption lines start at block 6; the empty
        // piece before the backslash still gives a bare 0D 0A.
        EXPECT_EQ(b.mid(6, 2), (QStringList{QStringLiteral("0D 0A"), QStringLiteral("78 0D 0A")}));
    }
}

TEST(Passthrough, Failures) {
    TestHome home;
    ScopedLogFiles logs(home.root());
    RecordingUi boxes;

    // No running document behind the handle.
    EscText(0, QStringLiteral("x"));
    // Each failure is written to the error log tagged with the routine's name in parentheses, and
    // also raises a message box.
    EXPECT_TRUE(logs.errText().contains(QStringLiteral("(frmTM88II_EscText)")));
    PrintView ended;
    ended.setPreview(true);
    ended.BeginDocument();
    const qint64 old = ended.DeviceContext();
    ended.EndDocument();
    // A handle taken before EndDocument no longer reaches that document, so nothing is added to
    // it.
    EscByte(old, QByteArray("x"));
    EXPECT_TRUE(logs.errText().contains(QStringLiteral("(frmTM88II_EscByte)")));
    EXPECT_TRUE(ended.document().rawBytes().isEmpty());
    // Two boxes so far, one for each failed call above.
    EXPECT_EQ(boxes.boxes().size(), 2);

    HeldDocument doc;
    // 32767 characters plus the newline make 32768 bytes, one more than a block can count, so
    // nothing is sent at all.
    EscTextLF(doc.dc(), QString(32767, u'x'));   // with LF one byte too many
    EXPECT_TRUE(logs.errText().contains(QStringLiteral("(frmTM88II_EscTextLF)")));
    EXPECT_TRUE(blocks(doc.view).isEmpty());
    // EscByte2: the first block stays sent when the second fails.
    EscByte2(doc.dc(), QByteArray(128 + 32768, 'y'));
    EXPECT_TRUE(logs.errText().contains(QStringLiteral("(frmTM88II_EscByte2)")));
    // The 128-byte first block was sent before the remaining 32768 bytes failed, and it is not
    // taken back.
    EXPECT_EQ(doc.view.document().rawBytes(), QByteArray(128, 'y'));
    // The caller's job goes on.
    EscText(doc.dc(), QStringLiteral("z"));
    // A failure does not end the document, so later calls on the same handle still add blocks.
    EXPECT_EQ(doc.view.document().rawBytes().right(1), QByteArray("z"));

    // A QR text too long for its store command: the rest is skipped and
    // ESC @ still goes; one box.
    const qsizetype before = boxes.boxes().size();
    HeldDocument qr;
    // 32765 characters plus 3 give a count of 32768, too large for the store command, so the text,
    // the caption, and every block after it are skipped except the final one.
    Esc_QRCode(qr.dc(), QString(32765, u'q'), QStringLiteral("never"));
    EXPECT_EQ(blocks(qr.view), (QStringList{QStringLiteral("1B 61 01"), QStringLiteral("1D 28 6B 03 00 31 43 07"), QStringLiteral("1B 40")}));
    EXPECT_EQ(boxes.boxes().size(), before + 1);
    EXPECT_TRUE(logs.errText().contains(QStringLiteral("(frmTM88II_Esc_QRCode)")));
    // A handle of 0 fails at once and raises one more box.
    Esc_QRCode(0, QStringLiteral("A"), QString());
    EXPECT_EQ(boxes.boxes().size(), before + 2);
}

// A receipt of raw blocks printed through CUPS: the printer gets the
// payloads, byte for byte and in order, without the block counts.
TEST(Passthrough, DocumentReachesThePrinterAsItsPayloads) {
    LayoutKit kit;
    PrintView view;
    view.setDeviceName(kit.printerQueue());
    view.setPreview(false);
    view.BeginDocument();
    const qint64 dc = view.DeviceContext();
    EscByte(dc, hex("1B 40"));
    EscTextLF(dc, QStringLiteral("牛肉麵 x2"));
    Esc_QRCode(dc, QStringLiteral("AB"), QStringLiteral("掃描"));
    EscByte2(dc, QByteArray(200, 'z'));
    // Read before EndDocument: these are the payloads the printer must receive.
    const QByteArray expected = view.document().rawBytes();
    ASSERT_TRUE(view.EndDocument()) << view.ErrorText().toStdString();
    // printedJobs(1) waits for one job to reach the queue.
    const QList<QByteArray> jobs = kit.printedJobs(1);
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_EQ(hexPairs(jobs.at(0)), hexPairs(expected));
    EXPECT_TRUE(matchesGoldenBytes(QStringLiteral("passthrough"), QStringLiteral("receipt"), jobs.at(0)));

    // A document of one empty block prints nothing and raises no error.
    view.BeginDocument();
    // One block with a count of zero: the document has items but no bytes to print.
    EscText(view.DeviceContext(), QString());
    EXPECT_TRUE(view.EndDocument()) << view.ErrorText().toStdString();
    EXPECT_EQ(view.errorsInDocument(), 0);
    ASSERT_TRUE(kit.waitPrinterIdle());
    // Still one job, so the empty document sent nothing to the queue.
    EXPECT_EQ(kit.printedJobs().size(), 1);
    EXPECT_TRUE(kit.errText().isEmpty()) << kit.errText().toStdString();
}

TEST(Passthrough, ChannelSplitsLongWritesIntoBlocks) {
    HeldDocument doc;
    PassthroughChannel ch(doc.view);
    ASSERT_TRUE(ch.open());
    const QByteArray big(70000, 'g');
    // A single write of 70000 bytes is split into blocks of at most 32767 bytes each.
    ASSERT_TRUE(ch.write(big));
    ASSERT_TRUE(ch.write(QByteArray("end")));
    QList<qsizetype> sizes;
    for (const PrintItem& it : doc.view.document().pages.at(0).items) sizes << it.raw.size();
    // 70000 − 2 × 32767 = 4466 bytes go in the third block, and the later write is a block of its
    // own, never joined to the one before it.
    EXPECT_EQ(sizes, (QList<qsizetype>{32767, 32767, 70000 - 2 * 32767, 3}));
    EXPECT_EQ(doc.view.document().rawBytes(), big + "end");
    EXPECT_TRUE(ch.finish());

    // An ended document takes nothing more.
    PassthroughChannel again(doc.view);
    // The channel is made before the document ends, but open runs after, so it sees the ended
    // document and fails.
    doc.view.EndDocument();
    EXPECT_FALSE(again.open());
    EXPECT_FALSE(again.write(QByteArray("x")));
    EXPECT_NE(again.lastError().number, 0);
}
