/*
 * Tests EscPosWriter, a chained writer that turns calls into ESC/POS bytes for a paper profile,
 * together with ColumnLine and PaperProfile. written() runs a chain into a QByteArray and returns
 * spaced hex, so most rows compare one chain with an expected hex string. The later tests point
 * the writer at channels instead: a capture channel, a mapped port file, a print view's
 * passthrough and a channel that fails. They check how writes are split and how a failed write
 * stops the chain. Rows carry __LINE__, so SCOPED_TRACE names the source line of a failing row.
 */
#include "devices/escpos_writer.h"

#include "core/cp950.h"
#include "platform/passthrough_channel.h"
#include "platform/port_channel.h"
#include "platform/print_view.h"
#include "support/test_channels.h"
#include "support/test_home.h"

#include <gtest/gtest.h>

#include <functional>

using namespace qdx;
using namespace qdxtest;

namespace {

// The default profile is 80 mm. Per the Profiles rows, its lines end in CR LF and its cut is ESC
// i, and the expected hex of the tests that use it depends on both.
QString written(const std::function<void(EscPosWriter&)>& fn, const PaperProfile& profile = PaperProfile::paper80()) {
    QByteArray out;
    EscPosWriter w(out, profile);
    fn(w);
    return hexPairs(out);
}

// Encodes the text as CP950 first, so an expected Chinese string compares as its two-byte codes: 中
// becomes A4 A4.
QString hexOf(const QString& text) { return hexPairs(toCp950(text).raw()); }

} // namespace

