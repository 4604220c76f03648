// The advance-order slip of each kind and the table checklist on SQLite and
// PostgreSQL, printed on the capture printer: the lines each kind prints,
// the column swap, the closing remark, one job per call, and the failures.
#include "order_slip_fixture.h"

#include "slips/orders/advance_order_slip.h"
#include "support/test_channels.h"

using namespace qdx;
using namespace qdxtest;

namespace {

// Seeds order P001 on each backend. Its two lines are inserted with ListNo 2 before ListNo 1, and
// the expected rows list 蛋糕 first, so the slip must order lines by ListNo and not by insertion.
class AdvanceOrderSlip : public OrderSlipTest {
protected:
    void SetUp() override {
        OrderSlipTest::SetUp();
        // Stops when the base setup failed or skipped the backend, since the inserts below need
        // its database.
        if (HasFatalFailure() || IsSkipped()) return;
        // Points the CPrinter key at the fixture's queue, so each slip goes to the capture
        // printer.
        kp("CPrinter", queue_);
        // The shop name is the first printed text. The store id prints where InvHead2 would, on
        // the kinds that print store lines.
        ShopName = QStringLiteral("好味小館");
        CurStoreID = QStringLiteral("S001");
        // The tests read these values back reformatted: OrderDate as 2026/12/10 09:30:00, ShipDate
        // with slashes, Amt 1680 as 1,680 and PayedAmt as 訂金:500.
        exec(QStringLiteral("INSERT INTO PO_H (OrderNo, OrderDate, ShipDate, ShipTime, ShipTerm, CustName, TEL1, TEL2, ShipCustName, ShipAddr,"
                            " ShipTEL1, ShipTEL2, PayType, INVType, PayedAmt, Amt, Remark)"
                            " VALUES ('P001', '2026-12-10 09:30:00', '2026-12-20', '10:00', '自取', '王小明', '02-1234', '0912', '李四',"
                            " '台北市', '02-5678', '0933', '現金', '二聯', 500, 1680, '生日')"));
        exec(QStringLiteral("INSERT INTO PO_I (OrderNo, ListNo, ItemName, PriceCap, Price, Qty, Remark) VALUES"
                            " ('P001', 2, '油飯', '', 80, 6, '少油'), ('P001', 1, '蛋糕', '大', 1200, 1, '')"));
    }
    // Returns the quoted payload of each text item of the last dump. Taking section fields 1 to -2
    // keeps everything between the first and the last double quote, so quotes inside the text
    // survive.
    QStringList texts() {
        QStringList out;
        for (const QString& i : lastItems())
            if (i.startsWith(QStringLiteral("text "))) out << i.section(QLatin1Char('"'), 1, -2);
        return out;
    }
    // Returns each row item of the last dump without its leading "row ", leaving the size, cols
    // and cells attributes compared below.
    QStringList rows() {
        QStringList out;
        for (const QString& i : lastItems())
            if (i.startsWith(QStringLiteral("row "))) out << i.section(QStringLiteral("row "), 1);
        return out;
    }
};

} // namespace

