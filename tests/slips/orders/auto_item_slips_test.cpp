// The auto-item slip after a check (the store page QR slip first) and the
// charge-account bill.
#include "ticket_fixture.h"

#include "slips/orders/auto_item_slips.h"
#include "slips/orders/print_form.h"

using namespace qdx;
using namespace qdxtest;

namespace {

// Gives each test a printer queue from the kit and a fresh order print form, released in TearDown
// before the base fixture tears down.
class CheckSlips : public TicketTest {
protected:
    void SetUp() override {
        TicketTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        queue_ = kit().printerQueue();
        form_ = std::make_unique<OrderPrintForm>(QString());
    }
    void TearDown() override {
        form_.reset();
        TicketTest::TearDown();
    }
    // A check C1 holding `qty` units of the gift item 2002 (滷蛋).
    void giftCheck(double qty) {
        // Table A01 holds a 160 noodle line and the zero-priced gift line, both on check C1.
        kit().addOrders({{.table = "A01", .code = "1001", .name = "牛肉麵", .price = 160, .checkNo = "C1"},
                         {.table = "A01", .code = "2002", .name = "滷蛋", .price = 0, .qty = qty, .checkNo = "C1"}});
    }
    // Counts gift rows in the last dump; one "滷蛋|1" row prints per unit.
    int giftRows() { return int(kit().lastDump().count(QStringLiteral("cells=\"滷蛋|1\""))); }
    QString queue_;
    std::unique_ptr<OrderPrintForm> form_;
};

} // namespace

TEST_P(CheckSlips, AutoItemRowPerUnitAfterTheQrSlip) {
    struct Case {
        double qty;
        int rows;
    };
    // Quantities 3, 2.5 and 3.5 give 3, 2 and 4 rows. A fractional count is rounded, with 2.5
    // going down and 3.5 up, as in rounding half to even.
    for (const Case c : {Case{3, 3}, Case{2.5, 2}, Case{3.5, 4}}) {
        // Clears both order tables so each case's check holds only its own lines.
        kit().exec(QStringLiteral("DELETE FROM ORDERI"));
        kit().exec(QStringLiteral("DELETE FROM ORDERH"));
        giftCheck(c.qty);
        ScopedChannels capture;
        ASSERT_TRUE(PrintAutoItem(*form_, queue_, QStringLiteral("C1"), QStringLiteral("2002"))) << qPrintable(errText());
        EXPECT_EQ(giftRows(), c.rows) << c.qty;
        // Each call must leave exactly one captured channel record: the store page QR slip, on the
        // same queue, carrying nickName=A01-1.
        ASSERT_EQ(capture.records().size(), 1) << "the store page slip on the same printer";
        EXPECT_EQ(capture.last()->name, queue_);
        EXPECT_TRUE(capture.last()->bytes.contains("nickName=A01-1")) << capture.last()->bytes.constData();
    }
    // After the loop the last dump is the 3.5 case's, which the golden three_and_a_half holds.
    const QString dump = kit().lastDump();
    EXPECT_TRUE(dump.contains(QStringLiteral("日期:2026/03/04  12:34:56")));
    EXPECT_TRUE(dump.contains(QStringLiteral("單號:C1")));
    EXPECT_TRUE(dump.contains(QStringLiteral("30天內兌換"))) << "the default note";
    EXPECT_TRUE(matchesGoldenText(QStringLiteral("auto_item"), QStringLiteral("three_and_a_half"), dump));
}

TEST_P(CheckSlips, AutoItemUnknownOrNoUnitsPrintsNothing) {
    giftCheck(0);
    // 9999 is no item, 2002 is on the check with quantity 0, and 1002 is not on the check. Each
    // returns false with no QR slip and no dump.
    for (const char* code : {"9999", "2002", "1002"}) {
        ScopedChannels capture;
        kit().clearDumps();
        EXPECT_FALSE(PrintAutoItem(*form_, queue_, QStringLiteral("C1"), QString::fromUtf8(code))) << code;
        EXPECT_TRUE(capture.records().isEmpty()) << "no QR slip: " << code;
        EXPECT_TRUE(kit().dumps().isEmpty()) << code;
    }
}

TEST_P(CheckSlips, SignBillTextsAndAmountFormat) {
    kit().exec(QStringLiteral("INSERT INTO CUST (CustNo, CustName) VALUES ('V01', '王小明')"));
    kit().exec(QStringLiteral("INSERT INTO OCHECK (CheckNo, CheckDate, BillTime, VIPNo, CheckAmt) VALUES ('C7', '2026/03/04', '12:30', 'V01', 12345)"));
    setting("KP", "CPrinter", queue_);
    // The two-decimal format still yields 12,345 below; the closing quote in the expected text
    // shows nothing follows the integer.
    AmtFmt = QStringLiteral("#,##0.00");
    ASSERT_TRUE(PrintSignBill_PIM(*form_, QStringLiteral("C7"), QStringLiteral("月結"))) << qPrintable(errText());
    const QString dump = kit().lastDump();
    for (const char* t : {"客戶簽帳帳單(月結)", "簽帳日期: 2026/03/04", "簽帳時間: 12:30", "傳票編號: C7", "客戶編號: V01", "客戶名稱: 王小明",
                          "簽帳金額: 12,345\"", "          S01", "客戶簽名: __________________"})
        EXPECT_TRUE(dump.contains(QString::fromUtf8(t))) << t;
    EXPECT_TRUE(matchesGoldenText(QStringLiteral("auto_item"), QStringLiteral("sign_bill"), dump));

    // A check number with no row still prints, with an empty customer number.
    ASSERT_TRUE(PrintSignBill_PIM(*form_, QStringLiteral("NONE"), QStringLiteral("月結")));
    EXPECT_TRUE(kit().lastDump().contains(QStringLiteral("\"客戶編號: \"")));

    // With CPrinter empty the call fails before any dump, with the message below.
    setting("KP", "CPrinter", QString());
    kit().clearDumps();
    EXPECT_FALSE(PrintSignBill_PIM(*form_, QStringLiteral("C7"), QStringLiteral("月結")));
    EXPECT_EQ(sureMessage(), QStringLiteral("未設定點單印表機, 無法列印"));
    EXPECT_TRUE(kit().dumps().isEmpty());
}

QDX_LAYOUT_BACKENDS(CheckSlips);
