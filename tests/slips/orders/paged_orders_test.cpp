// The older paged order slip and the kitchen-bar slip on SQLite and
// PostgreSQL: page breaks with the head drawn again, numbering and copies,
// the kitchen port's lines and printer, and the failure boxes.
#include "order_slip_fixture.h"

#include "core/calls.h"
#include "slips/orders/paged_orders.h"
#include "support/test_channels.h"

using namespace qdx;
using namespace qdxtest;

namespace {

// Fixture for the paged order slip and the kitchen-bar slip. SetUp puts in one order head. add()
// puts in order lines under one order time, and the page helpers read the text dump of the last
// printed document.
class PagedOrder : public OrderSlipTest {
protected:
    // The order id that the head row and every line row use, and that each test prints. Its table
    // A1 and sequence 1 show in the head as "A1-1".
    const QString pid = QStringLiteral("A1-1");

    // One ORDERI row. The defaults give quantity 1, amount 100, port PK and type number 1, so each
    // case only sets the fields it tests. Designated initializers must follow this field order.
    struct KLine {
        QString name;
        QString type;
        double qty = 1;
        double amt = 100;
        QString cap;
        QString remark;
        QString del;
        QString kport = QStringLiteral("PK");
        int typeNo = 1;
    };
    // The base SetUp runs first. The return stops the insert when the base has failed or skipped,
    // for example when a backend is not available. The head values (3 customers, server S07) are
    // the ones the head rows assert.
    void SetUp() override {
        OrderSlipTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        exec(QStringLiteral("INSERT INTO ORDERH (OrderPID, OrderDate, AreaNo, TblNo, TblName, TblSeq, CustTotal, ServID, Remark)"
                            " VALUES (?, '2026-12-14 10:00:00', 1, 1, 'A1', 1, 3, 'S07', '')"),
             {pid});
    }
    // listNo_ rises across calls, so ListNo stays unique within a test and follows the order rows
    // are passed in. All rows of one call share the given OrderTime, which is the round that the
    // print calls select. Price is fixed at 100, while Amt comes from the row.
    void add(const QString& time, const QList<KLine>& rows) {
        for (const KLine& l : rows) {
            ++listNo_;
            exec(QStringLiteral("INSERT INTO ORDERI (OrderPID, OrderDate, OrderTime, TblName, TypeNo, ListNo, ItemName, ItemType, Qty, Price,"
                                " Amt, PriceCap, Remark, DelMark, KPort) VALUES (?, '2026-12-14 10:00:00', ?, 'A1', ?, ?, ?, ?, ?, 100, ?, ?, ?, ?, ?)"),
                 {pid, time, l.typeNo, listNo_, l.name, l.type, l.qty, l.amt, l.cap, l.remark, l.del, l.kport});
        }
    }
    // Keeps the dump lines whose prefix is "p", the page number and a space. The trailing space
    // stops page 1 from also matching lines of page 10 and above.
    QStringList pageLines(int page) {
        QStringList out;
        for (const QString& l : lastDump().split(QLatin1Char('\n')))
            if (l.startsWith(QStringLiteral("p%1 ").arg(page))) out << l;
        return out;
    }
    // Substring match against any line of that page, so a caller can check part of a line without
    // knowing its coordinates.
    bool anyLine(int page, const QString& part) {
        for (const QString& l : pageLines(page))
            if (l.contains(part)) return true;
        return false;
    }
    // Counts the xxNO rows for a series code. It is 0 when no number has ever been drawn under
    // that code.
    qint64 series(const QString& code) { return count(QStringLiteral("SELECT * FROM xxNO WHERE NoCode = ?"), {code}); }
};

} // namespace