// Each call writes its command even when it repeats or undoes the one before, as
// bold(true).bold(false) shows. Values go in as they are: lineSpacing(70) writes 0x46, and
// position(300) writes 2C 01, low byte first. cut(CutForm::None) writes nothing. On this profile
// drawerPulse and bell write the same bytes. qrStore(n) writes n + 3 as its two-byte length, so 20
// gives 17 00, and qr(…, "AB") gives 05 00.
TEST(EscPosWriter, NamedCommands) {
    const struct {
        int line;
        std::function<void(EscPosWriter&)> fn;
        const char* hex;
    } rows[] = {
        {__LINE__, [](EscPosWriter& w) { w.init(); }, "1B 40"},
        {__LINE__, [](EscPosWriter& w) { w.align(Align::Left).align(Align::Centre).align(Align::Right); }, "1B 61 00 1B 61 01 1B 61 02"},
        {__LINE__, [](EscPosWriter& w) { w.bold(true).bold(false); }, "1B 45 01 1B 45 00"},
        {__LINE__, [](EscPosWriter& w) { w.underline(2); }, "1B 2D 02"},
        {__LINE__, [](EscPosWriter& w) { w.reverse(true).reverse(false); }, "1D 42 01 1D 42 00"},
        // Sizes come as pairs: ESC ! for one-byte, FS ! for two-byte characters.
        {__LINE__, [](EscPosWriter& w) { w.size(CharSize::Double); }, "1B 21 30 1C 21 0C"},
        {__LINE__, [](EscPosWriter& w) { w.size(CharSize::DoubleWidth); }, "1B 21 20 1C 21 04"},
        {__LINE__, [](EscPosWriter& w) { w.size(CharSize::DoubleHeight); }, "1B 21 10 1C 21 08"},
        {__LINE__, [](EscPosWriter& w) { w.size(CharSize::Normal); }, "1B 21 00 1C 21 00"},
        {__LINE__, [](EscPosWriter& w) { w.printMode(0x30).kanjiMode(0x0C); }, "1B 21 30 1C 21 0C"},
        {__LINE__, [](EscPosWriter& w) { w.characterScale(2, 3); }, "1D 21 12"},
        {__LINE__, [](EscPosWriter& w) { w.lineSpacing(70).lineSpacing(20).defaultLineSpacing(); }, "1B 33 46 1B 33 14 1B 32"},
        {__LINE__, [](EscPosWriter& w) { w.kanjiSpacing(1, 1).rightSpacing(1).kanjiSpacing(0, 0); }, "1C 53 01 01 1B 20 01 1C 53 00 00"},
        {__LINE__, [](EscPosWriter& w) { w.feed(4).feed(5); }, "1B 64 04 1B 64 05"},
        {__LINE__, [](EscPosWriter& w) { w.cut(); }, "1B 69 01"},   // the 80-mm profile's cut
        {__LINE__, [](EscPosWriter& w) { w.cut(CutForm::PartialGsV).cut(CutForm::FullGsV).cut(CutForm::None); }, "1D 56 01 1D 56 00"},
        {__LINE__, [](EscPosWriter& w) { w.codeTable(0).doubleByteText(true).doubleByteText(false); }, "1B 74 00 1C 26 1C 2E"},
        {__LINE__, [](EscPosWriter& w) { w.red(true).red(false); }, "1B 72 01 1B 72 00"},
        {__LINE__, [](EscPosWriter& w) { w.drawerPulse(); }, "1B 70 30 32 FA"},
        {__LINE__, [](EscPosWriter& w) { w.bell(); }, "1B 70 30 32 FA"},
        {__LINE__, [](EscPosWriter& w) { w.storedImage(1, 0); }, "1C 70 01 00"},
        {__LINE__, [](EscPosWriter& w) { w.position(60).position(300); }, "1B 24 3C 00 1B 24 2C 01"},
        {__LINE__, [](EscPosWriter& w) { w.barcodeHeight(80).barcodeWidth(2).hriPosition(2).hriFont(49); }, "1D 68 50 1D 77 02 1D 48 02 1D 66 31"},
        // CODE39 (system 4) ends its data with a zero byte; CODE128 (73) counts them.
        {__LINE__, [](EscPosWriter& w) { w.barcode(4, Cp950Bytes::ascii("AMT0350")); }, "1D 6B 04 41 4D 54 30 33 35 30 00"},
        {__LINE__, [](EscPosWriter& w) { w.barcode(73, Cp950Bytes::ascii("{A0350")); }, "1D 6B 49 06 7B 41 30 33 35 30"},
        {__LINE__, [](EscPosWriter& w) { w.barcode(2, 1, 80, 2, 73, QStringLiteral("12345")); },
         "1D 48 02 1D 66 01 1D 68 50 1D 77 02 1D 6B 49 05 31 32 33 34 35"},
        {__LINE__, [](EscPosWriter& w) { w.qr(50, 6, 49, "AB"); },
         "1D 28 6B 04 00 31 41 32 00 1D 28 6B 03 00 31 43 06 1D 28 6B 03 00 31 45 31 1D 28 6B 05 00 31 50 30 41 42 1D 28 6B 03 00 31 51 30"},
        {__LINE__, [](EscPosWriter& w) { w.qrModuleSize(7).qrStore(20).qrPrint(); },
         "1D 28 6B 03 00 31 43 07 1D 28 6B 17 00 31 50 30 1D 28 6B 03 00 31 51 30"},
        {__LINE__, [](EscPosWriter& w) { w.raw(QByteArray("\x00\xFF", 2)); }, "00 FF"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.line);
        EXPECT_EQ(written(r.fn), QString::fromLatin1(r.hex));
    }
}

// A refused argument throws before any byte is written, so out stays empty. If this failed, a
// half-written command would be left in the slip's stream ahead of whatever is written next.
TEST(EscPosWriter, ArgumentsOutOfRangeWriteNothing) {
    const struct {
        int line;
        std::function<void(EscPosWriter&)> fn;
    } rows[] = {
        {__LINE__, [](EscPosWriter& w) { w.lineSpacing(256); }},
        {__LINE__, [](EscPosWriter& w) { w.feed(-1); }},
        {__LINE__, [](EscPosWriter& w) { w.characterScale(9, 1); }},
        {__LINE__, [](EscPosWriter& w) { w.characterScale(1, 0); }},
        {__LINE__, [](EscPosWriter& w) { w.position(65536); }},
        {__LINE__, [](EscPosWriter& w) { w.barcode(4, Cp950Bytes::fromRaw(QByteArray("1\x00" "2", 3))); }},   // would end the data early
        {__LINE__, [](EscPosWriter& w) { w.barcode(73, Cp950Bytes::fromRaw(QByteArray(256, '1'))); }},
        {__LINE__, [](EscPosWriter& w) { w.qrStore(32765); }},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.line);
        QByteArray out;
        EscPosWriter w(out);
        EXPECT_THROW(r.fn(w), QdxError);
        EXPECT_TRUE(out.isEmpty());
    }
}