TEST_P(AdvanceOrderSlip, KindsColumnSwapAndClosingRemarkOneJobEach) {
    // One case per slip kind. type is the title passed to Print_PO, swap and remark set
    // PrintPO_ColS and KMD0601Remark, and the two flags say whether the store lines and the
    // customer contact and payment lines are expected.
    const struct {
        const char* type;
        const char* swap;
        const char* remark;
        bool storeLines;
        bool contactLines;
    } cases[] = {
        {"訂單明細", "", "", false, true},
        {"付訂明細單", "y", "歡迎再次光臨", true, false},
        {"出貨單", "N", "歡迎再次光臨", true, true},
    };
    // Set once for all kinds; it prints as 電話:02-9999 only where storeLines holds.
    kit().setParam(QStringLiteral("InvHead3"), QStringLiteral("02-9999"));
    // Running total of calls: the job check below compares the printed job list with it, so each
    // call must add exactly one job.
    int jobs = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        kit().setParam(QStringLiteral("PrintPO_ColS"), QString::fromUtf8(c.swap));
        kit().setParam(QStringLiteral("KMD0601Remark"), QString::fromUtf8(c.remark));
        // ASSERT ends the case on failure, since every later check reads the dump of this call.
        ASSERT_TRUE(Print_PO(*form_, QStringLiteral("P001"), QString::fromUtf8(c.type))) << qPrintable(errText());
        ++jobs;
        const QStringList t = texts();
        EXPECT_EQ(t.mid(0, 2), QStringList({QStringLiteral("好味小館"), QString::fromUtf8(c.type)}));
        // InvHead2 is missing: the store id stands in for it.
        EXPECT_EQ(t.contains(QStringLiteral("S001")), c.storeLines);
        EXPECT_EQ(t.contains(QStringLiteral("電話:02-9999")), c.storeLines);
        for (const char* line : {"電話: 02-1234", "手機: 0912", "收貨人:李四", "收貨地址:台北市", "收貨人電話: 02-5678", "收貨人手機: 0933",
                                 "付款別: 現金", "發票別:二聯"})
            EXPECT_EQ(t.contains(QString::fromUtf8(line)), c.contactLines) << line;
        for (const char* line : {"訂單編號:P001", "訂貨日期:2026/12/10 09:30:00", "交貨日期:2026/12/20", "交貨時間:10:00", "取貨方式:自取",
                                 "客戶姓名:王小明", "訂金:500", "金額:1,680", "備註:生日"})
            EXPECT_TRUE(t.contains(QString::fromUtf8(line))) << line << "\n" << qPrintable(t.join('\n'));
        // The closing remark prints in brackets only when KMD0601Remark is non-empty; the first
        // case leaves it empty.
        EXPECT_EQ(t.contains(QStringLiteral("[歡迎再次光臨]")), *c.remark != 0);
        // Of the swap values "y", "N" and empty, only "y" expects swapped columns.
        const bool swapped = *c.swap == 'y';
        // The swap exchanges the price and quantity columns together with their widths and
        // alignments: right-aligned 700 for the price, centred 650 for the quantity.
        const QString cols = swapped ? QStringLiteral("<1500|^650|>700|<800") : QStringLiteral("<1500|>700|^650|<800");
        // Heading row first, then the lines by ListNo. The caption 大 is joined to the name with a
        // dash, and an empty remark leaves an empty last cell.
        QStringList expected = {QStringLiteral("size=10 cols=\"%1\" cells=\"%2\"").arg(cols, swapped ? QStringLiteral("品名|數量|單價|備註")
                                                                                                      : QStringLiteral("品名|單價|數量|備註")),
                                QStringLiteral("size=10 cols=\"%1\" cells=\"%2\"").arg(cols, swapped ? QStringLiteral("蛋糕-大|1|1200|")
                                                                                                      : QStringLiteral("蛋糕-大|1200|1|")),
                                QStringLiteral("size=10 cols=\"%1\" cells=\"%2\"").arg(cols, swapped ? QStringLiteral("油飯|6|80|少油")
                                                                                                      : QStringLiteral("油飯|80|6|少油"))};
        EXPECT_EQ(rows(), expected);
        // Exactly one job reaches the printer for the call.
        EXPECT_TRUE(kit().waitPrinterIdle());
        EXPECT_EQ(kit().printedJobs(jobs).size(), jobs);
    }
    // The dump compared is the one left by the last case, 出貨單, hence the shipping_note golden.
    EXPECT_TRUE(matchesGoldenText(QStringLiteral("advance_order"), QStringLiteral("shipping_note"), lastDump()));
}

TEST_P(AdvanceOrderSlip, UnknownOrderWritesTheLogRowAndPrintsNothing) {
    // The order number holds single quotes and an OR clause. The call must still find no order,
    // and the log row below quotes the number unchanged, matched through a bound parameter.
    EXPECT_FALSE(Print_PO(*form_, QStringLiteral("P404' OR '1'='1"), QStringLiteral("訂單明細")));
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM xxAPLOG WHERE ActionID = 'Print_PO' AND LogMsg = ?"),
                    {QStringLiteral("查不到訂單資料:P404' OR '1'='1")}),
              1);
    EXPECT_TRUE(dumps().isEmpty());
    EXPECT_FALSE(form_->view().isDocumentOpen());
}

