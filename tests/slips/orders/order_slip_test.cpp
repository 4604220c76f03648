// The drawn order slips on SQLite and PostgreSQL, printed on a CUPS raw
// queue to the capture printer and read back from the trace dump.
#include "order_slip_fixture.h"

#include "data/params.h"
#include "slips/orders/order_list.h"
#include "slips/orders/order_service.h"

using namespace qdx;
using namespace qdxtest;

namespace {

// Each case starts from open order A1-1 on table A1 with two guests and three lines. The 10:05:33
// round by amy holds two noodles at 120 and a free S2 set part with remark "less"; the 10:30:00
// round by bob holds one tea at 30. ListNo runs from 1 to 3.
class OrderSlip : public OrderSlipTest {
protected:
    const QString pid = QStringLiteral("A1-1");

    void SetUp() override {
        OrderSlipTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        order(pid, QStringLiteral("A1"), 2);
        // Line fields go name, type, qty, price, amt, cap, remark, so Rice is type S2 at 0 with
        // the remark "less".
        lines(pid, QStringLiteral("10:05:33"), {{"牛肉麵", "", 2, 120, 240}, {"Rice", "S2", 1, 0, 0, "", "less"}});
        lines(pid, QStringLiteral("10:30:00"), {{"紅茶", "", 1, 30, 30}}, QStringLiteral("bob"));
    }
    // Counts the rows in the numbering table; 0 means no slip number was taken.
    qint64 xxNoRows() { return count(QStringLiteral("SELECT * FROM xxNO")); }
    // True only when a whole item of the last dump equals the text.
    bool has(const char* item) { return lastItems().contains(QString::fromUtf8(item)); }
    QString items() { return lastItems().join(QLatin1Char('\n')); }
    // The texts of the log lines so far.
    QStringList logLines() {
        QStringList out;
        for (const QString& l : logText().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) out << l.section(QStringLiteral(" => "), 1);
        return out;
    }
};

} // namespace

TEST_P(OrderSlip, NumberedRoundThenNextNumberCopyAndNewForm) {
    // The first round takes number 1, shown as 0001 in the title.
    ASSERT_TRUE(PrintOrderS1(*form_, round(pid, QStringLiteral("10:05:33")))) << qPrintable(errText() + logText());
    // The table line at 14 points and the items at 13, where the classic
    // form drew them at 0.
    EXPECT_TRUE(matchesGoldenText(QStringLiteral("order_slip"), QStringLiteral("round_80mm"), lastDump()));
    EXPECT_TRUE(has("text size=14 bold=1 \"桌次: A1-1\""));
    // A set part is drawn with a leading full-width dash and its remark in brackets.
    EXPECT_TRUE(has("row size=13 cols=\"<2400|>450|>800\" cells=\"－Rice[less]|1|0\""));
    // The title stays on the form object after printing.
    EXPECT_EQ(form_->OrderSlipTitle, QStringLiteral("點單號 - 0001"));
    EXPECT_EQ(kit().printedJobs(1).size(), 1);

    // The second round takes 0002. Its time is cut to minutes, and the staff comes from its lines'
    // OrderUserID.
    ASSERT_TRUE(PrintOrderS1(*form_, round(pid, QStringLiteral("10:30:00"))));
    EXPECT_TRUE(has("text size=12 bold=1 \"點單號 - 0002\"")) << qPrintable(items());
    EXPECT_TRUE(has("text size=12 bold=1 \"點單時間:10:30   人員:bob   \""));

    // A copy on the same form reprints the title and takes no number.
    OrderSlipArgs copy = round(pid, QStringLiteral("10:30:00"));
    // copy = "Y" makes the print a copy of the round.
    copy.copy = QStringLiteral("Y");
    ASSERT_TRUE(PrintOrderS1(*form_, copy));
    EXPECT_TRUE(has("text size=12 bold=1 \"點單號 - 0002\""));
    // NoNext is 3 because the two rounds took 1 and 2 and the copy took nothing.
    RecordSet rs = DBConn->query(QStringLiteral("SELECT NoNext FROM xxNO WHERE NoCode = 'O'"));
    ASSERT_FALSE(rs.eof());
    EXPECT_EQ(rs.number(QStringLiteral("NoNext")), 3);
    rs.close();

    // A copy on a new form object has no title to reprint.
    OrderPrintForm fresh{QString()};
    // A new OrderPrintForm starts with an empty title, so the copy prints none.
    ASSERT_TRUE(PrintOrderS1(fresh, copy));
    EXPECT_TRUE(has("text size=12 bold=1 \"     客數:2\""));
    EXPECT_FALSE(lastDump().contains(QStringLiteral("點單號")));
    // There are four dumps: the two rounds, the copy, and the copy on the new form.
    EXPECT_EQ(dumps().size(), 4);
    // Waits until the queue has printed its jobs before the case ends.
    EXPECT_TRUE(kit().waitPrinterIdle());
}

