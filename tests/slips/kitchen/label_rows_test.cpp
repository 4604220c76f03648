// The port label rows: what each row draws for the line cases, notes and
// prices, heads and footers, add-on lines and their marks, and the menu
// remark lines, read from the document dump with a fixed clock, on both
// databases.
#include "slips/kitchen/label_rows.h"

#include "data/connection.h"
#include "data/qdx6_settings.h"
#include "slips/kitchen/label_form.h"
#include "slips/kitchen/label_port.h"
#include "support/kitchen_fixture.h"

using namespace qdx;
using namespace qdxtest;

namespace {

// Fixture instantiated once per database backend by QDX_SCHEMA_DB_BACKENDS at the end of the file;
// SetUp adds one empty order before any test adds its round, and the public wrappers below give
// the free function runCases the protected helpers it calls.
class LabelRows : public KitchenDbTest {
public:
    // Draws one label of `row` for the line `rno` of the round (port K1) on
    // a document of its own; the dump's texts, and where the record set was
    // left (its RNo) in `leftOn`.
    QStringList draw(const char* row, qint64 rno, const LabelRowArgs& args, bool* ok = nullptr, qint64* leftOn = nullptr) {
        // The form comes from labelForm; runCases calls unloadLabelForm after changing settings,
        // so the form used here is loaded with the case's settings.
        LabelForm& form = labelForm();
        // The record set holds the round's lines for table A1-1 at the fixed clock kTime on port
        // K1; the loop then steps forward to the wanted line, so a test can draw an add-on line as
        // well as the first.
        RecordSet rs = labelStampLines(QStringLiteral("A1-1"), QString::fromLatin1(kTime), QStringLiteral("K1"));
        while (!rs.eof() && rs.text(QStringLiteral("RNo")).toLongLong() != rno) rs.moveNext();
        // Non-fatal: if the RNo is not in the set, the draw still runs on an exhausted set and
        // leftOn reports -1.
        EXPECT_FALSE(rs.eof());
        PrintView& pv = form.view();
        // A fresh document for each draw, so lastDump below holds this row's texts alone and none
        // from an earlier draw in the same test.
        beginLabelDocument(pv, QString(), QStringLiteral("row"), true);
        // The policy is looked up by its row name ("PrintItem_P35", "PrintItem_WINL35" and so on);
        // its flag reaches the caller through ok, which every case expects to be true.
        const bool drawn = drawLabelRow(*labelRowPolicy(QString::fromLatin1(row)), form, rs, args);
        // The document is ended before the dump is read, so the texts returned below are this
        // document's.
        pv.EndDocument();
        if (ok) *ok = drawn;
        // -1 stands for a set run to its end; the tests compare leftOn with the drawn line's RNo
        // to show that reading the add-on lines after it leaves the cursor where it was.
        if (leftOn) *leftOn = rs.eof() ? -1 : rs.text(QStringLiteral("RNo")).toLongLong();
        return dumpTexts(lastDump());
    }
    // Defaults shared by the tests: split 0 draws the whole line while split n draws unit n
    // ("K1-0012-2" for split 2), and printQty 1 of totalQty 2 shows as "數.1/2" or "Q:1/2" in the
    // heads. sno is the print serial that add-on lines are marked with.
    static LabelRowArgs args(double split = 0, const char* sno = "0012", const char* type = "L90P35") {
        LabelRowArgs a;
        a.printSNo = QString::fromUtf8(sno);
        a.splitCount = split;
        a.custTotal = QStringLiteral("3");
        a.kpName = QStringLiteral("K1");
        a.totalQty = 2;
        a.printQty = 1;
        a.kportType = QString::fromUtf8(type);
        return a;
    }
    // Reads the mark column that the P40 row writes into add-on lines; an unmarked line yields an
    // empty string.
    QString ksMark(qint64 rno) {
        RecordSet rs = requireConnection().queryStatic(QStringLiteral("SELECT KSMark FROM ORDERI WHERE RNo = ?"), {rno});
        return rs.text(QStringLiteral("KSMark"));
    }
public:
    void setParamFor(const QString& id, const QString& value) { setParam(id, value); }
    // Adds a round on table A1-1 at kTime and returns the new lines' RNos in the order given; the
    // cases draw the first.
    QList<qint64> round(const QList<KLine>& lines) { return addRound(QStringLiteral("A1-1"), QString::fromLatin1(kTime), lines); }
    using KitchenDbTest::lastDump;
    using KitchenDbTest::dumpTexts;

protected:
    // Returns early when the backend is skipped or the base set-up failed, so no order is added to
    // an unusable database.
    void SetUp() override {
        KitchenDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        addOrder({});
    }
};

// One row case: the line(s) of the round (the first is drawn), the
// row's arguments, the settings, and the dump's texts joined by " | ".
struct RowCase {
    const char* what;
    const char* row;
    QList<KLine> lines;
    // 0 draws the whole line, n draws unit n. In L35 a unit shows the unit price plus the add-ons,
    // 100 + 10 = $110, while the whole line of 2 shows 2 × 100 = $200 without them.
    double split = 0;
    const char* sno = "0012";
    const char* type = "L90P35";
    // Add-on text handed to the row as it stands; its trailing blank does not reach the brackets,
    // so "加蛋 " prints as "[加蛋]".
    const char* a1t1 = "";
    double a1Amt = 0;
    // Stored as KPLabelNoPrice; "Y" drops the price from the texts.
    const char* noPrice = "N";
    // nullptr leaves SlipRemark1 unset; a text turns the WINP35 footer into "[A1]" followed by the
    // remark, which L35 ignores.
    const char* slipRemark = nullptr;
    // Copied into the global HideTimeMark, not into xxPARAM; "A" changes how the table sequence is
    // numbered in the head.
    const char* hideTimeMark = "N";
    const char* hideCheckNo = "";
    const char* expected = "";
};

// Copy-and-set helpers for KLine fields past those a brace list fills. A table sequence shows
// zero-padded in the heads: 7 gives "12:34-007" and "[A1-007]" in WINP35, and 61 gives "番號:0061".
KLine withSeq(KLine l, int seq) {
    l.tblSeq = seq;
    return l;
}
KLine withDelMark(KLine l, const char* mark) {
    l.delMark = mark;
    return l;
}
KLine withTypeNo(KLine l, int typeNo) {
    l.typeNo = typeNo;
    return l;
}

// Joins the dump's texts with " | ", the form the expected strings are written in.
QString joined(const QStringList& l) { return l.join(QStringLiteral(" | ")); }

// Declared here so that the two tests above its definition can call it.
void runCases(LabelRows& t, const QList<RowCase>& cases);

const QString kHead = QStringLiteral("12:34-001 數.1/2");

// Each case draws the first line of a fresh round with a WIN row. Rush lines (quantity 0, amount
// 0) take a "[快]" prefix, and return lines (negative quantity) take "[退]" and show their quantity
// as "2份".
TEST_P(LabelRows, WinRowsItemLinesNotesPricesAndFooters) {
    const QList<RowCase> cases = {
        {.what = "P35 unit of a split line", .row = "PrintItem_WINP35", .lines = {{"牛肉麵", 2, "", 100, -1, "/小辣"}}, .split = 1, .expected = "12:34-001 數.1/2 | 牛肉麵 [小辣] $100 | [A1-001]"},
        {.what = "P35 whole line of 1", .row = "PrintItem_WINP35", .lines = {{"牛肉麵", 1, "", 100, -1, "小辣"}}, .expected = "12:34-001 數.1/2 | 牛肉麵  [小辣] $100 | [A1-001]"},
        {.what = "L35 whole line of 1", .row = "PrintItem_WINL35", .lines = {{"牛肉麵", 1, "", 100, -1, "小辣"}}, .expected = "12:34-001 數.1/2 | 牛肉麵x1[小辣] $100 | [A1-001]"},
        {.what = "L35 unit: no blank, unit price with add-ons", .row = "PrintItem_WINL35", .lines = {{"牛肉麵", 2, "", 100}}, .split = 2, .a1t1 = "加蛋 ", .a1Amt = 10,
         .expected = "12:34-001 數.1/2 | 牛肉麵[加蛋] $110 | [A1-001]"},
        {.what = "L35 whole line: amount without add-ons", .row = "PrintItem_WINL35", .lines = {{"牛肉麵", 2, "", 100}}, .a1t1 = "加蛋 ", .a1Amt = 10,
         .expected = "12:34-001 數.1/2 | 牛肉麵x2[加蛋] $200 | [A1-001]"},
        {.what = "P35 whole line of 2", .row = "PrintItem_WINP35", .lines = {{"牛肉麵", 2, "", 100}}, .expected = "12:34-001 數.1/2 | 牛肉麵x2 $100 | [A1-001]"},
        {.what = "remark of blanks: no brackets", .row = "PrintItem_WINP35", .lines = {{"牛肉麵", 1, "", 100, -1, "   "}}, .expected = "12:34-001 數.1/2 | 牛肉麵   $100 | [A1-001]"},
        {.what = "add-on text, empty remark", .row = "PrintItem_WINP35", .lines = {{"牛肉麵", 1, "", 100}}, .a1t1 = "加蛋-全熟*2 可樂 ", .a1Amt = 30,
         .expected = "12:34-001 數.1/2 | 牛肉麵  [加蛋-全熟*2 可樂] $130 | [A1-001]"},
        {.what = "no price", .row = "PrintItem_WINP35", .lines = {{"牛肉麵", 1, "", 100, -1, "小辣"}}, .noPrice = "Y", .expected = "12:34-001 數.1/2 | 牛肉麵  [小辣] | [A1-001]"},
        {.what = "no price L35", .row = "PrintItem_WINL35", .lines = {{"牛肉麵", 1, "", 100}}, .noPrice = "Y", .expected = "12:34-001 數.1/2 | 牛肉麵x1 | [A1-001]"},
        {.what = "rush", .row = "PrintItem_WINP35", .lines = {{"牛肉麵", 0, "", 100, 0, "小辣"}}, .expected = "12:34-001 數.1/2 | [快]牛肉麵[小辣] | [A1-001]"},
        {.what = "return", .row = "PrintItem_WINL35", .lines = {{"牛肉麵", -2, "", 100}}, .expected = "12:34-001 數.1/2 | [退]牛肉麵 2份 | [A1-001]"},
        {.what = "caption after the name, table sequence 7", .row = "PrintItem_WINP35", .lines = {withSeq({"牛肉麵", 1, "", 100, -1, nullptr, "大"}, 7)},
         .expected = "12:34-007 數.1/2 | 牛肉麵大   $100 | [A1-007]"},
        {.what = "footer with SlipRemark1", .row = "PrintItem_WINP35", .lines = {{"牛肉麵", 1, "", 100}}, .slipRemark = "謝謝光臨",
         .expected = "12:34-001 數.1/2 | 牛肉麵   $100 | [A1] | 謝謝光臨            "},
        {.what = "L35 ignores SlipRemark1", .row = "PrintItem_WINL35", .lines = {{"牛肉麵", 1, "", 100}}, .slipRemark = "謝謝光臨",
         .expected = "12:34-001 數.1/2 | 牛肉麵x1 $100 | [A1-001]"},
    };
    runCases(*this, cases);
}

// With HideTimeMark "A" a sequence of 60 shows 0060 and 61 shows 0001, and P40 shows 120 as N0060,
// so sequences past 60 count again from 1. A P35 whole line lists its add-on lines after the price
// ("/加蛋*2-全熟"), while a unit draw lists none.
TEST_P(LabelRows, P35AndP40HeadsNamesAndLimits) {
    const QList<RowCase> cases = {
        {.what = "P35 unit 2 of 3", .row = "PrintItem_P35", .lines = {{"牛肉麵", 3, "", 100}, {"加蛋", 2, "A1", 10, -1, "全熟"}}, .split = 2,
         .expected = "K1-0012-2 12:34 | 桌: A1-1 | 牛肉麵 |  $100"},
        {.what = "P35 whole line with its add-on", .row = "PrintItem_P35", .lines = {{"牛肉麵", 3, "", 100}, {"加蛋", 2, "A1", 10, -1, "全熟"}},
         .expected = "K1-0012 [12:34] | 桌: A1-1 | 牛肉麵x3 |  $300 | /加蛋*2-全熟"},
        {.what = "P35 unit name of 7 stands alone", .row = "PrintItem_P35", .lines = {{"一二三四五六七", 2, "", 100, -1, "辣"}}, .split = 1,
         .expected = "K1-0012-1 12:34 | 桌: A1-1 | 一二三四五六七 | [辣] $100"},
        {.what = "P35 unit name of 8 in one line", .row = "PrintItem_P35", .lines = {{"一二三四五六七八", 2, "", 100, -1, "辣"}}, .split = 1,
         .expected = "K1-0012-1 12:34 | 桌: A1-1 | 一二三四五六七八[辣] $100"},
        {.what = "P35 whole name of 6 stands alone", .row = "PrintItem_P35", .lines = {{"一二三四五六", 1, "", 100}},
         .expected = "K1-0012 [12:34] | 桌: A1-1 | 一二三四五六x1 |  $100"},
        {.what = "P35 whole name of 7 in one line", .row = "PrintItem_P35", .lines = {{"一二三四五六七", 1, "", 100}},
         .expected = "K1-0012 [12:34] | 桌: A1-1 | 一二三四五六七x1 $100"},
        {.what = "P35 no price, no remark: no second line", .row = "PrintItem_P35", .lines = {{"牛肉麵", 1, "", 100}}, .noPrice = "Y",
         .expected = "K1-0012 [12:34] | 桌: A1-1 | 牛肉麵x1"},
        // "[招待]" makes the name 7 characters long: one paragraph.
        {.what = "free line", .row = "PrintItem_P35", .lines = {withDelMark({"牛肉麵", 1, "", 100, 0}, "f")}, .noPrice = "Y",
         .expected = "K1-0012 [12:34] | 桌: A1-1 | 牛肉麵[招待]x1 "},
        {.what = "free mark with an amount", .row = "PrintItem_P35", .lines = {withDelMark({"牛肉麵", 1, "", 100, 5}, "F")}, .noPrice = "Y",
         .expected = "K1-0012 [12:34] | 桌: A1-1 | 牛肉麵x1"},
        {.what = "market price", .row = "PrintItem_P35", .lines = {{"石斑", 1, "", 380, -1, nullptr, "時價"}},
         .expected = "K1-0012 [12:34] | 桌: A1-1 | 石斑-時價(380)x1 $380"},
        {.what = "P35 rush ends the label", .row = "PrintItem_P35", .lines = {{"牛肉麵", 0, "", 100, 0}, {"加蛋", 1, "A1", 10}},
         .expected = "K1-0012 [12:34] | 桌: A1-1 | [快]牛肉麵"},
        {.what = "P35 return with add-ons", .row = "PrintItem_P35", .lines = {{"牛肉麵", -1, "", 100, -100, "辣"}, {"加蛋", 1, "A1", 10}},
         .expected = "K1-0012 [12:34] | 桌: A1-1 | [退]牛肉麵 1份[辣] | /加蛋"},
        {.what = "P35 of type WINP35", .row = "PrintItem_P35", .lines = {withSeq({"牛肉麵", 1, "", 100}, 61)}, .type = "WINP35",
         .expected = "[A1] 12:34 | 番號:0061 數.1/2 | 牛肉麵x1 |  $100"},
        {.what = "WINP35 head with SlipRemark1 and HideCheckNo", .row = "PrintItem_P35", .lines = {{"牛肉麵", 1, "", 100}}, .type = "WINP35",
         .slipRemark = "謝謝", .hideCheckNo = "Y", .expected = "謝謝                 | 號:12301  數.1/2 | 牛肉麵x1 |  $100"},
        {.what = "HideTimeMark A: 60", .row = "PrintItem_P35", .lines = {withSeq({"牛肉麵", 1, "", 100}, 60)}, .type = "WINP35", .hideTimeMark = "A",
         .expected = "[A1] 12:34 | 番號:0060 數.1/2 | 牛肉麵x1 |  $100"},
        {.what = "HideTimeMark A: 61", .row = "PrintItem_P35", .lines = {withSeq({"牛肉麵", 1, "", 100}, 61)}, .type = "WINP35", .hideTimeMark = "A",
         .expected = "[A1] 12:34 | 番號:0001 數.1/2 | 牛肉麵x1 |  $100"},
        {.what = "HideTimeMark A: 120", .row = "PrintItem_P40", .lines = {withSeq({"牛肉麵", 1, "", 100}, 120)}, .hideTimeMark = "A",
         .expected = " A1 N0060 | 12/14 12:34  Q:1/2 | 牛肉麵   $100"},
        {.what = "P40 whole line of 2 with its add-ons", .row = "PrintItem_P40", .lines = {{"牛肉麵", 2, "", 100, -1, "辣"}, {"加蛋", 1, "AN", 10}, {"可樂", 1, "TN", 20, -1, "去冰"}},
         .expected = " A1 N0001 | 12/14 12:34  Q:1/2 | 牛肉麵x2[辣] $200 | /加蛋/可樂-去冰"},
        {.what = "P40 unit", .row = "PrintItem_P40", .lines = {{"牛肉麵", 2, "", 100, -1, "辣"}, {"加蛋", 1, "A1", 10}}, .split = 1,
         .expected = " A1 N0001 | 12/14 12:34  Q:1/2 | 牛肉麵[辣] $100"},
        {.what = "P40 no price", .row = "PrintItem_P40", .lines = {{"牛肉麵", 1, "", 100}}, .noPrice = "Y", .expected = " A1 N0001 | 12/14 12:34  Q:1/2 | 牛肉麵  "},
    };
    runCases(*this, cases);
}

// Each case starts from empty ORDERI and xxPARAM tables, so no line or setting of one case reaches
// the next; the form is unloaded after the settings change so that the draw reads them.
void runCases(LabelRows& t, const QList<RowCase>& cases) {
    for (const RowCase& c : cases) {
        requireConnection().execute(QStringLiteral("DELETE FROM ORDERI"));
        requireConnection().execute(QStringLiteral("DELETE FROM xxPARAM"));
        t.setParamFor(QStringLiteral("KPLabelNoPrice"), QString::fromUtf8(c.noPrice));
        if (c.slipRemark) t.setParamFor(QStringLiteral("SlipRemark1"), QString::fromUtf8(c.slipRemark));
        // HideTimeMark and HideCheckNo are globals and are set on every case, so a value from an
        // earlier case never lingers.
        HideTimeMark = QString::fromUtf8(c.hideTimeMark);
        HideCheckNo = QString::fromUtf8(c.hideCheckNo);
        unloadLabelForm();
        const QList<qint64> rnos = t.round(c.lines);
        LabelRowArgs a = LabelRows::args(c.split, c.sno, c.type);
        a.a1t1 = QString::fromUtf8(c.a1t1);
        a.a1Amt = c.a1Amt;
        bool ok = false;
        qint64 leftOn = 0;
        EXPECT_EQ(joined(t.draw(c.row, rnos[0], a, &ok, &leftOn)), QString::fromUtf8(c.expected)) << c.what;
        EXPECT_TRUE(ok) << c.what;
        // The row reads the following lines for their add-ons, yet must leave the record set on
        // the line it drew.
        EXPECT_EQ(leftOn, rnos[0]) << c.what << ": the record set stays on the line";
    }
}

TEST_P(LabelRows, AddOnLinesAreMarkedUnlessReprinted) {
    const QList<qint64> r = round({{"牛肉麵", 1, "", 100}, {"加蛋", 1, "A1", 10}, {"可樂", 2, "T1", 20}, {"炒飯", 1, "", 80}});
    qint64 leftOn = 0;
    // The serial "補0007" draws without marking any line.
    draw("PrintItem_P35", r[0], args(0, "補0007"), nullptr, &leftOn);
    EXPECT_EQ(ksMark(r[1]), QString()) << "a reprint marks nothing";
    // A first-print serial marks each following add-on line with "0012".
    draw("PrintItem_P40", r[0], args(0, "0012"), nullptr, &leftOn);
    EXPECT_EQ(leftOn, r[0]);
    EXPECT_EQ(ksMark(r[1]), QStringLiteral("0012"));
    EXPECT_EQ(ksMark(r[2]), QStringLiteral("0012"));
    EXPECT_EQ(ksMark(r[3]), QString()) << "the next item is not an add-on";
    EXPECT_EQ(ksMark(r[0]), QString()) << "the row does not mark its own line";
    // An add-on drawn as a line of its own folds nothing.
    const QStringList t = draw("PrintItem_P35", r[1], args(0, "0013"), nullptr, &leftOn);
    EXPECT_EQ(leftOn, r[1]);
    EXPECT_FALSE(joined(t).contains(QStringLiteral("/可樂")));
    EXPECT_EQ(ksMark(r[2]), QStringLiteral("0012"));
}

// With KPLabelHRemark Y the order remark "R" prints as "*R*". A guest count of "0" prints no guest
// line, while "3" adds "*3位" above the remark.
TEST_P(LabelRows, P40OrderRemarkAndGuests) {
    round({{"牛肉麵", 1, "", 100}});
    setParam(QStringLiteral("KPLabelHRemark"), QStringLiteral("Y"));
    LabelRowArgs a = args();
    a.hRemark = QStringLiteral("R");
    a.custTotal = QStringLiteral("0");
    // The round has one line, so the first RNo in ORDERI is the one to draw.
    const qint64 rno = requireConnection().queryStatic(QStringLiteral("SELECT RNo FROM ORDERI"), {}).text(QStringLiteral("RNo")).toLongLong();
    EXPECT_EQ(joined(draw("PrintItem_P40", rno, a)), QStringLiteral(" A1 N0001 | 12/14 12:34  Q:1/2 | *R* | 牛肉麵   $100"));
    a.custTotal = QStringLiteral("3");
    EXPECT_EQ(joined(draw("PrintItem_P40", rno, a)), QStringLiteral(" A1 N0001 | 12/14 12:34  Q:1/2 | *3位 | *R* | 牛肉麵   $100"));
}

// The menu remark of the line's item is split at "@" and "/": the first part replaces the name and
// takes the caption in brackets, and the others become cells, at most seven (the eighth part of
// "杯@1/2/…/8" is dropped). With KPPrintMenuRemark N, or with no menu row, the line's own name
// "紅茶[中]" stays.
TEST_P(LabelRows, RimbMenuRemarkLinesAndTheAtRule) {
    const struct {
        const char* what;
        const char* menuFlag;
        const char* menuRemark;   // nullptr: no menu row
        const char* cells;
    } cases[] = {
        {"@ splits name and first line", "Y", "小杯@去冰/半糖/珍珠", "小杯[中] / 去冰 / 半糖 / 珍珠"},
        {"eight parts: seven lines", "Y", "杯@1/2/3/4/5/6/7/8", "杯[中] / 1 / 2 / 3 / 4 / 5 / 6 / 7"},
        {"no @: the first part is the name", "Y", "大杯/少冰", "大杯[中] / 少冰"},
        {"menu remark off: no query, no lines", "N", "小杯@去冰", "紅茶[中]"},
        {"not in the menu", "Y", nullptr, "紅茶[中]"},
    };
    // CurStoreID is the first text of the RIMB40 head, as checked below.
    CurStoreID = QStringLiteral("S01");
    for (const auto& c : cases) {
        requireConnection().execute(QStringLiteral("DELETE FROM ORDERI"));
        requireConnection().execute(QStringLiteral("DELETE FROM MENUITEM"));
        requireConnection().execute(QStringLiteral("DELETE FROM xxPARAM"));
        setParam(QStringLiteral("KPPrintMenuRemark"), QString::fromUtf8(c.menuFlag));
        if (c.menuRemark) addMenuItem(1, QStringLiteral("紅茶"), QString::fromUtf8(c.menuRemark));
        unloadLabelForm();
        const QList<qint64> r = round({{"紅茶", 1, "", 30, -1, nullptr, "中"}});
        bool ok = false;
        const QStringList texts = draw("PrintItem_RIMB40", r[0], args(), &ok);
        EXPECT_TRUE(ok) << c.what;
        // The head texts are the same in every case; only the cells change.
        EXPECT_EQ(joined(texts), QStringLiteral("%1 | 12/14 12:34 | [A1-1] | 1/2").arg(CurStoreID)) << c.what;
        EXPECT_EQ(dumpCells(lastDump()).join(QStringLiteral(" / ")), QString::fromUtf8(c.cells)) << c.what;
    }
}

// The item's name has an apostrophe and two menu rows (5 and 950) carry it; the cells come from
// row 5, with the line's own remark "少鹽" placed between the name "例湯" and the menu part "熱".
TEST_P(LabelRows, MenuRemarkOfASetPartAndAnOddTypeNumber) {
    setParam(QStringLiteral("KPPrintMenuRemark"), QStringLiteral("Y"));
    addMenuItem(5, QStringLiteral("湯'品"), QStringLiteral("例湯@熱"));
    addMenuItem(950, QStringLiteral("湯'品"), QStringLiteral("不取@x"));
    const QList<qint64> r = round({withTypeNo({"湯'品", 1, "S2", 0, -1, "少鹽"}, 77)});
    draw("PrintItem_RIMB40", r[0], args());
    EXPECT_EQ(dumpCells(lastDump()).join(QStringLiteral(" / ")), QStringLiteral("例湯 / 少鹽 / 熱"));
}

// Instantiates every TEST_P of LabelRows once for each database backend.
QDX_SCHEMA_DB_BACKENDS(LabelRows);

} // namespace