TEST_P(PagedOrder, FortyLinesBreakOntoSecondPageWithHeadAgainAndFoot) {
    QList<KLine> rows;
    // The numeric suffix makes each name distinct, so the first row on page 2 can be located by
    // its number.
    for (int i = 1; i <= 40; ++i) rows << KLine{.name = QStringLiteral("牛肉麵%1").arg(i)};
    add(QStringLiteral("18:05:00"), rows);
    // On failure, the message shows the error text and the log to explain why nothing printed.
    ASSERT_TRUE(PrintOrder(*form_, pid, QStringLiteral("18:05:00"), false)) << qPrintable(errText() + logText());
    EXPECT_TRUE(matchesGoldenText(QStringLiteral("paged_order"), QStringLiteral("forty_lines"), lastDump()));
    // The document header must report exactly two pages for the 40 rows.
    EXPECT_TRUE(lastDump().startsWith(QStringLiteral("document job=\"QDXPrintSlip\" device=\"<queue>\" pages=2 ")));
    for (int page : {1, 2}) {
        SCOPED_TRACE(page);
        // The frame and title, the head rows with this page's number, the
        // column head and the foot at 8000 + 100 - 250.
        EXPECT_TRUE(anyLine(page, QStringLiteral("box x=90 y=100 x2=3890 y2=8100")));
        EXPECT_TRUE(anyLine(page, QStringLiteral("size=14 bold=0 align=L \"     點菜單號 - 0001\"")));
        EXPECT_TRUE(anyLine(page, QStringLiteral("cells=\"桌 次:|A1-1|人 數:|3\"")));
        EXPECT_TRUE(anyLine(page, QStringLiteral("cells=\"日 期:|2026/12/14|時 間:|18:05\"")));
        // The page cell of the staff row must carry this page's own number, not a fixed 1.
        EXPECT_TRUE(anyLine(page, QStringLiteral("cells=\"服務員|S07      |頁 次:|%1\"").arg(page)));
        EXPECT_TRUE(anyLine(page, QStringLiteral("border=6 cols=\"^550|<1900|>600|<700\" cells=\"項|品   名|數量|備註\"")));
        EXPECT_TRUE(anyLine(page, QStringLiteral("y=7850 ")) && anyLine(page, QStringLiteral("\"謝謝光臨\"")));
    }
    // Rows continue on page 2 from where page 1 stopped; none is lost.
    int onFirst = 0, onSecond = 0;
    // A bool adds to the int as 0 or 1, so this counts the item rows (cell rows that hold the dish
    // name) on each page.
    for (const QString& l : pageLines(1)) onFirst += l.contains(QStringLiteral("cells=\"")) && l.contains(QStringLiteral("牛肉麵"));
    for (const QString& l : pageLines(2)) onSecond += l.contains(QStringLiteral("cells=\"")) && l.contains(QStringLiteral("牛肉麵"));
    // A sum of 40 means no row was dropped or printed twice across the page break.
    EXPECT_EQ(onFirst + onSecond, 40);
    EXPECT_GT(onSecond, 0);
    // Page 2 starts with the row after page 1's last one. For example, if page 1 held 30 rows,
    // page 2 must hold "31|牛肉麵31|1|".
    EXPECT_TRUE(anyLine(2, QStringLiteral("cells=\"%1|牛肉麵%1|1|\"").arg(onFirst + 1)));
    // Both pages travel as a single print job.
    EXPECT_EQ(kit().printedJobs(1).size(), 1);
}