TEST_P(OrderSlip, TitleGuestsAndStaffOnLinesOfTheirOwn) {
    // chkNoSeqNo puts the title, the guest count and the staff each on a line of their own, in
    // that order.
    kp("chkNoSeqNo", QStringLiteral("Y"));
    ASSERT_TRUE(PrintOrderS1(*form_, round(pid, QStringLiteral("10:05:33"))));
    const QStringList it = lastItems();
    const qsizetype title = it.indexOf(QStringLiteral("text size=12 bold=1 \"點單號 - 0001\""));
    ASSERT_GE(title, 0) << qPrintable(items());
    EXPECT_EQ(it.value(title + 1), QStringLiteral("text size=12 bold=1 \" 客 數: 2\""));
    EXPECT_EQ(it.value(title + 2), QStringLiteral("text size=12 bold=1 \"點單時間:10:05   人員:amy   \""));
    // With CustTotal 0 the guest line is dropped.
    exec(QStringLiteral("UPDATE ORDERH SET CustTotal = 0"));
    ASSERT_TRUE(PrintOrderS1(*form_, round(pid, QStringLiteral("10:30:00"))));
    EXPECT_FALSE(lastDump().contains(QStringLiteral("客 數"))) << "no guest line without guests";
}

TEST_P(OrderSlip, ReprintIsEveryRoundInFileOrderWithoutNumber) {
    HideTimeMark = QStringLiteral("Y");   // no number is taken, so the short form never shows
    // An empty round time prints the whole order as a reprint with the 補印明細 title.
    ASSERT_TRUE(PrintOrderS1(*form_, round(pid, QString())));
    const QString it = items();
    EXPECT_TRUE(has("text size=12 bold=1 \"A1-1 補印明細\"")) << qPrintable(it);
    // With no single round, the time shows as blanks and a dash; the staff still comes from the
    // lines.
    EXPECT_TRUE(has("text size=12 bold=1 \"點單時間:  -     人員:amy   \""));
    // Lines come in file order, the 10:05 round before the 10:30 one.
    EXPECT_LT(it.indexOf(QStringLiteral("牛肉麵")), it.indexOf(QStringLiteral("紅茶")));
    // The count covers all three lines of both rounds.
    EXPECT_TRUE(has("text size=12 bold=0 \" <共3項>\""));
    EXPECT_EQ(xxNoRows(), 0);
}

// xxNO holds a next number of 107 for the fixture's OPDateNoBy, so the round takes 107.
TEST_P(OrderSlip, ShortNumberWithHideTimeMark) {
    HideTimeMark = QStringLiteral("Y");
    exec(QStringLiteral("INSERT INTO xxNO (NoType, NoCode, NoBy, NoNext) VALUES ('', 'O', '20261214', 107)"));
    ASSERT_TRUE(PrintOrderS1(*form_, round(pid, QStringLiteral("10:05:33")))) << qPrintable(errText());
    // With HideTimeMark, the title is the code O plus the last two digits, so 107 shows as O07.
    EXPECT_TRUE(has("text size=12 bold=1 \"點單號 - O07\"")) << qPrintable(items());
}

TEST_P(OrderSlip, ColumnSetsAndCountLineByEditionAndNoAmounts) {
    // For each edition and amount switch, the case gives the heading row at size 12, the noodles
    // row at size 13, and whether the <共2項> count line appears.
    const struct {
        const char* edition;
        const char* noAmt;
        const char* head;
        const char* line;
        bool countLine;
    } cases[] = {
        {"", "N", "cols=\"<2250|^700|>700\" cells=\"      品名|數量|金額\"", "cols=\"<2400|>450|>800\" cells=\"牛肉麵|2|240\"", true},
        {"PIM", "N", "cols=\"<2150|^650|>880\" cells=\"      品名|數量|金額\"", "cols=\"<2120|^650|>910\" cells=\"牛肉麵|2|240\"", true},
        {"PIM", "Y", "cols=\"<2650|>900\" cells=\"      品名|數量\"", "cols=\"<2650|>900\" cells=\"牛肉麵|2\"", true},
        {"GAX", "N", "cols=\"<2250|^700|>700\" cells=\"      品名|數量|金額\"", "cols=\"<2400|>450|>800\" cells=\"牛肉麵|2|240\"", false},
    };
    // The same form and order are printed once per case; only the two switches change.
    for (const auto& c : cases) {
        // Names the edition and switch in any failure message.
        SCOPED_TRACE(std::string(c.edition) + " " + c.noAmt);
        CustApp = QString::fromLatin1(c.edition);
        PrintOrderNoAmt = QString::fromLatin1(c.noAmt);
        ASSERT_TRUE(PrintOrderS1(*form_, round(pid, QStringLiteral("10:05:33"))));
        EXPECT_TRUE(has((std::string("row size=12 ") + c.head).c_str())) << qPrintable(items());
        EXPECT_TRUE(has((std::string("row size=13 ") + c.line).c_str()));
        EXPECT_EQ(lastDump().contains(QStringLiteral("<共2項>")), c.countLine);
    }
}

