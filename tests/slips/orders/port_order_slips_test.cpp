// The order, packing and take-away slips written to a port: whole streams
// through a file port and a capture channel, the title rules, the item
// column, the totals, and the roads that print nothing.
#include "slips/orders/port_order_slips.h"

#include "common/fixed_width.h"
#include "common/format.h"
#include "common/sure_form.h"
#include "slips/orders/order_service.h"
#include "slips/port_slip_fixture.h"

#include <QFile>

using namespace qdx;
using namespace qdxtest;

namespace {

// Left-aligns the text to the width through AlignLeft, the same padding the port slips use for
// their columns.
QString padded(const QString& t, int width) { return AlignLeft(t, width); }

// Fixture for order slips written to a port. args() builds the call arguments, and head() and
// staff() build the expected opening bytes.
class PortOrderSlip : public PortSlipTest {
protected:
    // Order A1-1 on the given time and port. The last two fields, which later tests set by name as
    // copy and orderDate, are left unset.
    PortOrderArgs args(const QString& time = QStringLiteral("12:30:00"), const QString& port = QStringLiteral("LPT1")) {
        return {QStringLiteral("A1-1"), time, port, std::nullopt, std::nullopt};
    }
    // The head of an order slip up to the rule under the staff line.
    static Stream head(const QString& title, const QString& staffLine, const QString& remark = QString()) {
        // The remark line only appears when a remark is given, indented four spaces. The head ends
        // with a 39-wide rule.
        Stream s;
        s.reset().dbl().line(title).normal().empty().hex("1C 53 01 01").hex("1B 20 01").spacing(85);
        if (!remark.isEmpty()) s.line(QStringLiteral("    ") + remark);
        s.line(staffLine).spacing(20).rule(39).spacing(70);
        return s;
    }
    // Server amy padded to 10 and 3 customers, which match the default head that order({}) writes.
    static QString staff(const QString& time = QStringLiteral("12:30")) {
        return QStringLiteral("員: ") + padded(QStringLiteral("amy"), 10) + QStringLiteral("  客數: 3    時間: ") + time;
    }
};

TEST_P(PortOrderSlip, WholeSlipThroughAFilePortAndAgainAsACopyThroughACapture) {
    // Writes the default order head, whose server, customers and table feed staff() and the title.
    order({});
    // Each row gives name, type, quantity, amount, and optionally cap and remark.
    lines(QStringLiteral("A1-1"), QStringLiteral("12:30:00"),
          {{"牛肉麵", "", 2, 240, "大", "少辣"},
           {"加蛋", "A1", 1, 20},
           {"白飯", "S2", 1, 0},
           {"------", "", 1, 0},
           {"不印-.", "", 1, 50},
           {"隱藏..", "", 1, 70},
           {"ABCDEFGHIJKLMNOPQRSTUVWX", "", 1, 1000},    // 30 bytes with its quantity
           {"ABCDEFGHIJKLMNOPQRSTUVWXY", "", 1, 5},      // 31 bytes
           {"一二三四五六七八九十甲乙丙丁戊", "", 1, 10},   // the cut falls inside 戊
           {"套餐(例)", "", 1, 1, "例"}});
    // Turns on the subtotal line at the end of the slip.
    kp("chkPrintOrderTotal", QStringLiteral("Y"));
    // Codes 02 then 01 go in, and the slip prints 01 first, so the remarks follow their code
    // order.
    exec(QStringLiteral("INSERT INTO xxCODE (CodeType, Code, Dscp) VALUES ('OrderRemark', '02', '請稍候'), ('OrderRemark', '01', '謝謝')"));

    Stream e = head(QStringLiteral("點單> A1 - 1"), staff());
    // An item row is the text padded to 30, a space, and the amount right-aligned to 7.
    const auto item = [&](const QString& text, const QString& amt) { e.line(padded(text, 30) + QLatin1Char(' ') + AlignRight(amt, 7)); };
    // The cap is joined with "-" and the remark follows on its own "  -> " line.
    item(QStringLiteral(" 牛肉麵-大  x 2"), QStringLiteral("240"));
    e.line(QStringLiteral("  -> 少辣"));
    // An A1-type line is printed in parentheses with two leading spaces. An S2-type line is
    // prefixed with "-".
    item(QStringLiteral("  (加蛋)  x 1"), QStringLiteral("20"));
    item(QStringLiteral("  -白飯  x 1"), QStringLiteral("0"));
    // The "------" row prints as a 30-dash separator without an amount.
    e.line(QStringLiteral(" ------------------------------"));
    // Name and quantity take exactly 30 bytes, so they stay on one line.
    item(QStringLiteral(" ABCDEFGHIJKLMNOPQRSTUVWX  x 1"), QStringLiteral("1000"));
    // One byte more pushes the quantity digit onto a line of its own.
    item(QStringLiteral(" ABCDEFGHIJKLMNOPQRSTUVWXY  x "), QStringLiteral("5"));
    e.line(QStringLiteral("1"));
    // The cut would split 戊, so the whole character moves down with the quantity.
    item(QStringLiteral(" 一二三四五六七八九十甲乙丙丁"), QStringLiteral("10"));
    e.line(QStringLiteral("戊  x 1"));
    // The name already holds (例) and no "-例" is added. The rows 不印-. and 隱藏.. are absent from the
    // expected stream.
    item(QStringLiteral(" 套餐(例)  x 1"), QStringLiteral("1"));
    e.spacing(20).rule(39).spacing(70);
    // 240+20+0+0+1000+5+10+1 = 1,276. The 50 and 70 of the two unprinted rows do not count.
    e.dbl().line(AlignRight(QStringLiteral("小計:1,276元"), 19)).normal();
    e.line(QStringLiteral("    謝謝")).line(QStringLiteral("    請稍候"));
    e.empty().line(QStringLiteral("[2026/12/14 10:00:00]謝謝光臨"));
    e.normal().end(4);

    // A longer slip was in the file before: it must not trail the new one.
    QFile old(portFile_);
    // Fills the port file with 4000 bytes first. The exact equality below then proves the file is
    // truncated, not overwritten in place.
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(4000, 'Z'));
    old.close();