TEST_P(PagedOrder, RowsNumberingCopyAndNumberingFailure) {
    // The rows cover the name marks. Type T1 is printed as " (name) ". Type S2 is printed as "
    // -name" with the cap joined by "-". The row with delete mark "f" and amount 0 gets the mark
    // text in the remark column, and its remark goes on a row of its own. The row with "F" and
    // quantity 0.5 prints 0.5 and no mark.
    add(QStringLiteral("12:00:00"), {{.name = QStringLiteral("去冰"), .type = QStringLiteral("T1"), .amt = 0},
                                     {.name = QStringLiteral("Rice"), .type = QStringLiteral("S2"), .cap = QStringLiteral("大")},
                                     {.name = QStringLiteral("湯"), .amt = 0, .remark = QStringLiteral("少辣"), .del = QStringLiteral("f")},
                                     {.name = QStringLiteral("茶"), .qty = 0.5, .amt = 50, .del = QStringLiteral("F")}});
    ASSERT_TRUE(PrintOrder(*form_, pid, QStringLiteral("12:00:00"), false)) << qPrintable(errText());
    const QStringList expected = {
        QStringLiteral("row size=10 cols=\"^500|<2000|>600|<700\" cells=\"1| (去冰) |1|\""),
        QStringLiteral("row size=10 cols=\"^500|<2000|>600|<700\" cells=\"2| -Rice-大|1|\""),
        QStringLiteral("row size=10 cols=\"^500|<2000|>600|<700\" cells=\"3|湯|1|招待\""),
        QStringLiteral("row size=10 cols=\"<3800\" cells=\" >> 少辣\""),
        QStringLiteral("row size=10 cols=\"^500|<2000|>600|<700\" cells=\"4|茶|0.5|\""),
    };
    const QStringList items = lastItems();
    // Finds where the item rows start, since head rows come before them.
    const qsizetype first = items.indexOf(expected.first());
    ASSERT_GE(first, 0) << qPrintable(items.join(QLatin1Char('\n')));
    // Comparing a contiguous slice proves the rows stay in ListNo order and that the remark row
    // follows its item directly.
    EXPECT_EQ(items.mid(first, expected.size()), expected);
    EXPECT_TRUE(lastItems().contains(QStringLiteral("line x=90 x2=3890")));
    // The first draw of series O gives 0001.
    EXPECT_EQ(form_->OrderSlipTitle, QStringLiteral("點菜單號 - 0001"));

    // The fifth argument "N" is not a copy, so a new number is drawn: 0002.
    ASSERT_TRUE(PrintOrder(*form_, pid, QStringLiteral("12:00:00"), false, QStringLiteral("N")));
    EXPECT_EQ(form_->OrderSlipTitle, QStringLiteral("點菜單號 - 0002"));
    // "Y" reprints as a copy. It keeps the previous title 0002 and draws nothing.
    ASSERT_TRUE(PrintOrder(*form_, pid, QStringLiteral("12:00:00"), false, QStringLiteral("Y")));
    EXPECT_TRUE(lastDump().contains(QStringLiteral("\"     點菜單號 - 0002\"")));
    RecordSet rs = DBConn->query(QStringLiteral("SELECT NoNext FROM xxNO WHERE NoCode = 'O'"));
    ASSERT_FALSE(rs.eof());
    // Two draws (0001, 0002) leave NoNext at 3. If the copy had drawn a number, it would read 4.
    EXPECT_EQ(rs.number(QStringLiteral("NoNext")), 3) << "a copy takes no number";
    rs.close();

    // A failed numbering prints under 0000 after the application-log row.
    exec(QStringLiteral("DROP TABLE xxNO"));
    // With the number table gone, the print still succeeds.
    ASSERT_TRUE(PrintOrder(*form_, pid, QStringLiteral("12:00:00"), false));
    EXPECT_EQ(form_->OrderSlipTitle, QStringLiteral("點菜單號 - 0000"));
    // Exactly one log row is written, and its message carries the order date 20261214.
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM xxAPLOG WHERE ActionID = 'GetNextXXNo' AND LogMsg = ?"),
                    {QStringLiteral("點單自動跳號錯誤:20261214")}),
              1);
}