TEST_P(OrderSlip, TotalRowsWithServiceChargeOnServiceTable) {
    // Header for S5-1 on table S5+S in area 2. The lines add up to 500 + 200 - 100 = 600, with the
    // NI wine at 200.
    exec(QStringLiteral("INSERT INTO ORDERH (OrderPID, AreaNo, TblNo, TblName, CustTotal, Remark) VALUES ('S5-1', 2, 5, 'S5+S', 0, '')"));
    lines(QStringLiteral("S5-1"), QStringLiteral("11:00"), {{"牛排", "", 1, 500, 500}, {"酒", "NI", 1, 200, 200}, {"折扣", "", 1, -100, -100}});
    // Sets a service rate of 10 on the form.
    form_->ServiceRate = QStringLiteral("10");

    kp("chkPrintOrderSVC", QStringLiteral("Y"));   // without the total switch nothing is printed
    ASSERT_TRUE(PrintOrderS1(*form_, round(QStringLiteral("S5-1"), QStringLiteral("11:00"))));
    EXPECT_FALSE(lastDump().contains(QStringLiteral("小計:")));

    kp("chkPrintOrderTotal", QStringLiteral("Y"));
    // The 80-mm round prints the total rows, with the service folded into the total.
    ASSERT_TRUE(PrintOrderS1(*form_, round(QStringLiteral("S5-1"), QStringLiteral("11:00"))));
    QStringList totals;
    for (const QString& i : lastItems())
        if (i.contains(QStringLiteral("1800|<1600"))) totals << i;
    // (600 - 200 exempt) x 10% = 40 service, printed within the total only.
    EXPECT_EQ(totals, QStringList({QStringLiteral("row size=14 cols=\">1800|<1600\" cells=\"小計:|600元\""),
                                   QStringLiteral("row size=14 cols=\">1800|<1600\" cells=\"總消費:|600元\""),
                                   QStringLiteral("row size=14 cols=\">1800|<1600\" cells=\"總金額:|640元\"")}));

    // PrintOrder_QK lists the 40 service as its own row, between total spend and total amount.
    ASSERT_TRUE(PrintOrder_QK(*form_, round(QStringLiteral("S5-1"), QStringLiteral("11:00"))));
    totals.clear();
    for (const QString& i : lastItems())
        if (i.contains(QStringLiteral("1800|<1600"))) totals << i;
    EXPECT_EQ(totals, QStringList({QStringLiteral("row size=14 cols=\">1800|<1600\" cells=\"小計:|600元\""),
                                   QStringLiteral("row size=14 cols=\">1800|<1600\" cells=\"總消費:|600元\""),
                                   QStringLiteral("row size=14 cols=\">1800|<1600\" cells=\"服務費:|40元\""),
                                   QStringLiteral("row size=14 cols=\">1800|<1600\" cells=\"總金額:|640元\"")}));
    // The count line shows three lines whose quantities add up to 3.
    EXPECT_TRUE(lastDump().contains(QStringLiteral("<共3項, 數量:3>")));
}

// Covers four things: customer lines on the 外送+ and 來電+ tables; a main table B1 whose remark is
// 桌數:3, with B2 and B3 pointing at it by 主:B1; two standard order remarks; and the table-again
// switch.
TEST_P(OrderSlip, CustomerJoinedTablesStandardRemarksAndTableAgain) {
    exec(QStringLiteral("INSERT INTO CUST (CustNO, CustName) VALUES ('C0912', '王小明')"));
    order(QStringLiteral("D1-1"), QStringLiteral("外送+"), 0, QStringLiteral("C0912"));
    order(QStringLiteral("P1-1"), QStringLiteral("來電+"), 0, QStringLiteral("C0912"));
    lines(QStringLiteral("D1-1"), QStringLiteral("12:00"), {{"便當"}});
    lines(QStringLiteral("P1-1"), QStringLiteral("12:00"), {{"便當"}});
    order(QStringLiteral("B1-1"), QStringLiteral("B1"), 8, QStringLiteral("桌數:3"), 1, 5);
    order(QStringLiteral("B3-1"), QStringLiteral("B3"), 0, QStringLiteral("主:B1"), 1, 7);
    order(QStringLiteral("B2-1"), QStringLiteral("B2"), 0, QStringLiteral("主:B1"), 1, 6);
    lines(QStringLiteral("B1-1"), QStringLiteral("12:00"), {{"桌菜"}});
    // Code 2 is written before code 1, yet the slip prints 謝謝 (code 1) first.
    exec(QStringLiteral("INSERT INTO xxCODE (CodeType, Code, Dscp) VALUES ('OrderRemark', '2', '請勿外帶'), ('OrderRemark', '1', '謝謝')"));
    kp("chkPrintTableAgain", QStringLiteral("Y"));

    // A customer order prints the name from CUST, then the customer number indented.
    ASSERT_TRUE(PrintOrderS1(*form_, round(QStringLiteral("D1-1"), QStringLiteral("12:00"))));
    EXPECT_TRUE(has("text size=13 bold=1 \"客戶: 王小明\"")) << qPrintable(items());
    EXPECT_TRUE(has("text size=13 bold=1 \"  C0912\""));
    const QString it = items();
    EXPECT_LT(it.indexOf(QStringLiteral("   謝謝")), it.indexOf(QStringLiteral("   請勿外帶")));
    // chkPrintTableAgain repeats the table in brackets near the end.
    EXPECT_TRUE(has("text size=12 bold=0 \" [桌次:D1-1]\""));

    ASSERT_TRUE(PrintOrderS1(*form_, round(QStringLiteral("P1-1"), QStringLiteral("12:00"))));
    EXPECT_TRUE(has("text size=13 bold=1 \"客戶: 王小明\""));
    // The same phone order on PrintOrder_QK has no customer line.
    ASSERT_TRUE(PrintOrder_QK(*form_, round(QStringLiteral("P1-1"), QStringLiteral("12:00"))));
    EXPECT_FALSE(lastDump().contains(QStringLiteral("客戶:"))) << "QK gives only delivery orders a customer line";

    ASSERT_TRUE(PrintOrderS1(*form_, round(QStringLiteral("B1-1"), QStringLiteral("12:00"))));
    // The main table's remark is followed by its joined tables, B2 before B3, though B3 was
    // written first.
    EXPECT_TRUE(has("text size=13 bold=1 \"  桌數:3 /B2 /B3\"")) << qPrintable(items());
    // The guest count of 8 comes from the main table.
    EXPECT_TRUE(has("text size=12 bold=1 \"     客數:8\""));
}