// The profile decides the line end: CR LF on the port profile, LF on the driver profile. An
// explicit LineEnd argument overrides the profile. text() adds no line end, which is why the
// dashes follow "ab" directly. rule(n, c) writes n copies of c, dashes by default, and then the
// profile's line end.
TEST(EscPosWriter, LinesEndAsTheProfileSays) {
    const auto& port = PaperProfile::paper80();
    const auto& driver = PaperProfile::byName(u"80mm-driver");
    EXPECT_EQ(written([](EscPosWriter& w) { w.line(QStringLiteral("中A")).newLine(); }, port), "A4 A4 41 0D 0A 0D 0A");
    EXPECT_EQ(written([](EscPosWriter& w) { w.line(QStringLiteral("中A")).newLine(); }, driver), "A4 A4 41 0A 0A");
    // A layout that mixes the two names the end.
    EXPECT_EQ(written([](EscPosWriter& w) { w.line(toCp950(QStringLiteral("x")), LineEnd::CrLf); }, driver), "78 0D 0A");
    EXPECT_EQ(written([](EscPosWriter& w) { w.text(QStringLiteral("ab")).rule(3).rule(2, '='); }, PaperProfile::paper58()),
              "61 62 2D 2D 2D 0D 0A 3D 3D 0D 0A");
    // No cut on the driver's profile.
    EXPECT_EQ(written([](EscPosWriter& w) { w.feed(5).cut(); }, driver), "1B 64 05");
}

// Widths are counted in CP950 bytes, so a Chinese character counts two. For example, 牛肉麵大碗 in a
// field of 7 keeps three characters (6 bytes); 大 would need bytes 7 and 8, so one blank fills byte
// 7. right(2, 3) then adds "  2". A number wider than its field keeps its leading digits (123456
// in 4 becomes 1234). A width of zero writes nothing, and so does a negative blank count.
TEST(EscPosWriter, ColumnLines) {
    const auto& p80 = PaperProfile::paper80();
    const auto& p58 = PaperProfile::paper58();
    const struct {
        int line;
        std::function<ColumnLine()> build;
        QString expected;   // as text; compared as CP950 bytes
    } rows[] = {
        // A Chinese name cut at an odd byte width: the half character is a blank.
        {__LINE__, [] { return ColumnLine().left(QStringLiteral("牛肉麵大碗"), 7).right(2, 3); }, QStringLiteral("牛肉麵   2")},
        {__LINE__, [] { return ColumnLine().left(QStringLiteral("A牛肉"), 4).text(QStringLiteral("|")); }, QStringLiteral("A牛 |")},
        {__LINE__, [] { return ColumnLine().right(QStringLiteral("牛肉"), 3).text(QStringLiteral("|")); }, QStringLiteral("牛 |")},
        // Right-aligned amounts, negative ones and ones too wide for the field.
        {__LINE__, [] { return ColumnLine().left(QStringLiteral("合計"), 6).right(1250, 7); }, QStringLiteral("合計     1250")},
        {__LINE__, [] { return ColumnLine().right(-35, 5).right(0, 2); }, QStringLiteral("  -35 0")},
        {__LINE__, [] { return ColumnLine().right(123456, 4); }, QStringLiteral("1234")},
        {__LINE__, [] { return ColumnLine().right(Q_INT64_C(-9223372036854775807) - 1, 21); }, QStringLiteral(" -9223372036854775808")},
        // Centred: the odd blank goes to the right.
        {__LINE__, [] { return ColumnLine().centre(QStringLiteral("中"), 5).text(QStringLiteral("|")); }, QStringLiteral(" 中  |")},
        {__LINE__, [] { return ColumnLine().centre(toCp950(QStringLiteral("收據")), 8); }, QStringLiteral("  收據  ")},
        {__LINE__, [] { return ColumnLine().left(toCp950(QStringLiteral("中")), 0).blanks(2).blanks(-1); }, QStringLiteral("  ")},
        // A full item line on each paper: name, quantity and amount fill the columns.
        {__LINE__, [&] { return ColumnLine().left(QStringLiteral("珍珠奶茶 半糖少冰加珍珠"), p80.columns() - 15).right(2, 5).right(90, 10); },
         QStringLiteral("珍珠奶茶 半糖少冰加珍珠        2        90")},
        // On 58 mm the name's field ends inside 珍: a blank takes its half.
        {__LINE__, [&] { return ColumnLine().left(QStringLiteral("珍珠奶茶 半糖少冰加珍珠"), p58.columns() - 12).right(2, 4).right(90, 8); },
         QStringLiteral("珍珠奶茶 半糖少冰加    2      90")},
    };
    // Each row is checked twice: its bytes against the CP950 encoding of the expected text, and
    // its width() against that text's width in bytes.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.line);
        ColumnLine l = r.build();
        EXPECT_EQ(hexPairs(l.bytes()).toStdString(), hexOf(r.expected).toStdString());
        EXPECT_EQ(l.width(), cp950Width(r.expected));
    }
    // The item lines are exactly as wide as their paper.
    EXPECT_EQ(rows[10].build().width(), 42);
    EXPECT_EQ(rows[11].build().width(), 32);

    QByteArray out;
    // Passing a ColumnLine to line() adds the profile's line end. Here that is CR LF, after 湯, one
    // pad blank and "  35".
    EscPosWriter(out, p58).line(ColumnLine().left(QStringLiteral("湯"), 3).right(35, 4));
    EXPECT_EQ(hexPairs(out), hexOf(QStringLiteral("湯   35\r\n")));
}