    ASSERT_TRUE(TM_LPTorder(*form_, args())) << errText().toStdString();
    EXPECT_EQ(written(), e.bytes());
    // The first print draws 0001, and with HideTimeMark off the form title is the bare number.
    EXPECT_EQ(form_->OrderSlipTitle, QStringLiteral("0001"));

    // Redirects port output to a recording channel, so the writes can be compared one by one.
    ScopedChannels capture;
    PortOrderArgs copy = args();
    copy.copy = QStringLiteral("Y");
    ASSERT_TRUE(TM_LPTorder(*form_, copy));
    ASSERT_TRUE(capture.last());
    // The copy repeats the same writes as the first print, title included.
    EXPECT_EQ(capture.last()->writes, e.writes());
    // The channel is closed and finished after the write.
    EXPECT_FALSE(capture.last()->isOpen);
    EXPECT_TRUE(capture.last()->finished);
    // A copy draws no number, so the title stays 0001.
    EXPECT_EQ(form_->OrderSlipTitle, QStringLiteral("0001"));
    EXPECT_EQ(errText(), QString());
    // One half-second wait follows each reset, one per print.
    EXPECT_EQ(recordedWaits(), QList<qint64>({500, 500})) << "half a second after each reset";
}

// The rows run in order and share the number series. Numbered prints take 1 to 6 in turn, while
// the reprint (empty time) and the copy draw none, so the last row shows ON06. HideTimeMark "Y"
// gives the ON prefix and the title line without the sequence. Take-away heads print "*" in place
// of ">".
TEST_P(PortOrderSlip, TitleLineAndFormTitle) {
    const struct {
        const char* name;
        Head head;
        const char* hideTimeMark;
        const char* time;
        bool copy;
        const char* titleLine;
        const char* formTitle;
    } rows[] = {
        {"numbered", {}, "N", "12:30:00", false, "點單> A1 - 1", "0001"},
        {"hidden time mark", {}, "Y", "12:30:00", false, "點單> A1 ON02", "ON02"},
        {"table 0 is take-away", {.tbl = 0}, "N", "12:30:00", false, "點單* A1 - 1", "0003"},
        {"area 90 is take-away", {.area = 90}, "N", "12:30:00", false, "點單* A1 - 1", "0004"},
        {"外帶 table", {.tblName = QStringLiteral("外帶3")}, "N", "12:30:00", false, "點單* 外帶3 - 1", "0005"},
        {"reprint", {}, "Y", "", false, "[補印]點單> A1 補印明細", "補印明細"},
        {"copy draws no number", {}, "Y", "12:30:00", true, "點單> A1 補印明細", "補印明細"},
        {"numbers go on", {}, "Y", "12:30:00", false, "點單> A1 ON06", "ON06"},
    };
    // One line serves all rows. replaceOrder swaps only the head.
    lines(QStringLiteral("A1-1"), QStringLiteral("12:30:00"), {{"麵"}});
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        replaceOrder(r.head);
        HideTimeMark = QString::fromLatin1(r.hideTimeMark);
        ScopedChannels capture;
        PortOrderArgs a = args(QString::fromLatin1(r.time));
        if (r.copy) a.copy = QStringLiteral("Y");
        ASSERT_TRUE(TM_LPTorder(*form_, a));
        // Makes sure the title line at index 4 exists before reading it.
        ASSERT_GT(capture.last()->writes.size(), 4);
        // The title line is Big5-encoded and ends with CR LF.
        EXPECT_EQ(capture.last()->writes.at(4), big5(QString::fromUtf8(r.titleLine)) + "\r\n");
        EXPECT_EQ(form_->OrderSlipTitle, QString::fromUtf8(r.formTitle));
    }
}