TEST_P(OrderSlip, NarrowSlipColumnsRulesAndSizes) {
    // Adds a line of dashes and a soup with a 13-character remark to the first round, which now
    // has four lines.
    lines(pid, QStringLiteral("10:05:33"), {{"------", "", 1, 0, 0}, {"湯", "", 1, 40, 40, "", "1234567890123"}});
    ASSERT_TRUE(PrintOrder58S1(*form_, round(pid, QStringLiteral("10:05:33"))));
    EXPECT_TRUE(matchesGoldenText(QStringLiteral("order_slip"), QStringLiteral("round_58mm"), lastDump()));
    // Rules on the narrow slip run from 90 to 2800.
    EXPECT_TRUE(has("line x=90 x2=2800")) << qPrintable(items());
    EXPECT_TRUE(has("row size=10 cols=\"<1610|^490|>660\" cells=\"牛肉麵|2|240\""));
    // The remark goes on a full-width row of its own.
    EXPECT_TRUE(has("row size=10 cols=\"<3680\" cells=\"1234567890123\""));
    // Four lines in the round give a count of three.
    EXPECT_TRUE(has("text size=9 bold=0 \" <共3項>\""));
    PrintOrderNoAmt = QStringLiteral("Y");
    CustApp = QStringLiteral("GAX");   // the narrow slip counts in every edition
    ASSERT_TRUE(PrintOrder58S1(*form_, round(pid, QStringLiteral("10:30:00"))));
    // Without amounts, the narrow row has two columns.
    EXPECT_TRUE(has("row size=10 cols=\"<2270|>490\" cells=\"紅茶|1\"")) << qPrintable(items());
    EXPECT_TRUE(has("text size=9 bold=0 \" <共1項>\""));
}

TEST_P(OrderSlip, VqEnglishRowsAndPrintedEvenWhenPreviewAsked) {
    CustApp = QStringLiteral("VQ");
    // The English name is the fourth slash field of the menu remark, trimmed: "  Beef Noodles  "
    // prints as "Beef Noodles".
    exec(QStringLiteral("UPDATE MENUITEM SET Remark = 'a/b/c/  Beef Noodles  ' WHERE ItemName = '牛肉麵'"));
    exec(QStringLiteral("UPDATE MENUITEM SET Remark = 'a/b/Black Tea' WHERE ItemName = '紅茶'"));
    // Adds a menu item for Rice with an English name of its own.
    exec(QStringLiteral("INSERT INTO MENUITEM (TypeNo, ItemNo, ItemName, Remark) VALUES (9, 1, 'Rice', 'x/y/z/Rice')"));
    OrderSlipArgs a = round(pid, QStringLiteral("10:05:33"));
    // A preview is asked for, but VQ prints.
    a.preview = true;
    ASSERT_TRUE(PrintOrderS1(*form_, a));
    EXPECT_FALSE(form_->view().Preview()) << "edition VQ prints, it does not preview";
    EXPECT_TRUE(matchesGoldenText(QStringLiteral("order_slip"), QStringLiteral("round_vq"), lastDump()));
    const QStringList it = lastItems();
    const qsizetype beef = it.indexOf(QStringLiteral("row size=13 cols=\"<2400|>450|>800\" cells=\"牛肉麵|2|240\""));
    ASSERT_GE(beef, 0) << qPrintable(items());
    // The English name follows its item on a full-width row at size 9.
    EXPECT_EQ(it.value(beef + 1), QStringLiteral("row size=9 cols=\"<3680\" cells=\"Beef Noodles\""));
    // In VQ the set part starts with " -" rather than the full-width dash.
    EXPECT_EQ(it.value(beef + 2), QStringLiteral("row size=13 cols=\"<2400|>450|>800\" cells=\" -Rice[less]|1|0\""));
    EXPECT_FALSE(it.value(beef + 3).startsWith(QStringLiteral("row size=9")))
        << "the set part is looked up with its prefix, so it has no English name";
    // The footer is the fixture's SlipRemark at size 10, bold.
    EXPECT_TRUE(has("text size=10 bold=1 \"謝謝光臨\""));
    // After the VQ slip, the view's TableBorder is 4.
    EXPECT_EQ(form_->view().TableBorder(), 4);

    // The tea's remark has only three fields, so the 10:30 round prints no English row.
    ASSERT_TRUE(PrintOrderS1(*form_, round(pid, QStringLiteral("10:30:00"))));
    EXPECT_FALSE(lastDump().contains(QStringLiteral("size=9"))) << "a remark of three fields has no English name";
    EXPECT_EQ(GetEngName(QStringLiteral("x' OR '1'='1")), QString()) << "the name is a bound value";
}