TEST_P(PagedOrder, KitchenBarSlipByPortPrinterNumberAndSort) {
    // The bar and kitchen printers both point at the test queue, so both slips below can print.
    kp("BPrinter", queue_);
    kp("KPrinter", queue_);
    // Port PB gets ListNo 1 and 4. Port K1 gets ListNo 2 (type number 3) and ListNo 3 (type number
    // 2), so sorting by type reverses the K1 pair.
    add(QStringLiteral("12:00:00"), {{.name = QStringLiteral("啤酒"), .remark = QStringLiteral("冰"), .kport = QStringLiteral("PB"), .typeNo = 5},
                                     {.name = QStringLiteral("牛排"), .type = QStringLiteral("S2"), .cap = QStringLiteral("大"), .kport = QStringLiteral("K1"), .typeNo = 3},
                                     {.name = QStringLiteral("加蛋"), .type = QStringLiteral("A1"), .kport = QStringLiteral("K1"), .typeNo = 2},
                                     {.name = QStringLiteral("可樂"), .kport = QStringLiteral("PB"), .typeNo = 4}});
    ASSERT_TRUE(PrintKB(*form_, pid, QStringLiteral("12:00:00"), QStringLiteral("PB"), false)) << qPrintable(errText());
    EXPECT_TRUE(matchesGoldenText(QStringLiteral("paged_order"), QStringLiteral("bar_slip"), lastDump()));
    // For this port, the title is the port code, the slip name and the port's own number.
    EXPECT_EQ(form_->OrderSlipTitle, QStringLiteral("PB出菜單-0001"));
    QStringList rows;
    // Keeps only the item rows, picked out by the bar slip's column layout. The rows keep their
    // ListNo (1 and 4) instead of being renumbered 1 and 2.
    for (const QString& i : lastItems())
        if (i.contains(QStringLiteral("^500|<2000|>500|<800"))) rows << i;
    EXPECT_EQ(rows, QStringList({QStringLiteral("row size=12 cols=\"^500|<2000|>500|<800\" cells=\"1|啤酒|1|冰\""),
                                 QStringLiteral("row size=12 cols=\"^500|<2000|>500|<800\" cells=\"4|可樂|1|\"")}));
    // The bar slip's rule ends at x 3770, narrower than the 3890 of the order slip.
    EXPECT_TRUE(lastItems().contains(QStringLiteral("line x=90 x2=3770")));

    // Another port: the kitchen printer, the number alone as title, and
    // with KPSortByType "y" the menu type first.
    kit().setParam(QStringLiteral("KPSortByType"), QStringLiteral("y"));
    ASSERT_TRUE(PrintKB(*form_, pid, QStringLiteral("12:00:00"), QStringLiteral("K1"), false));
    // K1 draws from its own series, so its first number is 1 even though PB already drew one. Here
    // the title is that number alone.
    EXPECT_EQ(form_->OrderSlipTitle, QStringLiteral("1"));
    EXPECT_TRUE(lastDump().contains(QStringLiteral("\"     1\"")));
    const QString it = lastItems().join(QLatin1Char('\n'));
    // The A1-type line keeps its ListNo 3 and is printed in parentheses.
    EXPECT_TRUE(it.contains(QStringLiteral("cells=\"3| (加蛋) |1|\"")));
    // With sorting by type, 加蛋 (type number 2) comes before 牛排 (type number 3), although its
    // ListNo is higher.
    EXPECT_LT(it.indexOf(QStringLiteral("加蛋")), it.indexOf(QStringLiteral(" -牛排-大"))) << qPrintable(it);

    // A port with no line in the round: True, nothing printed, no number.
    const int before = dumps().size();
    EXPECT_TRUE(PrintKB(*form_, pid, QStringLiteral("12:00:00"), QStringLiteral("PX"), false));
    EXPECT_EQ(dumps().size(), before);
    // No series row exists for PX, so no number was drawn.
    EXPECT_EQ(series(QStringLiteral("PX")), 0);
    // Two jobs reached the queue (PB and K1), and the empty PX print added none.
    EXPECT_EQ(kit().printedJobs(2).size(), 2);
}