TEST_P(PortOrderSlip, CopyOnANewFormPrintsAnEmptyTitle) {
    order({});
    lines(QStringLiteral("A1-1"), QStringLiteral("12:30:00"), {{"麵"}});
    HideTimeMark = QStringLiteral("Y");
    ScopedChannels capture;
    PortOrderArgs a = args();
    a.copy = QStringLiteral("Y");
    ASSERT_TRUE(TM_LPTorder(*form_, a));
    // A fresh form has no title yet, so the copy prints the title line with nothing after the
    // table.
    EXPECT_EQ(capture.last()->writes.at(4), big5(QStringLiteral("點單> A1 ")) + "\r\n");
    // No number was drawn: the next slip takes the first.
    ASSERT_TRUE(TM_LPTorder(*form_, args()));
    // The copy drew no number, so this first real draw is ON01.
    EXPECT_EQ(form_->OrderSlipTitle, QStringLiteral("ON01"));
}

TEST_P(PortOrderSlip, NoAmountsRemarkOfJoinedTablesAndTheServiceBlock) {
    // The A2 head points at A1 through its remark, so the printed remark line becomes "桌數:2 /A2".
    order({.remark = QStringLiteral("桌數:2")});
    order({.pid = QStringLiteral("A2-1"), .tblName = QStringLiteral("A2"), .tbl = 2, .remark = QStringLiteral("主:A1")});
    lines(QStringLiteral("A1-1"), QStringLiteral("12:30:00"), {{"牛肉麵", "", 1, 150.6}, {"湯", "", 1, 50}});
    // With no amounts, item lines are padded names only, with no amount column.
    PrintOrderNoAmt = QStringLiteral("Y");
    CalAmtMode = QStringLiteral("2");
    kp("chkPrintOrderTotal", QStringLiteral("Y"));
    kp("chkPrintOrderSVC", QStringLiteral("Y"));
    double service = 0, amount = 0, deduct = 0;
    // Computes the service figures the same way the slip does, so the expected totals need no
    // hard-coded values.
    ASSERT_TRUE(CalcOrderService(QString(), QString(), QStringLiteral("A1-1"), QStringLiteral("1"), QStringLiteral("1"),
                                 QStringLiteral("A1"), service, amount, deduct));
    // Formats with AmtFmt, matching the slip's money format.
    const QString money = FormatNumber(amount, AmtFmt);

    Stream e = head(QStringLiteral("點單> A1 - 1"), staff(), QStringLiteral("桌數:2 /A2"));
    e.line(padded(QStringLiteral(" 牛肉麵  x 1"), 30)).line(padded(QStringLiteral(" 湯  x 1"), 30));
    e.spacing(20).rule(39).spacing(70);
    e.line(QStringLiteral("    小計: 201元"))   // 200.6 rounded half up
        .line(QStringLiteral("  總消費: ") + money + QStringLiteral("元"))
        .line(QStringLiteral("  : 0元 "))
        .dbl()
        .line(QStringLiteral("    合計: ") + money + QStringLiteral("元"))
        .normal();
    e.empty().line(QStringLiteral("[2026/12/14 10:00:00]謝謝光臨")).normal().end(4);
    ASSERT_TRUE(TM_LPTorder(*form_, args()));
    EXPECT_EQ(written(), e.bytes());
}