TEST_P(OrderSlip, QkCountLineAndNoTitle) {
    // Writes six lines on Q1-1 with quantities 2, 3, 1, 4, 1 and 1, among them an A1 part, an SN
    // set, a discount and a line at 0 with the 時價 caption.
    order(QStringLiteral("Q1-1"), QStringLiteral("Q1"), 4);
    lines(QStringLiteral("Q1-1"), QStringLiteral("13:00"),
          {{"A", "", 2, 100, 200}, {"B", "", 3, 50, 150}, {"C", "A1", 1, 10, 10}, {"套", "SN", 4, 0, 0}, {"折", "", 1, -20, -20},
           {"蝦", "", 1, 0, 0, "時價"}});
    // A title left from an earlier slip; the QK round must clear it.
    form_->OrderSlipTitle = QStringLiteral("點單號 - 0009");
    ASSERT_TRUE(PrintOrder_QK(*form_, round(QStringLiteral("Q1-1"), QStringLiteral("13:00"))));
    EXPECT_TRUE(matchesGoldenText(QStringLiteral("order_slip"), QStringLiteral("round_qk"), lastDump()));
    EXPECT_TRUE(has("text size=12 bold=1 \"點單時間:13:00\"")) << qPrintable(items());
    // Six lines whose quantities add up to 12 print as 數量:8.
    EXPECT_TRUE(has("text size=12 bold=0 \" <共6項, 數量:8>\""));
    // The 時價 caption does not show, and the line prints as 0.
    EXPECT_TRUE(has("row size=13 cols=\"<2400|>450|>800\" cells=\"蝦|1|0\""));
    EXPECT_FALSE(lastDump().contains(QStringLiteral("點單號")));
    EXPECT_FALSE(lastDump().contains(QStringLiteral("人員:")));
    EXPECT_EQ(form_->OrderSlipTitle, QString()) << "a round leaves the title empty";
    // QK takes no number.
    EXPECT_EQ(xxNoRows(), 0);
}

TEST_P(OrderSlip, PrinterChoice) {
    // A second capture printer behind its own CUPS queue serves as the copy destination.
    CapturePrinter spare;
    CupsQueue other(QStringLiteral("qdx-copy-"), spare.uri());
    ASSERT_TRUE(other.ok());
    OrderSlipArgs copy = round(pid, QStringLiteral("10:05:33"));
    copy.copy = QStringLiteral("Y");

    // A copy printer that is not installed is logged, and the copy goes to the order printer.
    SetParamValue(QStringLiteral("PrintOrderCopyTo"), QStringLiteral("no-such-printer"));
    ASSERT_TRUE(PrintOrderS1(*form_, copy));
    EXPECT_TRUE(logText().contains(QStringLiteral(" => CopyTo印表機設定錯誤\r\n")));
    EXPECT_TRUE(lastDump().contains(QStringLiteral("device=\"<queue>\"")));

    // An installed copy printer takes the copy.
    SetParamValue(QStringLiteral("PrintOrderCopyTo"), other.name());
    ASSERT_TRUE(PrintOrderS1(*form_, copy));
    EXPECT_TRUE(lastDump().contains(QStringLiteral("device=\"") + other.name() + QLatin1Char('"')));

    // Edition VESKA sends copies to its second order printer unless the
    // copy printer parameter names an installed one.
    CustApp = QStringLiteral("VESKA");
    // OPrinter2 names the second order printer that VESKA uses for copies.
    kp("OPrinter2", other.name());
    SetParamValue(QStringLiteral("PrintOrderCopyTo"), QStringLiteral("no-such-printer"));
    ASSERT_TRUE(PrintOrderS1(*form_, copy));
    EXPECT_TRUE(lastDump().contains(QStringLiteral("device=\"") + other.name() + QLatin1Char('"')));
    // Clears the edition so the next step runs on the default path.
    CustApp.clear();

    copy.printer = queue_;   // an installed printer argument wins over the copy printer
    ASSERT_TRUE(PrintOrderS1(*form_, copy));
    EXPECT_TRUE(lastDump().contains(QStringLiteral("device=\"<queue>\"")));

    // Records the dumps so far, to show the failing calls add none.
    const qsizetype before = dumps().size();
    kp("OPrinter", QStringLiteral("no-such-printer"));
    // With the order printer missing, each layout fails and logs the printer once, giving three
    // log lines.
    for (auto fn : {&PrintOrderS1, &PrintOrder58S1, &PrintOrder_QK}) EXPECT_FALSE(fn(*form_, round(pid, QStringLiteral("10:05:33"))));
    EXPECT_EQ(logText().count(QStringLiteral(" => 沒有安裝印表機:no-such-printer\r\n")), 3);
    EXPECT_EQ(dumps().size(), before);
    // Lets the spare queue drain before it goes out of scope.
    EXPECT_TRUE(other.waitIdle());
}