// Each profile names its parent. The driver profiles differ from their parent by LF line ends and
// no cut, and the kitchen profile differs from its parent by adding red print. Double width halves
// the columns (42 becomes 21); double height leaves them as they are.
TEST(EscPosWriter, Profiles) {
    const struct {
        const char16_t* name;
        const char* parent;
        int mm, normal, doubleWidth, paper, check, mealList, rule, kitchenRule;
        LineEnd end;
        CutForm cut;
        bool red;
    } rows[] = {
        {u"80mm", "escpos", 80, 42, 21, 42, 39, 34, 3680, 3680, LineEnd::CrLf, CutForm::EscI, false},
        {u"80mm-driver", "80mm", 80, 42, 21, 42, 39, 34, 3680, 3680, LineEnd::Lf, CutForm::None, false},
        {u"80mm-kitchen", "80mm-driver", 80, 42, 21, 42, 39, 34, 3680, 3680, LineEnd::Lf, CutForm::None, true},
        {u"58mm", "escpos", 58, 32, 16, 32, 32, 32, 2800, 2700, LineEnd::CrLf, CutForm::EscI, false},
        {u"58mm-driver", "58mm", 58, 32, 16, 32, 32, 32, 2800, 2700, LineEnd::Lf, CutForm::None, false},
    };
    for (const auto& r : rows) {
        const PaperProfile& p = PaperProfile::byName(r.name);
        SCOPED_TRACE(p.name().toStdString());
        EXPECT_EQ(p.parentName(), QLatin1String(r.parent));
        EXPECT_EQ(p.paperMm(), r.mm);
        EXPECT_EQ(p.columns(), r.normal);
        EXPECT_EQ(p.columns(CharSize::Double), r.doubleWidth);
        EXPECT_EQ(p.columns(CharSize::DoubleHeight), r.normal);
        EXPECT_EQ(p.ruledColumns(Ruling::Paper), r.paper);
        EXPECT_EQ(p.ruledColumns(Ruling::Check), r.check);
        EXPECT_EQ(p.ruledColumns(Ruling::MealList), r.mealList);
        EXPECT_EQ(p.lineTwips(DrawnLine::Rule), r.rule);
        EXPECT_EQ(p.lineTwips(DrawnLine::KitchenRule), r.kitchenRule);
        EXPECT_EQ(p.lineTwips(DrawnLine::EditionRule), 3800);
        EXPECT_EQ(p.lineEnd(), r.end);
        EXPECT_EQ(p.cutForm(), r.cut);
        EXPECT_EQ(p.codePage(), QStringLiteral("CP950"));
        EXPECT_EQ(p.supports(Feature::RedPrint), r.red);
        EXPECT_TRUE(p.supports(Feature::QrCode) && p.supports(Feature::DrawerPulse) && p.supports(Feature::PartialCut));
        EXPECT_FALSE(p.supports(Feature::FullCut));
    }
    EXPECT_EQ(PaperProfile::byName(u"58mm").lineTwips(DrawnLine::CheckItemTable), 2760);
    EXPECT_EQ(PaperProfile::byName(u"58mm").lineTwips(DrawnLine::CheckTotals), 2650);
    // 80mm-kitchen sets no CheckTotals length of its own, so it takes 80mm's value through
    // 80mm-driver.
    EXPECT_EQ(PaperProfile::byName(u"80mm-kitchen").lineTwips(DrawnLine::CheckTotals), 3500);   // inherited from 80mm
    EXPECT_EQ(PaperProfile::byName(u"escpos").lineTwips(DrawnLine::Rule), 0);                  // the root names no paper
    EXPECT_EQ(PaperProfile::names().first(), QStringLiteral("escpos"));
    // An unknown profile name throws; it never falls back to a default profile.
    EXPECT_THROW(PaperProfile::byName(u"76mm"), QdxError);
}