TEST_P(PortOrderSlip, SingleSubtotalLineIsCutToWholeUnitsWithAnyMoneyFormat) {
    order({});
    lines(QStringLiteral("A1-1"), QStringLiteral("12:30:00"), {{"麵", "", 1, 1234.6}});
    // A format with one decimal place.
    AmtFmt = QStringLiteral("#,##0.0");
    kp("chkPrintOrderTotal", QStringLiteral("Y"));
    ScopedChannels capture;
    ASSERT_TRUE(TM_LPTorder(*form_, args()));
    // 1234.6 is cut to 1234 before formatting, so it prints 1,234.0, not 1,234.6 or 1,235.0.
    EXPECT_TRUE(capture.last()->writes.contains(big5(AlignRight(QStringLiteral("小計:1,234.0元"), 19)) + "\r\n"));
}

TEST_P(PortOrderSlip, ClosedDayOrderIsAReprintAndAFailedNumberPrintsZero) {
    // A closed day's order: read by its order date, titled as a reprint.
    exec(QStringLiteral("INSERT INTO ORDERH (OPDate, OrderPID, OrderDate, AreaNo, TblNo, TblName, TblSeq, CustTotal, Remark)"
                        " VALUES ('2026-12-13', 'A1-1', '2026-12-13 19:00:00', 1, 1, 'A1', 1, 2, '')"));
    exec(QStringLiteral("INSERT INTO ORDERI (OPDate, OrderPID, OrderDate, OrderTime, ListNo, ItemName, Qty, Amt, OrderUserID)"
                        " VALUES ('2026-12-13', 'A1-1', '2026-12-13 19:00:00', '19:00:00', 1, '舊單', 1, 80, 'bob')"));
    HideTimeMark = QStringLiteral("Y");
    // The time must match the closed day's line.
    PortOrderArgs closed = args(QStringLiteral("19:00:00"));
    // Setting orderDate makes the slip read the closed day's rows and title itself as a reprint.
    closed.orderDate = QStringLiteral("2026/12/13");
    ScopedChannels capture;
    ASSERT_TRUE(TM_LPTorder(*form_, closed)) << errText().toStdString();
    EXPECT_EQ(capture.last()->writes.at(4), big5(QStringLiteral("點單> A1 補印明細")) + "\r\n");
    // The footer takes the order's own date and time, not the current clock.
    EXPECT_TRUE(capture.last()->writes.contains(big5(QStringLiteral("[2026/12/13 19:00:00]謝謝光臨")) + "\r\n"));
    // Without orderDate, only the open day is searched, and it holds no such order.
    EXPECT_FALSE(TM_LPTorder(*form_, args(QStringLiteral("19:00:00")))) << "the open day has no such order";

    // No number can be drawn: the application log says so and the slip
    // prints with number 0.
    order({});
    lines(QStringLiteral("A1-1"), QStringLiteral("12:30:00"), {{"麵"}});
    exec(QStringLiteral("DROP TABLE xxNO"));
    // The slip still prints when no number can be drawn.
    ASSERT_TRUE(TM_LPTorder(*form_, args()));
    // With HideTimeMark "Y" the prefix stays, followed by number 0.
    EXPECT_EQ(form_->OrderSlipTitle, QStringLiteral("ON00"));
    // One log row is written for the failed draw, naming the current day.
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM xxAPLOG WHERE LogMsg = ?"), {QStringLiteral("點單自動跳號錯誤:20261214")}), 1);
}

// ---- packing slip ----

class PortPackSlip : public PortOrderSlip {};