TEST_P(OrderSlip, MissingOrderOrLines) {
    // There is no header for Z9-1: MsgText holds the message and the log does not.
    EXPECT_FALSE(PrintOrderS1(*form_, round(QStringLiteral("Z9-1"), QStringLiteral("10:00"))));
    EXPECT_EQ(MsgText, QStringLiteral("無法讀取點單資料"));
    EXPECT_FALSE(logText().contains(QStringLiteral("無法讀取")));

    order(QStringLiteral("E1-1"), QStringLiteral("E1"));
    lines(QStringLiteral("E1-1"), QStringLiteral("10:00"), {{"內部..", "", 1, 0, 0}});   // never selected
    // With no line that can be selected, these three layouts fail without a log line.
    for (auto fn : {&PrintOrder58S1, &PrintOrder_VQ, &PrintOrder_QK}) EXPECT_FALSE(fn(*form_, round(QStringLiteral("E1-1"), QStringLiteral("10:00"))));
    EXPECT_FALSE(logText().contains(QStringLiteral("無法讀取點單明細資料"))) << "the other layouts stay silent";
    // Only PrintOrderS1 logs the detail failure.
    EXPECT_FALSE(PrintOrderS1(*form_, round(QStringLiteral("E1-1"), QStringLiteral("10:00"))));
    EXPECT_EQ(logText().count(QStringLiteral(" => 無法讀取點單明細資料\r\n")), 1);
    // Nothing was printed and no number was taken.
    EXPECT_TRUE(dumps().isEmpty());
    EXPECT_EQ(xxNoRows(), 0);
}

TEST_P(OrderSlip, K75WholeOrderWithoutEmptyRoundPrintsNothingOnNarrowSlip) {
    // Edition K75 checks the whole-order reprint on the narrow slip.
    CustApp = QStringLiteral("K75");
    // No line has an empty round time, so the narrow whole-order slip fails and leaves no dump.
    EXPECT_FALSE(PrintOrder58S1(*form_, round(pid, QString())));
    EXPECT_TRUE(dumps().isEmpty());
    EXPECT_TRUE(PrintOrderS1(*form_, round(pid, QString()))) << "the 80-mm reprint is not checked";
    EXPECT_TRUE(PrintOrderS1(*form_, round(pid, QStringLiteral("10:05:33"))));
    // A line with an empty round time lets the narrow whole-order slip print.
    lines(pid, QStringLiteral(""), {{"湯"}});
    EXPECT_TRUE(PrintOrder58S1(*form_, round(pid, QString())));
}

TEST_P(OrderSlip, NumberingFailureTitles) {
    exec(QStringLiteral("DROP TABLE xxNO"));
    ASSERT_TRUE(PrintOrderS1(*form_, round(pid, QStringLiteral("10:05:33"))));
    EXPECT_TRUE(logText().contains(QStringLiteral(" => GetNextXXNo:點單自動跳號錯誤:20261214\r\n"))) << qPrintable(logText());
    // PrintOrderS1 titles the slip [點單] after logging the GetNextXXNo error.
    EXPECT_TRUE(has("text size=12 bold=1 \"點單號 - [點單]\"")) << qPrintable(items());

    // Counts the app-log rows with this message before the narrow slip prints.
    const qint64 appLog = count(QStringLiteral("SELECT * FROM xxAPLOG WHERE LogMsg = ?"), {QStringLiteral("點單自動跳號錯誤:20261214")});
    ASSERT_TRUE(PrintOrder58S1(*form_, round(pid, QStringLiteral("10:05:33"))));
    // The narrow slip titles itself 0000 and writes one more app-log row under GetNextXXNo.
    EXPECT_TRUE(has("text size=10 bold=1 \"點單號 - 0000\"")) << qPrintable(items());
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM xxAPLOG WHERE LogMsg = ? AND ActionID = 'GetNextXXNo'"),
                    {QStringLiteral("點單自動跳號錯誤:20261214")}),
              appLog + 1);
    HideTimeMark = QStringLiteral("Y");
    // VQ with HideTimeMark gives the short form O00.
    ASSERT_TRUE(PrintOrder_VQ(*form_, round(pid, QStringLiteral("10:05:33"))));
    EXPECT_TRUE(has("text size=12 bold=1 \"點單號 - O00\"")) << qPrintable(items());
}

TEST_P(OrderSlip, DatabaseFailurePrintsNothingAndTheNextJobPrints) {
    exec(QStringLiteral("DROP TABLE xxCODE"));   // the standard remarks, the last thing the slip reads
    EXPECT_FALSE(PrintOrderS1(*form_, round(pid, QStringLiteral("10:05:33"))));
    // The error text names the failing procedure.
    EXPECT_TRUE(errText().contains(QStringLiteral("處理程序: (frmTM88II_PrintOrderS1)"))) << qPrintable(errText());
    // The failed slip leaves no open document on the view.
    EXPECT_FALSE(form_->view().isDocumentOpen());
    EXPECT_TRUE(dumps().isEmpty()) << "nothing of the slip is printed";
    EXPECT_EQ(xxNoRows(), 0) << "the order is read whole before a number is taken";
    // A three-column xxCODE is enough for the remark read.
    exec(QStringLiteral("CREATE TABLE xxCODE (CodeType VARCHAR(30), Code VARCHAR(30), Dscp VARCHAR(255))"));
    ASSERT_TRUE(PrintOrderS1(*form_, round(pid, QStringLiteral("10:30:00"))));
    EXPECT_TRUE(lastDump().startsWith(QStringLiteral("document ")));
    // The next round prints from its own document start, beginning with the table line.
    EXPECT_TRUE(has("text size=14 bold=1 \"桌次: A1-1\"")) << "the next slip starts on a clean document";
}