TEST_P(PagedOrder, FailureBoxesAndResults) {
    add(QStringLiteral("12:00:00"), {{.name = QStringLiteral("啤酒"), .kport = QStringLiteral("PB")}});
    // Records the message boxes shown, so each case can check its text.
    RecordingUi ui;
    // Returns an empty string while no box has been shown, so the endsWith check fails cleanly
    // instead of reading past the end.
    const auto lastBox = [&] { return ui.boxes().isEmpty() ? QString() : ui.boxes().last(); };
    // The cases run in order and share state. The first clears OPrinter and the fourth restores
    // it. BPrinter stays unset until the last case, which is why the bar case fails on its
    // printer.
    const struct {
        const char* what;
        std::function<bool()> print;
        const char* box;
    } cases[] = {
        {"no order printer", [&] { kp("OPrinter", QString()); return PrintOrder(*form_, pid, QStringLiteral("12:00:00"), false); },
         "未設定點單印表機, 無法列印"},
        {"no bar printer", [&] { return PrintKB(*form_, pid, QStringLiteral("12:00:00"), QStringLiteral("PB"), false); },
         "未設定吧檯印表機, 無法列印"},
        {"no kitchen printer", [&] { return PrintKB(*form_, pid, QStringLiteral("12:00:00"), QStringLiteral("K9"), false); },
         "未設定廚房印表機, 無法列印"},
        {"no open order", [&] { kp("OPrinter", queue_); return PrintOrder(*form_, QStringLiteral("Z9-1"), QStringLiteral("12:00:00"), false); },
         "ErrorGetOrderH"},
        {"round without lines", [&] { return PrintOrder(*form_, pid, QStringLiteral("13:00:00"), false); }, "ErrorGetOrderI"},
        {"kitchen numbering fails", [&] {
             // The bar printer is set first, so the failure reached is the numbering, not the
             // missing printer.
             kp("BPrinter", queue_);
             exec(QStringLiteral("DROP TABLE xxNO"));
             return PrintKB(*form_, pid, QStringLiteral("12:00:00"), QStringLiteral("PB"), false);
         },
         "自動編號程序錯誤GetNextXXNo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(c.print());
        // Only the end of the box text is fixed, so whatever comes before it does not matter.
        EXPECT_TRUE(lastBox().endsWith(QString::fromUtf8(c.box))) << qPrintable(lastBox());
    }
    // None of the failing calls produced a document dump.
    EXPECT_TRUE(dumps().isEmpty());
    // No failure leaves a document open on the view.
    EXPECT_FALSE(form_->view().isDocumentOpen());
}

TEST_P(PagedOrder, PreviewHoldsTheJobAndTheDeviceIsGivenBack) {
    add(QStringLiteral("12:00:00"), {{.name = QStringLiteral("啤酒"), .kport = QStringLiteral("PB")}});
    kp("BPrinter", queue_);
    // A marker device name, so the test can see it put back after the preview.
    form_->view().setDeviceName(QStringLiteral("before"));
    // The last argument true asks for a preview.
    ASSERT_TRUE(PrintKB(*form_, pid, QStringLiteral("12:00:00"), QStringLiteral("PB"), true));
    EXPECT_EQ(form_->view().DeviceName(), QStringLiteral("before"));
    // With no message database, the caption holds the bare message id.
    EXPECT_EQ(form_->elaMsg.caption, QStringLiteral("PrintKB_OK")) << "the message id without a message database";
    // The preview still produces its document dump.
    EXPECT_EQ(dumps().size(), 1);
    // Waiting for the printer to go idle first means a late job would be counted, not missed.
    EXPECT_TRUE(kit().waitPrinterIdle());
    EXPECT_TRUE(kit().printedJobs(0).isEmpty()) << "a preview sends no job";
    // A slip that found nothing to print keeps the printer it chose.
    kp("KPrinter", QStringLiteral("kitchen-x"));
    // PX has no line in the round. The call still returns true and sets the kitchen device, and
    // with nothing printed that device is not restored.
    EXPECT_TRUE(PrintKB(*form_, pid, QStringLiteral("12:00:00"), QStringLiteral("PX"), false));
    EXPECT_EQ(form_->view().DeviceName(), QStringLiteral("kitchen-x"));
}

TEST_P(PagedOrder, QdxcallNamesOfTheTwoPrintOrders) {
    // Both forms register their PrintOrder under a name qualified with the form.
    EXPECT_NE(findCall(QStringLiteral("frmTM88II.PrintOrder")), nullptr);
    EXPECT_NE(findCall(QStringLiteral("fmQDXPrintSlip.PrintOrder")), nullptr);
    // The bare name is not registered, because it would be ambiguous between the two forms.
    EXPECT_EQ(findCall(QStringLiteral("PrintOrder")), nullptr) << "two forms hold a PrintOrder";
    // Each of these names must be found in the call table. The name is printed on failure.
    for (const char* name : {"PrintKB", "frmTM88II.PrintKB", "RePrintOrder", "Print_PO", "PrintTblList"})
        EXPECT_NE(findCall(QString::fromLatin1(name)), nullptr) << name;
}

// Instantiates every test above once for each backend the layout macro lists.
QDX_LAYOUT_BACKENDS(PagedOrder);