TEST_P(PortPackSlip, TakeAwayLinesOfATableOrder) {
    // The head remark is not printed. The bracket line shows billTime instead.
    order({.remark = QStringLiteral("不印的備註"), .billTime = QStringLiteral("12:40:00")});
    // The seventh field is the take-away mark. Rows marked 外帶, 外賣 or 外送 are packed. The unmarked
    // 炒飯 is skipped, and ^隱藏 does not print.
    lines(QStringLiteral("A1-1"), QStringLiteral("12:30:00"),
          {{"牛肉麵", "", 2, 240, "", "外帶", "外帶"},
           {"炒飯", "", 1, 100, "", "", ""},
           {"珍珠奶茶大杯加椰果", "", 1, 100, "", "", "外賣"},
           {"加蛋", "A1", 1, 20, "", "外帶少鹽", "外送"},
           {"^隱藏", "", 1, 10, "", "", "外帶"}});
    kp("chkPrintOrderTotal", QStringLiteral("Y"));
    Stream e;
    e.reset().dbl().line(QStringLiteral(" ")).empty().line(QStringLiteral("  <打包單>   ")).empty();
    e.line(QStringLiteral("A1 - 1")).empty().line(QStringLiteral("  [12:40:00]")).normal().empty();
    e.spacing(85).line(QStringLiteral("點單時間:12:30")).spacing(20);
    e.line(QStringLiteral("             品   名                數量 ")).rule(42).spacing(85).wide();
    // On the pack slip, names are padded to 16 and the quantity follows.
    e.line(padded(QStringLiteral("牛肉麵"), 16) + QStringLiteral("   2"));
    // Eight characters fill the 16 columns, so 果 wraps to the next line.
    e.line(QStringLiteral("珍珠奶茶大杯加椰") + QStringLiteral("   1")).line(QStringLiteral("果"));
    // The remark 外帶少鹽 prints as " >少鹽". The remark that is only 外帶 prints nothing.
    e.line(padded(QStringLiteral(" (加蛋)"), 16) + QStringLiteral("   1")).line(QStringLiteral(" >少鹽"));
    e.normal().spacing(20).rule(42).spacing(85).wide();
    e.line(QStringLiteral("26/12/15  <共 3份>")).normal().spacing(70);
    // 240 + 100 + 20 = 360, leaving out the skipped 炒飯 and ^隱藏.
    e.dbl().line(AlignRight(QStringLiteral("小計:360元"), 19)).normal();
    e.empty().spacing(100).end(4);
    // Arguments are table name, table sequence, order time and port.
    ASSERT_TRUE(TM_LPTpack(QStringLiteral("A1"), QStringLiteral("1"), QStringLiteral("12:30:00"), QStringLiteral("LPT1")));
    EXPECT_EQ(written(), e.bytes());
}

TEST_P(PortPackSlip, WhichLinesAndWhichHead) {
    // The rows share two lines: one unmarked and one marked 內用, which is not a take-away mark.
    const struct {
        const char* name;
        Head head;
        const char* hideTimeMark;
        bool result;
        const char* tableLine;
        const char* bracket;   // nullptr: no bracket line
        int items;             // item first lines
    } rows[] = {
        {"dine-in without take-away lines", {}, "N", false, nullptr, nullptr, 0},
        {"table 0 packs every line", {.tbl = 0, .remark = QStringLiteral("電話")}, "N", true, "A1 - 1", "  [電話]", 2},
        {"area 90 packs every line", {.area = 90}, "P", true, "A1", nullptr, 2},
    };
    // Neither line is marked for take-away, so a dine-in head packs nothing.
    lines(QStringLiteral("A1-1"), QStringLiteral("12:30:00"), {{"麵"}, {"湯", "", 1, 50, "", "", "內用"}});
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        replaceOrder(r.head);
        HideTimeMark = QString::fromLatin1(r.hideTimeMark);
        ScopedChannels capture;
        EXPECT_EQ(TM_LPTpack(QStringLiteral("A1"), QStringLiteral("1"), QStringLiteral("12:30:00"), QStringLiteral("LPT1")), r.result);
        if (!r.result) {
            // When there is nothing to pack, not even a channel is opened.
            EXPECT_FALSE(capture.last()) << "nothing is opened";
            continue;
        }
        const QList<QByteArray> w = capture.last()->writes;
        // Index 8 is the table line. Area 90 with HideTimeMark "P" leaves out the sequence.
        EXPECT_EQ(w.at(8), big5(QString::fromUtf8(r.tableLine)) + "\r\n");
        // Index 10 holds the bracket line only when one is expected. Table 0 shows the head remark
        // in brackets.
        EXPECT_EQ(w.at(10) == big5(QString::fromUtf8(r.bracket ? r.bracket : "")) + "\r\n", r.bracket != nullptr);
        // Counts the item lines, so every line, 內用 included, is packed for table 0 and area 90.
        EXPECT_EQ(w.count(big5(padded(QStringLiteral("麵"), 16) + QStringLiteral("   1")) + "\r\n") +
                      w.count(big5(padded(QStringLiteral("湯"), 16) + QStringLiteral("   1")) + "\r\n"),
                  r.items);
    }
    // No case shows a message box, including the one that prints nothing.
    EXPECT_TRUE(ui_->boxes().isEmpty());
}

// ---- take-away slip ----