// On a channel each command and each line is one write, made at once.
TEST(EscPosWriter, ChannelSinksTakeOneWritePerCommandOrLine) {
    // Each character-size command of the size pair is its own write. A line's text and its CR LF
    // are a single write: 桌 is AE E0, followed by A, 1 and 0D 0A.
    CaptureChannel ch;
    ASSERT_TRUE(ch.open());
    EscPosWriter(ch).init().size(CharSize::Double).line(QStringLiteral("桌A1")).feed(4).cut();
    QStringList writes;
    for (const QByteArray& w : ch.record()->writes) writes << hexPairs(w);
    EXPECT_EQ(writes, (QStringList{"1B 40", "1B 21 30", "1C 21 0C", "AE E0 41 31 0D 0A", "1B 64 04", "1B 69 01"}));
}

TEST(EscPosWriter, FileChannelGetsTheBytes) {
    TestHome home;
    home.mapPort(QStringLiteral("COM3"), home.path(QStringLiteral("com3.bin")));
    PortChannel port(QStringLiteral("COM3"));
    ASSERT_TRUE(port.open());
    // 排骨飯 in a field of 5 keeps 排骨 (4 bytes), and a blank takes the fifth byte because 飯 would
    // need two. right(80, 4) adds "  80".
    EscPosWriter(port, PaperProfile::paper58()).init().line(ColumnLine().left(QStringLiteral("排骨飯"), 5).right(80, 4)).cut();
    // finish() is called, and must succeed, before the file is read.
    ASSERT_TRUE(port.finish());
    EXPECT_EQ(hexPairs(readAll(home.path(QStringLiteral("com3.bin")))), "1B 40 " + hexOf(QStringLiteral("排骨   80\r\n")) + " 1B 69 01");
}

TEST(EscPosWriter, PassthroughBlocksOnePerCommandOrLine) {
    PrintView view;
    view.setPreview(true);
    // The test begins the view's document before it opens the passthrough channel on it.
    view.BeginDocument();
    PassthroughChannel ch(view);
    ASSERT_TRUE(ch.open());
    EscPosWriter(ch, PaperProfile::byName(u"80mm-driver")).init().align(Align::Centre).line(QStringLiteral("結帳單")).feed(5);
    QStringList blocks;
    for (const PrintPage& page : view.document().pages)
        for (const PrintItem& it : page.items)
            if (it.kind == PrintItemKind::Raw) blocks << hexPairs(it.raw);
    // Each command or line becomes one Raw item in the view's document. The driver profile ends
    // the line with LF only.
    EXPECT_EQ(blocks, (QStringList{"1B 40", "1B 61 01", hexOf(QStringLiteral("結帳單\n")), "1B 64 05"}));
}

TEST(EscPosWriter, AFailedWriteStopsTheSlipWithTheChannelsError) {
    // The channel is set up so that its third write fails: init and align succeed, and the line is
    // the write that fails.
    FaultyChannel ch(3, false);
    ASSERT_TRUE(ch.open());
    EscPosWriter w(ch);
    try {
        w.init().align(Align::Left).line(QStringLiteral("never")).feed(4);
        FAIL() << "the third write should have failed";
    } catch (const QdxError& e) {
        // The writer throws a QdxError that carries the channel's own error number and
        // description, and the feed after the failed line is never attempted.
        EXPECT_EQ(e.number(), ch.lastError().number);
        EXPECT_EQ(e.description(), ch.lastError().description);
    }
    // Only the bytes of the two writes that succeeded are recorded, with nothing of the failed
    // line.
    EXPECT_EQ(hexPairs(ch.record()->bytes), "1B 40 1B 61 00");
}
