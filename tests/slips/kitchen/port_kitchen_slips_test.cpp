// The kitchen slip by port with its item strips, and the kitchen lists,
// written to a port: whole streams, numbering per port and day, reprints,
// returned lines, long names, which lines a list reads, the 58-mm
// hand-over, and the failure roads.
#include "slips/kitchen/port_kitchen_slips.h"

#include "common/fixed_width.h"
#include "slips/port_slip_fixture.h"

#include <QFile>

using namespace qdx;
using namespace qdxtest;

namespace {

// Prints order A1-1 to a kitchen port. listSlip builds the expected whole-list stream and strip
// builds one expected item strip, so each test compares complete byte output.
class PortKitchenSlip : public PortSlipTest {
protected:
    // The field order is order, time, kitchen port, printer port, list flag and item-strip flag.
    // The defaults are K1, LPT1, list Y and strips N.
    PortKitchenArgs args(const QString& kport = QStringLiteral("K1"), const QString& list = QStringLiteral("Y"),
                         const QString& items = QStringLiteral("N")) {
        return {QStringLiteral("A1-1"), QStringLiteral("12:30:00"), kport, QStringLiteral("LPT1"), list, items};
    }
    // The count goes in the footer and is passed separately, because sub-lines such as "  ->少辣"
    // are not items.
    static Stream listSlip(const QString& title, const QStringList& itemLines, int count) {
        Stream e;
        e.reset().wide().spacing(70).line(QStringLiteral(" <<") + title + QStringLiteral(">>"));
        e.dbl().line(QStringLiteral("桌次: [A1-1]")).normal().spacing(70).line(QStringLiteral(" "));
        e.line(QStringLiteral("點單人員: S07")).line(QStringLiteral("點單時間: 12:30"));
        e.spacing(20).line(QString(15, QLatin1Char(' ')) + QStringLiteral("品名 x數量 ")).rule(42);
        e.spacing(80).wide();
        for (const QString& l : itemLines) e.line(l);
        e.normal().rule(42).spacing(20).line(QStringLiteral("  <本次點單共%1項>").arg(count));
        e.spacing(70).line(QStringLiteral("  <2026/12/14>")).end(5);
        return e;
    }
    // Appends to e without a reset, so the caller resets once before the first strip. Print time
    // and date are fixed in the expected text.
    static void strip(Stream& e, const QString& title, int n, const QStringList& textLines) {
        e.dbl().line(QStringLiteral("     [A1-1]")).normal().empty().spacing(70);
        e.line(QStringLiteral(" 點單時間:12:30") + QString(10, QLatin1Char(' ')) + QStringLiteral("印單時間:09:08:07"));
        e.line(QStringLiteral(" 出菜單號:") + title + QStringLiteral(" 第%1項").arg(n)).rule(42).dbl();
        for (const QString& l : textLines) e.line(l);
        e.normal().rule(42).line(QStringLiteral("  <2026/12/14>")).end(5);
    }
};

// When no line belongs to K1, only the fixed reset bytes are written, the call still succeeds, and
// no number is drawn.
TEST_P(PortKitchenSlip, RoundWithoutALineForThePortSendsOnlyTheReset) {
    order({});
    lines(QStringLiteral("A1-1"), QStringLiteral("12:30:00"), {{"麵", "", 1, 100, "", "", "", "K2"}});
    EXPECT_TRUE(TM_LPTKPort(*form_, args()));
    EXPECT_EQ(written(), QByteArray::fromHex("1B401B6100"));
    EXPECT_EQ(form_->KPortSlipNo, 0);
}

// Numbers run per port: K1 gets 0001, K2 gets its own 0001, and K1 then gets 0002.
TEST_P(PortKitchenSlip, ListSlipNumberedPerPortAndDay) {
    order({});
    lines(QStringLiteral("A1-1"), QStringLiteral("12:30:00"),
          {{"牛肉麵", "S2", 1, 100, "大", "少辣"}, {"加蛋", "A1", 1, 20}, {"炒飯", "", 2, 200, "", "", "", "K2"}});
    ASSERT_TRUE(TM_LPTKPort(*form_, args()));
    EXPECT_EQ(written(), listSlip(QStringLiteral("K1出菜單-0001"),
                                  {QStringLiteral(" -牛肉麵-大 x1"), QStringLiteral("  ->少辣"), QStringLiteral(" (加蛋)  x1")}, 2)
                             .bytes());
    EXPECT_EQ(form_->OrderSlipTitle, QStringLiteral("K1出菜單-0001"));
    EXPECT_EQ(form_->OrderSlipTime, QStringLiteral("12:30"));

    // Captures the channel each call opens; last() is the most recent one.
    ScopedChannels capture;
    ASSERT_TRUE(TM_LPTKPort(*form_, args(QStringLiteral("K2"))));
    EXPECT_EQ(capture.last()->writes, listSlip(QStringLiteral("K2出菜單-0001"), {QStringLiteral("炒飯 x2")}, 1).writes());
    ASSERT_TRUE(TM_LPTKPort(*form_, args()));
    EXPECT_EQ(form_->KPortSlipNo, 2);
    EXPECT_EQ(form_->OrderSlipTitle, QStringLiteral("K1出菜單-0002"));
}

TEST_P(PortKitchenSlip, MarkedRoundIsAReprintAndDrawsNoNumber) {
    order({});
    // The 0005 on the first line marks the round as a reprint. The title becomes 補印單-0005,
    // KPortSlipNo takes 5, and the next round still gets 0001.
    lines(QStringLiteral("A1-1"), QStringLiteral("12:30:00"), {{"麵", "", 1, 100, "", "", "", "K1", "0005"}, {"湯"}});
    ScopedChannels capture;
    ASSERT_TRUE(TM_LPTKPort(*form_, args()));
    EXPECT_EQ(capture.last()->writes, listSlip(QStringLiteral("K1補印單-0005"), {QStringLiteral("麵 x1"), QStringLiteral("湯 x1")}, 2).writes());
    EXPECT_EQ(form_->KPortSlipNo, 5);
    lines(QStringLiteral("A1-1"), QStringLiteral("12:40:00"), {{"飯"}});
    PortKitchenArgs next = args();
    next.orderTime = QStringLiteral("12:40:00");
    ASSERT_TRUE(TM_LPTKPort(*form_, next));
    EXPECT_EQ(form_->OrderSlipTitle, QStringLiteral("K1出菜單-0001"));
}

TEST_P(PortKitchenSlip, SortByTypeSettingOrdersByTypeThenName) {
    order({});
    lines(QStringLiteral("A1-1"), QStringLiteral("12:30:00"),
          {{.name = "B麵", .typeNo = 2}, {.name = "B湯", .typeNo = 1}, {.name = "A飯", .typeNo = 1}});
    // A lowercase "y" is accepted. The lines sort by typeNo, then name: A飯(1), B湯(1), B麵(2).
    ASSERT_TRUE(SetParamValue(QStringLiteral("KPSortByType"), QStringLiteral("y")));
    ScopedChannels capture;
    ASSERT_TRUE(TM_LPTKPort(*form_, args()));
    EXPECT_EQ(capture.last()->writes,
              listSlip(QStringLiteral("K1出菜單-0001"), {QStringLiteral("A飯 x1"), QStringLiteral("B湯 x1"), QStringLiteral("B麵 x1")}, 3).writes());
}

// With strips on and the list off, each line prints as its own strip, numbered 第1項 and 第2項, under
// one shared title.
TEST_P(PortKitchenSlip, StripsForAReturnAndALongName) {
    const QString longName = QStringLiteral("一二三四五六七八九十").repeated(4) + QStringLiteral("甲乙丙丁戊");   // 45 characters
    order({});
    lines(QStringLiteral("A1-1"), QStringLiteral("12:30:00"), {{"退菜", "", -2, -200, "", "太鹹"}});
    // Inserted directly so that the add-on row carries ListNo 2 and a NULL OPDate.
    exec(QStringLiteral("INSERT INTO ORDERI (OrderPID, OrderTime, ListNo, ItemName, ItemType, Qty, Amt, KPort, OPDate)"
                        " VALUES ('A1-1', '12:30:00', 2, ?, 'A1', 1, 0, 'K1', NULL)"),
         {longName});
    ScopedChannels capture;
    ASSERT_TRUE(TM_LPTKPort(*form_, args(QStringLiteral("K1"), QStringLiteral("N"), QStringLiteral("Y"))));
    Stream e;
    e.reset();
    // The return prints "[退]" and "-2份!", padded to 40 columns, with the remark on its own line.
    strip(e, QStringLiteral("K1出菜單-0001"), 1, {AlignLeft(QStringLiteral("[退] 退菜 -2份!"), 40), QStringLiteral(" <太鹹>")});
    // The text is 2+45+5 = 52 characters. The first 20 are padded to 40 columns, the next 20 form
    // the second line, and the last 12, including " x1", are not printed.
    const QString text = QStringLiteral(" (") + longName + QStringLiteral(")  x1");
    strip(e, QStringLiteral("K1出菜單-0001"), 2, {AlignLeft(text.left(20), 40), text.mid(20, 20)});
    EXPECT_EQ(capture.last()->writes, e.writes());
    // The progress caption shows the strip index over the total, then the name.
    EXPECT_EQ(form_->elaMsg.caption, QStringLiteral("項次[2/2]:") + longName);
}

TEST_P(PortKitchenSlip, FailedStripIsLoggedTheOthersPrintAndTheResultIsFalse) {
    order({});
    lines(QStringLiteral("A1-1"), QStringLiteral("12:30:00"), {{"麵"}, {"湯"}});
    // Writes on the faulty channel fail at write 5. The first strip fails and is logged with its
    // index and name, the second still prints, the channel is finished, and the call returns
    // false.
    ScopedChannels faulty(5, false);   // the first strip's order line
    EXPECT_FALSE(TM_LPTKPort(*form_, args(QStringLiteral("K1"), QStringLiteral("N"), QStringLiteral("Y"))));
    EXPECT_TRUE(errText().contains(QStringLiteral("frmTM88II_TM_LPTKPortItem")));
    EXPECT_TRUE(logText().contains(QStringLiteral("列印錯誤-> 項次[1/2]:麵")));
    const QList<QByteArray> w = faulty.last()->writes;
    EXPECT_TRUE(w.contains(big5(QStringLiteral(" 出菜單號:K1出菜單-0001 第2項")) + "\r\n"));
    EXPECT_FALSE(w.contains(big5(QStringLiteral(" 出菜單號:K1出菜單-0001 第1項")) + "\r\n"));
    EXPECT_TRUE(faulty.last()->finished);
}

// ---- kitchen lists ----

class PortKitchenList : public PortSlipTest {
protected:
    // The order is A1-7 with seq 7. A 12:05:33 round holds a main line, an AK add-on, a line on
    // port 補單 and a BAR line, and a later round holds 湯.
    void SetUp() override {
        PortSlipTest::SetUp();
        // Returning here keeps the order from being written after the base setup skipped or
        // failed.
        if (IsSkipped() || HasFatalFailure()) return;
        order({.pid = QStringLiteral("A1-7"), .seq = 7});
        lines(QStringLiteral("A1-7"), QStringLiteral("12:05:33"),
              {{"牛肉麵", "", 1, 1234.6, "大", "少辣"},
               {"加蛋", "A1", 1, 20, "", "", "", "K1", "", "AK"},
               {"補單菜", "", 1, 5, "", "", "", "補單"},
               {"飲料", "", 1, 7, "", "", "", "K1", "", "BAR"}});
        lines(QStringLiteral("A1-7"), QStringLiteral("12:50:00"), {{"湯"}});
        kp("chkPrintOrderTotal", QStringLiteral("Y"));
        // The subtotal covers 1234.6 + 20 = 1254.6 and prints as 1,254. The 補單 and BAR lines are
        // excluded from the time-specific lists.
        CalAmtMode = QStringLiteral("2");   // the lists cut to whole units all the same
    }
    static QString time() { return QStringLiteral("12:05:33"); }
};

// With HideCheckNo on, the number line is the order time's HHMM followed by the seq: 12:05 and 7
// give 12057.
TEST_P(PortKitchenList, PassListWithHiddenCheckNumber) {
    HideCheckNo = QStringLiteral("Y");
    Stream e;
    e.reset().dbl().line(QStringLiteral(" ")).empty().line(QStringLiteral("  <菜口單>   ")).empty().line(QStringLiteral("12057"));
    e.normal().empty().spacing(85).line(QStringLiteral("點單時間:12:05")).spacing(20);
    e.line(QStringLiteral("             品名 X 數量 ")).rule(42).spacing(85).wide();
    e.line(QStringLiteral("牛肉麵-大 X 1")).line(QStringLiteral(" >少辣")).line(QStringLiteral(" (加蛋) X 1"));
    e.normal().spacing(20).rule(42).line(QStringLiteral("  <共計2項> ")).spacing(70);
    // The subtotal is right-aligned in 19 columns on a double-size line.
    e.dbl().line(AlignRight(QStringLiteral("小計:1,254元"), 19)).normal();
    e.empty().spacing(100).end(4);
    ASSERT_TRUE(TM_LptKLIST(QStringLiteral("A1-7"), time(), QStringLiteral("LPT1")));
    EXPECT_EQ(written(), e.bytes());
}

// Each row sets HideCheckNo and BillTime, then checks the number line and the item count. A set
// BillTime replaces the order time in the number (13:45 gives 13457). An empty time reads all 5
// lines of the order.
TEST_P(PortKitchenList, ListNumberAndWhichLinesAreRead) {
    const struct {
        const char* name;
        const char* hideCheckNo;
        const char* billTime;
        const char* time;
        const char* number;
        const char* count;
    } rows[] = {
        {"order id", "", "", "12:05:33", "A1-7", "  <共計2項> "},
        {"bill time first", "Y", "13:45:10", "12:05:33", "13457", "  <共計2項> "},
        {"every line of the order", "", "", "", "A1-7", "  <共計5項> "},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        HideCheckNo = QString::fromLatin1(r.hideCheckNo);
        // Updates every ORDERH row; the empty string clears the bill time for the first row.
        exec(QStringLiteral("UPDATE ORDERH SET BillTime = ?"), {QString::fromLatin1(r.billTime)});
        ScopedChannels capture;
        ASSERT_TRUE(TM_LptKLIST(QStringLiteral("A1-7"), QString::fromLatin1(r.time), QStringLiteral("LPT1")));
        const QList<QByteArray> w = capture.last()->writes;
        // Write 8 is where the number line falls in the stream.
        EXPECT_EQ(w.at(8), big5(QString::fromLatin1(r.number)) + "\r\n");
        EXPECT_TRUE(w.contains(big5(QString::fromUtf8(r.count)) + "\r\n"));
    }
}

// TM_KLIST_WQ prints the meal list at 34 columns. With chkKList58=Y the same call hands over to
// the 58-mm layout at 32 columns, which adds per-line amounts, the date and the KListRemark text.
TEST_P(PortKitchenList, MealListsAndTheHandOverTo58mm) {
    ASSERT_TRUE(SetParamValue(QStringLiteral("KListRemark"), QStringLiteral("請至櫃台取餐")));
    Stream wq;
    wq.reset().dbl().line(QStringLiteral(" ")).empty().line(QStringLiteral("【餐點明細】A1-7")).empty().line(QStringLiteral("A1-7"));
    wq.normal().empty().line(QStringLiteral("訂單時間: 12:05")).line(QStringLiteral("出單時間: 12:20"));
    wq.rule(34).line(QStringLiteral("  品名 X 數量                 金額")).rule(34);
    wq.line(QStringLiteral("牛肉麵-大 X 1")).line(QStringLiteral(" >少辣")).line(QStringLiteral(" (加蛋) X 1"));
    wq.rule(34).line(QStringLiteral("  <共計2項> "));
    wq.dbl().line(AlignRight(QStringLiteral("小計:1,254元"), 19)).normal().empty().end(4);
    ASSERT_TRUE(TM_KLIST_WQ(QStringLiteral("A1-7"), time(), QStringLiteral("LPT1")));
    EXPECT_EQ(written(), wq.bytes());

    Stream w58;
    w58.reset().dbl().line(QStringLiteral(" ")).empty().line(QStringLiteral("餐點明細:A1-7")).empty();
    w58.normal().empty().line(QStringLiteral("訂單時間: 12:05")).line(QStringLiteral("出單時間: 12:20"));
    w58.rule(32).line(QStringLiteral("  品名 X 數量               金額")).rule(32);
    // 26 + 6 = 32 columns, matching rule(32). The line amount prints as stored (1234.6) while the
    // subtotal is cut.
    w58.line(AlignLeft(QStringLiteral("牛肉麵-大 X 1"), 26) + AlignRight(QStringLiteral("1234.6"), 6)).line(QStringLiteral(" >少辣"));
    w58.line(AlignLeft(QStringLiteral(" (加蛋) X 1"), 26) + AlignRight(QStringLiteral("20"), 6));
    w58.normal().spacing(20).rule(32).line(QStringLiteral("<共計2項> "));
    w58.dbl().line(AlignRight(QStringLiteral("小計:1,254元"), 19)).normal();
    w58.line(QStringLiteral("2026/12/14")).empty().line(QStringLiteral("請至櫃台取餐")).empty().empty().empty().empty().end(4);
    kp("chkKList58", QStringLiteral("Y"));
    ScopedChannels capture;
    ASSERT_TRUE(TM_KLIST_WQ(QStringLiteral("A1-7"), time(), QStringLiteral("LPT1")));
    EXPECT_EQ(capture.last()->writes, w58.writes());

    // Every round: both time captions with nothing after them.
    kp("chkKList58", QStringLiteral("N"));
    ScopedChannels all;
    // An empty time means every round, so both time captions print with nothing after them.
    ASSERT_TRUE(TM_KLIST_WQ(QStringLiteral("A1-7"), QString(), QStringLiteral("LPT1")));
    EXPECT_TRUE(all.last()->writes.contains(big5(QStringLiteral("訂單時間: ")) + "\r\n"));
    EXPECT_TRUE(all.last()->writes.contains(big5(QStringLiteral("出單時間: ")) + "\r\n"));
    EXPECT_EQ(errText(), QString());
}

// ---- roads that print nothing, and failures ----

TEST_P(PortKitchenList, PortNotReadyOrderNotFoundAndFaultyChannels) {
    // LPT2 maps to a file in a folder that does not exist, so all three calls refuse with a port
    // box and log no error. The 58-mm hand-over is on, yet the port is checked first.
    home_.mapPort(QStringLiteral("LPT2"), home_.path(QStringLiteral("no/such/folder/lpt2.prn")));
    const QString lpt2 = QStringLiteral("LPT2");
    PortKitchenArgs k{QStringLiteral("A1-7"), time(), QStringLiteral("K1"), lpt2, QStringLiteral("Y"), QStringLiteral("Y")};
    kp("chkKList58", QStringLiteral("Y"));
    EXPECT_FALSE(TM_LPTKPort(*form_, k));
    EXPECT_FALSE(TM_LptKLIST(QStringLiteral("A1-7"), time(), lpt2));
    EXPECT_FALSE(TM_KLIST_WQ(QStringLiteral("A1-7"), time(), lpt2)) << "the port check comes before the hand-over";
    EXPECT_EQ(ui_->boxes().filter(QStringLiteral("連接埠無法使用:LPT2")).size(), 3);
    EXPECT_EQ(errText(), QString());
    kp("chkKList58", QStringLiteral("N"));

    k.port = QStringLiteral("LPT1");
    // Order X9-9 does not exist, so each slip refuses with a 無法讀取點單資料 box.
    k.orderPID = QStringLiteral("X9-9");
    EXPECT_FALSE(TM_LPTKPort(*form_, k));
    EXPECT_FALSE(TM_LptKLIST(QStringLiteral("X9-9"), time(), QStringLiteral("LPT1")));
    EXPECT_FALSE(TM_KLIST_WQ58(QStringLiteral("X9-9"), time(), QStringLiteral("LPT1")));
    EXPECT_EQ(ui_->boxes().filter(QStringLiteral("無法讀取點單資料")).size(), 3);
    // A time with no lines also returns false, and nothing is written by any of these calls.
    EXPECT_FALSE(TM_LptKLIST(QStringLiteral("A1-7"), QStringLiteral("23:59:59"), QStringLiteral("LPT1"))) << "no lines";
    EXPECT_TRUE(written().isEmpty()) << "nothing written";

    k.orderPID = QStringLiteral("A1-7");
    // Each entry pairs the error name a slip logs with a call that runs it, handed to
    // expectFailureRoads.
    const struct {
        const char* errorName;
        std::function<bool()> run;
    } slips[] = {
        {"frmTM88II_TM_LPTKPort", [&] { return TM_LPTKPort(*form_, k); }},
        {"frmTM88II_TM_LptKLIST", [&] { return TM_LptKLIST(QStringLiteral("A1-7"), time(), QStringLiteral("LPT1")); }},
        {"frmTM88II_TM_KLIST_WQ", [&] { return TM_KLIST_WQ(QStringLiteral("A1-7"), time(), QStringLiteral("LPT1")); }},
        {"frmTM88II_TM_KLIST_WQ58", [&] { return TM_KLIST_WQ58(QStringLiteral("A1-7"), time(), QStringLiteral("LPT1")); }},
    };
    for (const auto& s : slips) expectFailureRoads(s.errorName, s.run);
}

// Both fixtures run on each database backend.
QDX_SCHEMA_DB_BACKENDS(PortKitchenSlip);
QDX_SCHEMA_DB_BACKENDS(PortKitchenList);

} // namespace