TEST_P(OrderSlip, RefusedJobIsNoSuccess) {
    CapturePrinter spare;
    CupsQueue refusing(QStringLiteral("qdx-refuse-"), spare.uri());
    ASSERT_TRUE(refusing.ok());
    // reject() makes the queue refuse jobs; PrintOrderS1 then returns false with the procedure in
    // the error text.
    refusing.reject();
    kp("OPrinter", refusing.name());
    EXPECT_FALSE(PrintOrderS1(*form_, round(pid, QStringLiteral("10:05:33"))));
    EXPECT_TRUE(errText().contains(QStringLiteral("frmTM88II_PrintOrderS1")));
    // Sets the queue to accept again before the queue object goes out of scope.
    refusing.accept();
}

TEST_P(OrderSlip, ClosedDayLinesByOrderDate) {
    // Writes a line of the earlier day on A1-1, with that day as both OrderDate and OPDate.
    lines(pid, QStringLiteral("09:00"), {{"昨日麵", "", 1, 80, 80}}, QStringLiteral("amy"), QStringLiteral("2026-12-13"));
    OrderSlipArgs a = round(pid, QStringLiteral("09:00"));
    // orderDate in slash form picks that day's lines only, so the open rounds' noodles stay out.
    a.orderDate = QStringLiteral("2026/12/13");
    ASSERT_TRUE(PrintOrderS1(*form_, a));
    EXPECT_TRUE(lastDump().contains(QStringLiteral("昨日麵")));
    EXPECT_FALSE(lastDump().contains(QStringLiteral("牛肉麵")));
}

TEST_P(OrderSlip, ServiceChargeCases) {
    // The header has only the table name S1+S; the area and table numbers come in as "1" in the
    // calls below.
    exec(QStringLiteral("INSERT INTO ORDERH (OrderPID, TblName) VALUES ('S1-1', 'S1+S')"));
    // The open lines A 105, B (NI) 40, C (SX) 30 and D 0 add up to 175; the earlier day holds one
    // line of 999.
    lines(QStringLiteral("S1-1"), QStringLiteral("10:00"),
          {{"A", "NM", 1, 105, 105}, {"B", "NI", 1, 40, 40}, {"C", "SX", 1, 30, 30}, {"D", "", 1, 0, 0}});
    lines(QStringLiteral("S1-1"), QStringLiteral("09:00"), {{"old", "", 1, 999, 999}}, QStringLiteral("amy"), QStringLiteral("2026-12-13"));
    const struct {
        const char* opDate;
        const char* pid;
        const char* tbl;
        const char* rate;
        double service, amount;
    } cases[] = {
        {"", "S1-1", "S1+S", "10", 11, 175},          // (175 - 70) x 10% = 10.5, half up
        {"", "S1-1", "S1+s", "10", 0, 175},           // small s: no service table
        {"", "S1-1", "S1+S", "", 0, 175},             // the form's empty rate
        {"", "none", "S1+S", "10", 0, 0},             // no lines
        {"2026/12/13", "S1-1", "S1+S", "10", 100, 999},  // a closed day: its lines only
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pid) + " " + c.tbl + " " + c.rate + " " + c.opDate);
        // The outputs start at -1, so each case shows that all three are written.
        double service = -1, amount = -1, deduct = -1;
        EXPECT_TRUE(CalcOrderService(QString::fromLatin1(c.rate), QString::fromLatin1(c.opDate), QString::fromLatin1(c.pid),
                                     QStringLiteral("1"), QStringLiteral("1"), QString::fromLatin1(c.tbl), service, amount, deduct));
        // In the closed-day case, 999 × 10% = 99.9, which rounds to 100.
        EXPECT_EQ(service, c.service);
        EXPECT_EQ(amount, c.amount);
        EXPECT_EQ(deduct, 0);
    }
    // Dropping ORDERI makes the query fail.
    exec(QStringLiteral("DROP TABLE ORDERI"));
    // Each output starts at 7, so a sum of 21 shows that none was written.
    double service = 7, amount = 7, deduct = 7;
    EXPECT_FALSE(CalcOrderService(QString(), QString(), QStringLiteral("S1-1"), {}, {}, QStringLiteral("S1+S"), service, amount, deduct));
    EXPECT_EQ(service + amount + deduct, 21) << "a failure leaves the values as they were";
    EXPECT_TRUE(errText().contains(QStringLiteral("(frmTM88II_CalcOrderService)")));
}