TEST_P(PortOrderSlip, TakeAwaySlip) {
    // Builds the take-away slip for a given number line. Only that line changes between calls.
    const auto togo = [](const QString& seq) {
        Stream e;
        e.reset().dbl().line(QStringLiteral("  <號碼單> ")).normal().empty();
        e.line(QStringLiteral("  點單時間:12:30:00")).empty().empty();
        e.dbl().line(seq).normal();
        e.line(QStringLiteral("             --------------------")).empty().line(QStringLiteral("  <2026/12/14>"));
        return e.end(5);
    };
    // The sequence 17 is printed after the label.
    ASSERT_TRUE(TM_LPTtogo(QStringLiteral("外帶9"), QStringLiteral("17"), QStringLiteral("12:30:00"), QStringLiteral("LPT1")));
    EXPECT_EQ(written(), togo(QStringLiteral("        序號: 17")).bytes());
    // An empty sequence still prints the label.
    ASSERT_TRUE(TM_LPTtogo(QStringLiteral("外帶9"), QString(), QStringLiteral("12:30:00"), QStringLiteral("LPT1")));
    EXPECT_EQ(written(), togo(QStringLiteral("        序號: ")).bytes());
    // With HideTimeMark "P", the number line shows the table label and the table name passed in.
    HideTimeMark = QStringLiteral("P");
    ScopedChannels capture;
    ASSERT_TRUE(TM_LPTtogo(QStringLiteral("無此桌"), QStringLiteral("17"), QStringLiteral("12:30:00"), QStringLiteral("LPT1")));
    EXPECT_EQ(capture.last()->writes, togo(QStringLiteral("      桌號: 無此桌")).writes());
}

// ---- roads that print nothing, and failures ----

TEST_P(PortOrderSlip, PortNotReadyAndNoOrderPrintNothing) {
    // LPT2 maps to a file in a missing folder, so opening the port fails.
    home_.mapPort(QStringLiteral("LPT2"), home_.path(QStringLiteral("no/such/folder/lpt2.prn")));
    EXPECT_FALSE(TM_LPTorder(*form_, args(QStringLiteral("12:30:00"), QStringLiteral("LPT2"))));
    EXPECT_FALSE(TM_LPTpack(QStringLiteral("A1"), QStringLiteral("1"), QString(), QStringLiteral("LPT2")));
    EXPECT_FALSE(TM_LPTtogo(QStringLiteral("A1"), QStringLiteral("1"), QString(), QStringLiteral("LPT2")));
    // Each of the three slips shows its own port box.
    EXPECT_EQ(ui_->boxes().filter(QStringLiteral("連接埠無法使用:LPT2")).size(), 3);

    // There is no order head yet, so the slip cannot read the order.
    EXPECT_FALSE(TM_LPTorder(*form_, args()));
    EXPECT_EQ(ui_->boxes().filter(QStringLiteral("無法讀取點單資料")).size(), 1);
    EXPECT_FALSE(TM_LPTpack(QStringLiteral("A1"), QStringLiteral("1"), QString(), QStringLiteral("LPT1")));
    // The pack slip reports through frmSure, with the order id appended.
    EXPECT_EQ(frmSure().message(), QStringLiteral("無法讀取點單資料A1-1"));
    order({});
    // A head without lines fails as well.
    EXPECT_FALSE(TM_LPTorder(*form_, args())) << "no lines";
    EXPECT_TRUE(written().isEmpty()) << "nothing written";
    // The roads that print nothing record no error.
    EXPECT_EQ(errText(), QString());
}

TEST_P(PortOrderSlip, FailuresAreRecordedAndTheChannelIsClosed) {
    order({});
    // The line is marked 外帶, so the pack slip also reaches its write.
    lines(QStringLiteral("A1-1"), QStringLiteral("12:30:00"), {{"麵", "", 1, 100, "", "", "外帶"}});
    const struct {
        const char* errorName;
        std::function<bool()> run;
    } slips[] = {
        {"frmTM88II_TM_LPTorder", [&] { return TM_LPTorder(*form_, args()); }},
        {"frmTM88II_TM_LPTpack", [&] { return TM_LPTpack(QStringLiteral("A1"), QStringLiteral("1"), QString(), QStringLiteral("LPT1")); }},
        {"frmTM88II_TM_LPTtogo", [&] { return TM_LPTtogo(QStringLiteral("A1"), QStringLiteral("1"), QString(), QStringLiteral("LPT1")); }},
    };
    // Each slip runs through the shared failure roads under its own error name.
    for (const auto& s : slips) expectFailureRoads(s.errorName, s.run);
}

// Instantiates both suites once for each backend the schema macro lists.
QDX_SCHEMA_DB_BACKENDS(PortOrderSlip);
QDX_SCHEMA_DB_BACKENDS(PortPackSlip);

} // namespace