TEST_P(AdvanceOrderSlip, FailureAfterTheDocumentBeganDropsIt) {
    exec(QStringLiteral("DROP TABLE PO_I"));   // the order is found, its lines fail to read
    EXPECT_FALSE(Print_PO(*form_, QStringLiteral("P001"), QStringLiteral("出貨單")));
    EXPECT_TRUE(errText().contains(QStringLiteral("處理程序: (Print_PO)"))) << qPrintable(errText());
    // A failure after the document began must leave it closed and undumped, so the same form can
    // print again below.
    EXPECT_FALSE(form_->view().isDocumentOpen());
    EXPECT_TRUE(dumps().isEmpty());
    EXPECT_TRUE(kit().waitPrinterIdle());
    // The next call on the same form prints.
    exec(QStringLiteral("CREATE TABLE PO_I (OrderNo VARCHAR(30), ListNo INTEGER, ItemName VARCHAR(100), PriceCap VARCHAR(30),"
                        " Price NUMERIC, Qty NUMERIC, Remark VARCHAR(255))"));
    EXPECT_TRUE(Print_PO(*form_, QStringLiteral("P001"), QStringLiteral("出貨單")));
    // printedJobs(1) holding one job shows the failed call sent none and the retry, whose order
    // now has no lines, sent one.
    EXPECT_EQ(kit().printedJobs(1).size(), 1);
}

TEST_P(AdvanceOrderSlip, TableChecklistWithRowsWithoutAndOnMissingPrinter) {
    // The list string holds ';'-terminated records of '|'-separated fields. Each record becomes
    // one row under the heading, in the given order.
    ASSERT_TRUE(PrintTblList(*form_, queue_, QStringLiteral("牛肉麵"), QStringLiteral("A1-1|2|K01|12:05;B2-1|1|K02|12:10;")));
    EXPECT_TRUE(matchesGoldenText(QStringLiteral("advance_order"), QStringLiteral("table_list"), lastDump()));
    EXPECT_EQ(texts(), QStringList({QStringLiteral("          -[出菜桌次檢查表]-"), QStringLiteral("  牛肉麵")}));
    EXPECT_EQ(rows(), QStringList({QStringLiteral("size=12 cols=\"<1400|^680|<800|<800\" cells=\"點單桌次|數量|代號|時間\""),
                                   QStringLiteral("size=12 cols=\"<1400|^680|<800|<800\" cells=\"A1-1|2|K01|12:05\""),
                                   QStringLiteral("size=12 cols=\"<1400|^680|<800|<800\" cells=\"B2-1|1|K02|12:10\"")}));

    // An empty list still prints the title and the heading row.
    ASSERT_TRUE(PrintTblList(*form_, queue_, QStringLiteral("紅茶"), QString()));
    EXPECT_EQ(rows(), QStringList({QStringLiteral("size=12 cols=\"<1400|^680|<800|<800\" cells=\"點單桌次|數量|代號|時間\"")}));

    // Its boxes() list is read below for the message the failing call raises.
    RecordingUi ui;
    EXPECT_FALSE(PrintTblList(*form_, QStringLiteral("qdx-no-such-printer"), QStringLiteral("紅茶"), QString()));
    ASSERT_FALSE(ui.boxes().isEmpty());
    EXPECT_TRUE(ui.boxes().last().endsWith(QStringLiteral("沒有安裝印表機:qdx-no-such-printer"))) << qPrintable(ui.boxes().last());
    // Only the two successful calls left dumps; the missing printer adds none.
    EXPECT_EQ(dumps().size(), 2);
}

// Instantiates every TEST_P of the fixture for each backend parameter.
QDX_LAYOUT_BACKENDS(AdvanceOrderSlip);