TEST_P(OrderSlip, OrderListOfTheDispatcher) {
    QString id;
    // An empty id logs 傳遞點餐桌次錯誤 and prints nothing.
    PrintOrderList(id);
    EXPECT_EQ(logLines(), QStringList({QStringLiteral("傳遞點餐桌次錯誤")}));

    // A1 is the table, not the order A1-1; the call ends in an error that names the procedure, and
    // nothing is printed.
    id = QStringLiteral("A1");
    PrintOrderList(id);
    EXPECT_EQ(logLines().size(), 1);
    EXPECT_TRUE(errText().contains(QStringLiteral("處理程序: (fmQDXPrintSlip_PrintOrderList)"))) << qPrintable(errText());
    EXPECT_TRUE(dumps().isEmpty());

    // No printer of the server program: the order slip's own printer, the
    // footer from the parameter or else the company name.
    CorpName = QStringLiteral("好吃餐廳");
    SetParamValue(QStringLiteral("SlipRemark"), QString());   // an empty value counts as missing
    id = pid;
    PrintOrderList(id);
    // The id comes back unchanged.
    EXPECT_EQ(id, pid);
    // The log shows the order slip's own printer, then PrintOrderS1.
    EXPECT_EQ(logLines().mid(1), QStringList({QStringLiteral("Printer_OPrinter"), QStringLiteral("PrintOrderS1.")}));
    EXPECT_TRUE(lastDump().contains(QStringLiteral("device=\"<queue>\"")));
    // The list prints the whole order with the 補印明細 title.
    EXPECT_TRUE(has("text size=12 bold=1 \"A1-1 補印明細\"")) << qPrintable(items());
    // The footer is CorpName because the SlipRemark parameter is empty.
    EXPECT_TRUE(has("text size=12 bold=1 \"好吃餐廳\""));

    CapturePrinter spare;
    CupsQueue server(QStringLiteral("qdx-qltorn-"), spare.uri());
    ASSERT_TRUE(server.ok());
    // The QLTorn section's OPrinter names the server program's printer, which then takes the job.
    SaveSetting(QStringLiteral("QLTorn"), QStringLiteral("PARAM"), QStringLiteral("OPrinter"), server.name());
    SetParamValue(QStringLiteral("SlipRemark"), QStringLiteral("歡迎再來"));
    PrintOrderList(id);
    EXPECT_EQ(logLines().mid(3), QStringList({QStringLiteral("QLTorn點單印表機:") + server.name(), QStringLiteral("Printer=>") + server.name()}));
    EXPECT_TRUE(lastDump().contains(QStringLiteral("device=\"") + server.name() + QLatin1Char('"')));
    // A non-empty SlipRemark parameter becomes the footer.
    EXPECT_TRUE(has("text size=12 bold=1 \"歡迎再來\""));
    EXPECT_EQ(xxNoRows(), 0);
    EXPECT_TRUE(server.waitIdle());
}

TEST_P(OrderSlip, PreviewHoldsTheSlip) {
    // preview asks for the slip to be held on the view.
    OrderSlipArgs a = round(pid, QStringLiteral("10:05:33"));
    a.preview = true;
    ASSERT_TRUE(PrintOrderS1(*form_, a));
    EXPECT_TRUE(form_->view().Preview());
    // MsgText reports the print as finished even when it is previewed.
    EXPECT_EQ(MsgText, QStringLiteral("點菜單印表完成.."));
    // The previewed slip still yields one dump.
    EXPECT_EQ(dumps().size(), 1);
    form_->reload();
    EXPECT_FALSE(form_->view().Preview()) << "loading the form again ends the preview";
    EXPECT_EQ(form_->OrderSlipTitle, QStringLiteral("點單號 - 0001")) << "the title outlives the form's window";
}

TEST_P(OrderSlip, PagedSlipHeadAndTail) {
    // A header record built by hand; the fields not set here stay empty.
    OrderHRec h;
    h[OrderHRec::OrderPID] = pid;
    h[OrderHRec::OrderDate] = QStringLiteral("2026-12-14 10:00:00");
    h[OrderHRec::CustTotal] = 0;
    h[OrderHRec::ServID] = QStringLiteral("S01");
    form_->OrderSlipTitle = QStringLiteral("點單號 - 0003");
    form_->OrderSlipTime = QStringLiteral("10:05");
    PrintView& pv = form_->view();
    pv.setPreview(true);
    // Order_Head and Order_Tail draw between BeginDocument and EndDocument on the view, outside
    // any PrintOrder function.
    pv.BeginDocument();
    Order_Head(*form_, h);
    Order_Tail(*form_);
    pv.EndDocument();
    const QString d = lastDump();
    // The page box spans from 90,100 to 3890,8100.
    EXPECT_TRUE(d.contains(QStringLiteral("box x=90 y=100 x2=3890 y2=8100"))) << qPrintable(d);
    EXPECT_TRUE(has("text size=14 bold=0 \"     點單號 - 0003\"")) << qPrintable(items());
    // CustTotal 0 leaves the guest cell empty.
    EXPECT_TRUE(has("row size=10 cols=\">850|<1150|>880|<800\" cells=\"桌 次:|A1-1|人 數:|\""));
    // The date comes from OrderDate in slash form, and the time from OrderSlipTime.
    EXPECT_TRUE(has("row size=10 cols=\">850|<1150|>880|<800\" cells=\"日 期:|2026/12/14|時 間:|10:05\""));
    // The waiter ID S01 is padded to nine characters, and the page number is 1.
    EXPECT_TRUE(has("row size=10 cols=\">850|<1150|>880|<800\" cells=\"服務員|S01      |頁 次:|1\""));
    EXPECT_TRUE(has("row size=10 cols=\"^550|<1900|>600|<700\" cells=\"項|品   名|數量|備註\""));
    EXPECT_TRUE(has("text size=10 bold=0 \"謝謝光臨\""));
}

QDX_LAYOUT_BACKENDS(OrderSlip);
