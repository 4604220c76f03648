// The guest checks written to a port mapped to a file (SQLite and
// PostgreSQL): the fixture check in the standard, invoice-style and English
// layouts byte for byte; a case table of the variants; the missing check,
// the port that is not ready or cannot be opened, old bytes of the file, a
// failed write, a plain file path and two runs at once on it, one run to
// the capture printer and one through a CUPS queue; and
// checks built as read values (payments of two kinds, remarks behind a
// grouped deduction) drawn without the database.
#include "support/check_fixture.h"

#include "common/fixed_width.h"
#include "common/port_routines.h"
#include "data/connection.h"
#include "data/qdx6_settings.h"
#include "devices/escpos_writer.h"
#include "slips/checks/check_port.h"
#include "slips/orders/print_form.h"
#include "support/capture_printer.h"
#include "support/test_channels.h"

#include <QFile>
#include <QProcess>

#include <functional>
#include <unistd.h>

using namespace qdx;
using namespace qdxtest;

namespace {

// Turns a UTF-8 literal into a QString for the CJK texts below.
QString s(const char* utf8) { return QString::fromUtf8(utf8); }

// An expected stream: command bytes in hex, CR LF lines, LF lines.
struct Bytes {
    // The stream built so far. Each builder step appends to it and returns the same object, so
    // steps can be chained.
    QByteArray b;
    Bytes& x(const char* h) {
        // Blanks are removed so the hex can be written as spaced pairs.
        b += QByteArray::fromHex(QByteArray(h).replace(' ', ""));
        return *this;
    }
    Bytes& l(const QString& t) {
        // A printer line: CP950 text ended by CR LF.
        b += toCp950(t).raw() + "\r\n";
        return *this;
    }
    Bytes& l(const char* utf8) { return l(s(utf8)); }
    Bytes& lf(const QString& t) {
        // A line ended by LF alone, as some total lines of the port checks are.
        b += toCp950(t).raw() + "\n";
        return *this;
    }
    Bytes& lf(const char* utf8) { return lf(s(utf8)); }
};

// The rule of the 39-column layouts.
const QString kRule39(39, QLatin1Char('-'));

// Kept in a function-local static so the sleeper set in SetUp, a lambda without captures, can
// record into it. SetUp empties it before each test.
QList<qint64>& delays() {
    static QList<qint64> d;
    return d;
}

class PortCheck : public GuestCheckFixture {
public:
    using GuestCheckFixture::addLine;
    using GuestCheckFixture::addMember;
    using GuestCheckFixture::insert;
    using GuestCheckFixture::kCheckNo;
    using GuestCheckFixture::setParam;
    using GuestCheckFixture::setSwitch;
    using GuestCheckFixture::updateCheck;

protected:
    void SetUp() override {
        GuestCheckFixture::SetUp();
        // When the base fixture skipped or failed, none of the set-up below runs.
        if (IsSkipped() || HasFatalFailure()) return;
        delays().clear();
        // Waits are recorded in milliseconds instead of slept, so tests run at once and can count
        // the waits. The previous sleeper is kept for TearDown.
        oldSleeper_ = setDelaySleeper([](qint64 ms) { delays() << ms; });
        target_ = home_.path(QStringLiteral("com3.out"));
        // COM3 is mapped to a file in the test home, so what a check sends can be read back.
        home_.mapPort(QStringLiteral("COM3"), target_);
    }
    void TearDown() override {
        // The sleeper is put back before the base fixture tears down.
        setDelaySleeper(oldSleeper_);
        GuestCheckFixture::TearDown();
    }

    // What the printer on COM3 received from one call of a layout.
    QByteArray print(const char* layout, const QString& rePrintFlag = QString(), bool* result = nullptr) {
        // Every run uses the default form, the port COM3 and the fixture's check number.
        const bool ok = printPortCheck(defaultOrderPrintForm(), portCheckPolicy(QLatin1String(layout)), QStringLiteral("COM3"), kCheckNo, rePrintFlag);
        // When result is given, the caller checks the outcome itself. Otherwise a false result
        // fails the test.
        if (result) *result = ok;
        else EXPECT_TRUE(ok) << layout;
        // The whole file is read, so the returned bytes are what the last run left there.
        return readAll(target_);
    }

    // The path of the file that COM3 is mapped to.
    QString target_;
    DelaySleeper oldSleeper_ = nullptr;
};

// The head of each layout up to the column head, and the standard tail.
Bytes columnHead(Bytes b, bool english = false) {
    // The column head: the rule, the caption and the rule again, with command runs around them.
    // The English caption has no amount heading.
    b.x("1B 21 00 1B 33 14").l(kRule39);
    b.l(english ? s("    Item x Quantity                    ") : s("     品名 x 數量                 金 額"));
    return b.l(kRule39).x("1B 33 46");
}
// An item line: the name padded to 30 columns, a blank and the amount right-aligned in 7, making
// 38 columns in all.
QString itemLine(const char* text, const char* amount) { return AlignLeft(s(text), 30) + QLatin1Char(' ') + AlignRight(QLatin1String(amount), 7); }
// The totals open with a rule set between the same reset and spacing command runs.
Bytes totalsHead(Bytes b) { return b.x("1B 21 00 1C 21 00 1B 33 14").l(kRule39).x("1B 33 46"); }
// The big total is right-aligned in 19 columns and followed by an extra CR LF.
Bytes bigTotal(Bytes b, const QString& text) { return b.x("1B 64 01 1B 21 30 1C 21 0C").l(AlignRight(text, 19)).x("1B 21 00 1C 21 00 0D 0A"); }
// The foot: a blank line, the thanks line indented by two blanks, then the closing commands.
Bytes footAndEnd(Bytes b) { return b.x("0D 0A").l("  謝謝光臨").x("1C 53 00 00 1B 64 04 1B 69 01"); }

TEST_P(PortCheck, FixtureCheckInAllThreeLayouts) {
    addStandardCheck();

    // The standard layout prints the table title reversed, then the check number with its pay
    // label, the cashier, and the print time with the customer count.
    Bytes std;
    std.x("1B 40 1B 61 00 1B 21 30 1C 21 0C 1C 53 01 01 1B 20 01 1D 42 01").l("[帳單] A12-3").x("1D 42 00 1B 21 00 1C 21 00 0D 0A 1B 33 46");
    std.l("帳單號: 231201-0012 (現收)").l("收款員: U01   ").l("印單時間: 2023/12/01  12:34   客數:2");
    std = columnHead(std);
    std.l(itemLine("牛肉麵 x2", "300"));
    std = totalsHead(std);
    // The service line alone ends with LF rather than CR LF.
    std.l("消費額:      300元").lf(": " + QStringLiteral("      30") + s("元 "));
    std = footAndEnd(bigTotal(std, s("總金額: 330元")));
    // Comparing hex texts shows the first differing byte in the failure message.
    EXPECT_EQ(print("STD").toHex(' '), std.b.toHex(' '));
    // One run makes exactly one wait, of 500 ms.
    EXPECT_EQ(delays(), QList<qint64>{500});
    // The run leaves the check's order id and pay label on the default form.
    EXPECT_EQ(defaultOrderPrintForm().HeadOrderPID.toString(), kOrderPID);
    EXPECT_EQ(defaultOrderPrintForm().HeadPayLabel.toString(), s("(現收)"));

    Bytes inv;
    // The invoice style prints the table without its sequence. It then prints the short check
    // number with the pay label and the reprint flag passed in, between the big-total command
    // pairs.
    inv.x("1B 40 1B 61 00 1B 21 30 1C 21 0C 1C 53 01 01 1B 20 01").l("[帳單] A12").x("1B 21 00 1C 21 00 0D 0A 1B 33 46");
    inv.l("").x("1B 21 30 1C 21 0C").l("0012 (現收) [R]").x("1B 21 00 1C 21 00");
    inv.l("收款員: U01   ").l("印單時間: 2023/12/01  12:34");
    inv = columnHead(inv);
    inv.l(itemLine("牛肉麵 x2", "300"));
    inv = totalsHead(inv);
    inv.l("消費額:      300元").lf("服務費:       30元 ");
    inv = footAndEnd(bigTotal(inv, s("總金額: 330元")));
    EXPECT_EQ(print("INV", QStringLiteral("[R]")).toHex(' '), inv.b.toHex(' '));

    Bytes eng;
    eng.x("1B 40 1B 61 00 1B 21 30 1C 21 0C 1C 53 01 01 1B 20 01 1B 21 00 1C 21 00 0D 0A 1B 33 46");
    // The English layout opens with a line of 20 blanks. The flag "again" prints as [*] and the
    // pay label as CASH.
    eng.l(QString(20, QLatin1Char(' '))).l("C/K No: 0012 (CASH) [*]").l("Cashier: U01").l("Date: 2023/12/01  12:34");
    eng = columnHead(eng, true);
    eng.l(itemLine("牛肉麵 x2", "300"));
    eng = totalsHead(eng);
    // English amounts carry no 元.
    eng.l("Subtotal:      300").lf("10% Svc:       30 ");
    eng = footAndEnd(bigTotal(eng, QStringLiteral("Total: 330")));
    EXPECT_EQ(print("ENG", QStringLiteral("again")).toHex(' '), eng.b.toHex(' '));
}

// One variant: what to set up, the layout, byte runs the stream must hold
// and byte runs it must not.
struct Variant {
    const char* name;
    const char* layout;
    // Runs after the fresh check and its line are added, and before printing.
    std::function<void(PortCheck&)> setUp;
    QList<QByteArray> present;
    // Defaults to no forbidden runs.
    QList<QByteArray> absent = {};
};

// The CP950 bytes of a UTF-8 text, without a line end.
QByteArray B(const char* utf8) { return toCp950(s(utf8)).raw(); }
// Raw bytes from spaced hex.
QByteArray H(const char* h) { return QByteArray::fromHex(QByteArray(h).replace(' ', "")); }

// A deduction line of item type IA with remark R1. The amount is used for both the price and Amt.
void deductionLine(PortCheck& t, double amt = -50) {
    t.addLine({{QStringLiteral("ItemName"), s("折價券")}, {QStringLiteral("ItemType"), QStringLiteral("IA")}, {QStringLiteral("Price"), amt},
               {QStringLiteral("Qty"), 1}, {QStringLiteral("Amt"), amt}, {QStringLiteral("Remark"), QStringLiteral("R1")}});
}

TEST_P(PortCheck, Variants) {
    // Each case sets globals, switches, parameters or rows on top of the fixture's one-line check,
    // then prints one layout.
    const QList<Variant> cases{
        {"W4 title not reversed", "STD", [](PortCheck&) { CustApp = QStringLiteral("W4"); },
         {H("1B 20 01") + B("[帳單] A12-3\r\n") + H("1D 42 00 1B 21 00")}, {H("1D 42 01")}},
        {"OMEK captions", "STD", [](PortCheck& t) { CustApp = QStringLiteral("OMEK"); deductionLine(t); },
         {B("折價券[R1] x1") , B("扣點額:      -50元\r\n"), toCp950(AlignRight(s("付現額: 330元"), 19)).raw()}, {B("總金額")}},
        {"KEW vouchers of this store", "STD",
         [](PortCheck& t) {
             // KEW: a voucher line of quantity 2, plus two voucher rows for this check. Only T001,
             // which belongs to the current store, appears under the footer.
             CustApp = QStringLiteral("KEW");
             t.addLine({{QStringLiteral("ItemName"), s("贈百元券")}, {QStringLiteral("Price"), 0}, {QStringLiteral("Qty"), 2}, {QStringLiteral("Amt"), 0}});
             // The two voucher rows differ only in their number and their store.
             for (const auto& [no, store] : {std::pair{"T001", CurStoreID}, std::pair{"T002", QStringLiteral("OTHER")}})
                 t.insert(QStringLiteral("TK_I"), {{QStringLiteral("TKNo"), QLatin1String(no)}, {QStringLiteral("TKDateS"), QDate(2023, 12, 1)},
                                                   {QStringLiteral("TKRemark"), t.kCheckNo}, {QStringLiteral("StoreID"), store}});
         },
         {B("  謝謝光臨\r\n 贈百元券: 2張\r\n 券號: /T001\r\n")}},
        {"HideTimeMark Y", "STD", [](PortCheck&) { HideTimeMark = QStringLiteral("Y"); }, {H("1B 33 46 1B 33 46 0D 0A") + B("收款員")}, {B("帳單號")}},
        {"HideTimeMark C", "STD", [](PortCheck&) { HideTimeMark = QStringLiteral("C"); }, {H("1B 33 46 1B 33 46 0D 0A") + B("收款員")}, {B("帳單號")}},
        {"HideTimeMark P", "STD", [](PortCheck&) { HideTimeMark = QStringLiteral("P"); }, {B("帳單號: 231201-C012 (現收)\r\n")}},
        {"InputServID", "STD", [](PortCheck&) { InputServID = QStringLiteral("Y"); }, {B("服務員: S01         收款: U01   \r\n")}},
        {"InputServID English", "ENG", [](PortCheck&) { InputServID = QStringLiteral("Y"); }, {B("Serv ID: S01      Cashier: U01   \r\n")}},
        {"prepaid collection", "STD",
         [](PortCheck& t) {
             // An order amount of 400 with a collection line of 100 of RefKPType NI prints a
             // prepaid line of 100 and a consumption of 300.
             t.updateCheck({{QStringLiteral("OrderAmt"), 400}});
             t.addLine({{QStringLiteral("ItemName"), s("代收")}, {QStringLiteral("Price"), 100}, {QStringLiteral("Qty"), 1}, {QStringLiteral("Amt"), 100},
                        {QStringLiteral("RefKPType"), QStringLiteral("NI")}});
         },
         {B("預代收:      100元\r\n消費額:      300元\r\n")}},
        {"sales total", "STD", [](PortCheck& t) { t.setSwitch(QStringLiteral("KP"), QStringLiteral("chkPrintSalesTotal")); },
         {H("1B 21 20 1C 21 04") + B("應收金額: 330元\r\n") + H("1B 21 00 1C 21 00") + QByteArray(37, '-') + "\r\n"}},
        {"discount note", "STD", [](PortCheck& t) { t.updateCheck({{QStringLiteral("Discount"), 20}, {QStringLiteral("Remark"), QStringLiteral("VIP")}}); },
         {B("折扣額:      -20元  <VIP>\n")}},
        {"discount without note", "STD",
         [](PortCheck& t) {
             // The remark VIP follows the discount in angle brackets unless chkNoDiscountNote is
             // on.
             t.updateCheck({{QStringLiteral("Discount"), 20}, {QStringLiteral("Remark"), QStringLiteral("VIP")}});
             t.setSwitch(QStringLiteral("KP"), QStringLiteral("chkNoDiscountNote"));
         },
         {B("折扣額:      -20元 \n")}},
        {"English empty note", "ENG", [](PortCheck& t) { t.updateCheck({{QStringLiteral("Discount"), 20}}); }, {B("Discount:      -20  <>\n")}},
        {"hand-fill ending", "INV", [](PortCheck&) { SlipRemark = s(".小菜另計"); },
         {B("小菜30元: _____ 盤\n小菜50元: _____ 盤\n   飲 料: _____ 元\n\n") + H("1B 21 30 1C 21 0C") + B("  總金額: _____ 元\r\n") +
          H("1B 21 00 1C 21 00 0A 1C 53 00 00 1B 64 04 1B 69 01")},
         {B("總金額: 330")}},
        {"footer with a blank is not hand-fill", "INV", [](PortCheck&) { SlipRemark = s(".小菜另計 "); },
         {B("總金額: 330元"), B("  .小菜另計 \r\n")}, {B("_____")}},
        {"InvHead of 10 centred", "ENG", [](PortCheck& t) { t.setParam(QStringLiteral("InvHead1"), QStringLiteral("abcdefghij")); },
         {"\r\n" + QByteArray(15, ' ') + "ABCDEFGHIJ\r\n"}},
        {"InvHead of 11 centred", "ENG", [](PortCheck& t) { t.setParam(QStringLiteral("InvHead1"), QStringLiteral("abcdefghijk")); },
         {"\r\n" + QByteArray(14, ' ') + "ABCDEFGHIJK\r\n"}},
        {"InvHead of 39 not centred", "ENG", [](PortCheck& t) { t.setParam(QStringLiteral("InvHead1"), QString(39, QLatin1Char('x'))); },
         {"\r\n" + QByteArray(39, 'X') + "\r\n"}},
        {"InvHead3 alone dropped", "INV", [](PortCheck& t) { t.setParam(QStringLiteral("InvHead0"), QStringLiteral("Shop")); t.setParam(QStringLiteral("InvHead3"), QStringLiteral("three")); },
         {H("1B 33 46") + "SHOP\r\n" + H("1B 21 30")}, {"THREE"}},
        {"InvHead lines", "INV", [](PortCheck& t) { t.setParam(QStringLiteral("InvHead2"), QStringLiteral("two")); t.setParam(QStringLiteral("InvHead3"), QStringLiteral("three")); },
         {H("1B 33 46 0D 0A") + "TWO\r\nTHREE\r\n" + H("1B 21 30")}},
        {"HideCheckNo", "INV", [](PortCheck&) { HideCheckNo = QStringLiteral("Y"); }, {B("14052 (現收)\r\n")}},
        {"30 bytes on one line", "STD", [](PortCheck& t) { t.addLine({{QStringLiteral("ItemName"), QString(27, QLatin1Char('a'))}, {QStringLiteral("Qty"), 1}}); },
         {(QByteArray(27, 'a') + " x1" + "     300\r\n")}},
        {"31 bytes: amount on its own line", "STD", [](PortCheck& t) { t.addLine({{QStringLiteral("ItemName"), QString(28, QLatin1Char('a'))}, {QStringLiteral("Qty"), 1}}); },
         {(QByteArray(28, 'a') + " x1\r\n" + QByteArray(31, ' ') + "    300\r\n")}},
        {"31 bytes cut with amount", "INV", [](PortCheck& t) { t.addLine({{QStringLiteral("ItemName"), QString(28, QLatin1Char('a'))}, {QStringLiteral("Qty"), 1}}); },
         {(QByteArray(28, 'a') + " x     300\r\n  1\r\n")}},
        {"cut never splits a character", "ENG",
         [](PortCheck& t) { t.addLine({{QStringLiteral("ItemName"), QStringLiteral("A") + QString(15, QChar(0x725B))}, {QStringLiteral("Qty"), 1}}); },
         {"A" + B("牛牛牛牛牛牛牛牛牛牛牛牛牛牛") + "      300\r\n  " + B("牛 x1\r\n")}},
        {"free line of 32 bytes", "STD",
         [](PortCheck& t) { t.addLine({{QStringLiteral("ItemName"), QString(25, QLatin1Char('f'))}, {QStringLiteral("Price"), 50}, {QStringLiteral("Qty"), 1}, {QStringLiteral("Amt"), 0}}); },
         {QByteArray(25, 'f') + " x1(50) " + B(" 招待\r\n")}},
        {"free line of 33 bytes", "ENG",
         [](PortCheck& t) { t.addLine({{QStringLiteral("ItemName"), QString(26, QLatin1Char('f'))}, {QStringLiteral("Price"), 50}, {QStringLiteral("Qty"), 1}, {QStringLiteral("Amt"), 0}}); },
         {QByteArray(26, 'f') + " x1(50  FREE\r\n  )\r\n"}},
        {"grouped free lines last", "STD",
         [](PortCheck& t) {
             // With PrintCheckSort Y, the two equal free lines print as one x2 line with the
             // summed price 60, after the paid line.
             PrintCheckSort = QStringLiteral("Y");
             t.addLine({{QStringLiteral("ItemName"), s("小菜")}, {QStringLiteral("Price"), 30}, {QStringLiteral("Qty"), 1}, {QStringLiteral("Amt"), 0}});
             t.addLine({{QStringLiteral("ItemName"), s("小菜")}, {QStringLiteral("Price"), 30}, {QStringLiteral("Qty"), 1}, {QStringLiteral("Amt"), 0}});
             // chkCountItem adds the count line below the items.
             t.setSwitch(QStringLiteral("WS"), QStringLiteral("chkCountItem"));
         },
         {toCp950(itemLine("牛肉麵 x2", "300") + QStringLiteral("\r\n") + AlignLeft(s("小菜 x2(60)"), 32) + s("  招待\r\n")).raw(),
          B("                  <共計: 2份>\r\n")}},
        {"card of 15 characters whole", "STD",
         [](PortCheck& t) { t.updateCheck({{QStringLiteral("CustNo"), QStringLiteral("123456789012345")}, {QStringLiteral("PayType"), QStringLiteral("C")}}); },
         {"[123456789012345]\r\n", B(" SIGN:[123456789012345] \r\n")}},
        {"card of 16 characters masked, signature too", "STD",
         [](PortCheck& t) { t.updateCheck({{QStringLiteral("CustNo"), QStringLiteral("1234567890123456")}, {QStringLiteral("PayType"), QStringLiteral("C")}}); },
         {B("帳單號: 231201-0012 (複式)\r\n[XXXX-XXXX-XXXX-3456]\r\n"), B(" SIGN:[XXXX-XXXX-XXXX-3456] \r\n")}, {"7890"}},
        {"database item count", "INV",
         [](PortCheck& t) {
             // The count of 3 matches the fixture's 2 plus the set's 1. The 5 of the DO line are
             // not added.
             t.setSwitch(QStringLiteral("WS"), QStringLiteral("chkCountItem"));
             t.addLine({{QStringLiteral("ItemName"), s("套餐")}, {QStringLiteral("ItemType"), QStringLiteral("S1")}, {QStringLiteral("Qty"), 1}, {QStringLiteral("RefKPType"), QVariant()}});
             t.addLine({{QStringLiteral("ItemName"), s("外帶盒")}, {QStringLiteral("Qty"), 5}, {QStringLiteral("RefKPType"), QStringLiteral("DO")}});
         },
         {B("                  <共計: 3個>\r\n")}},
        {"English count", "ENG", [](PortCheck& t) { t.setSwitch(QStringLiteral("WS"), QStringLiteral("chkCountItem")); }, {"                  <Items: 2>\r\n"}},
        {"set part S3", "INV",
         [](PortCheck& t) { t.addLine({{QStringLiteral("ItemName"), s("湯")}, {QStringLiteral("ItemType"), QStringLiteral("S3")}, {QStringLiteral("Qty"), 1}, {QStringLiteral("Amt"), 0}, {QStringLiteral("Price"), 0}}); },
         {toCp950(itemLine("湯 x1", "0")).raw()}},
        {"set part S3 standard", "STD",
         [](PortCheck& t) { t.addLine({{QStringLiteral("ItemName"), s("湯")}, {QStringLiteral("ItemType"), QStringLiteral("S3")}, {QStringLiteral("Qty"), 1}, {QStringLiteral("Amt"), 0}, {QStringLiteral("Price"), 0}}); },
         {toCp950(itemLine(" -湯 x1", "0")).raw()}},
        {"merged table line", "STD",
         [](PortCheck& t) { t.addLine({{QStringLiteral("OrderPID"), QStringLiteral("A13-1")}, {QStringLiteral("TypeNo"), 120}}); },
         {B(" .併單桌:A13-1.\r\n") + toCp950(itemLine("牛肉麵*ND x2", "300")).raw()}},
        {"member balance", "STD",
         [](PortCheck& t) {
             // CustCheckType 4 with a deduction caption prints the deduction together with the
             // member's balance, so 1234 appears as 1,234.
             CustCheckType = QStringLiteral("4");
             DeductCaption = s("儲值");
             t.addMember(QStringLiteral("V01"), {{QStringLiteral("TBonusAmt"), 1234}});
             t.updateCheck({{QStringLiteral("DeductAmt"), 100}, {QStringLiteral("VIPNo"), QStringLiteral("V01")}});
         },
         {B("會員編號: V01\n"), B("儲值:      100元 , 餘額: 1,234\n")}},
        {"no member, no balance", "STD",
         [](PortCheck& t) {
             // Without a member, the balance part is left out of the deduction line.
             CustCheckType = QStringLiteral("4");
             DeductCaption = s("儲值");
             t.updateCheck({{QStringLiteral("DeductAmt"), 100}});
         },
         {B("儲值:      100元 \n")}, {B("餘額")}},
        {"card movement without a movement", "STD",
         [](PortCheck& t) {
             // With BatchKey set and a member but no card movement, the standard layout prints the
             // member with the table and its sequence. The invoice-style case below prints the
             // member alone.
             BatchKey = QStringLiteral("B1");
             t.updateCheck({{QStringLiteral("VIPNo"), QStringLiteral("V01")}});
         },
         {B("\r\nVIP: V01/A12-3\r\n\r\n  謝謝光臨")}},
        {"card movement of the invoice style", "INV",
         [](PortCheck& t) {
             BatchKey = QStringLiteral("B1");
             t.updateCheck({{QStringLiteral("VIPNo"), QStringLiteral("V01")}});
         },
         {B("\r\nVIP: V01\r\n")}},
    };
    for (const Variant& v : cases) {
        SCOPED_TRACE(v.name);
        // Each case on a fresh check: the fixture's rows again.
        DBConn->execute(QStringLiteral("DELETE FROM ORDERI"));
        DBConn->execute(QStringLiteral("DELETE FROM OCHECK"));
        DBConn->execute(QStringLiteral("DELETE FROM CUST"));
        DBConn->execute(QStringLiteral("DELETE FROM TK_I"));
        DBConn->execute(QStringLiteral("DELETE FROM xxPARAM"));
        // Globals are saved in this order and restored by index after the case. The set-ups change
        // them, and they outlive the case.
        const QStringList saved{CustApp, HideTimeMark, InputServID, SlipRemark, HideCheckNo, PrintCheckSort, CustCheckType, DeductCaption, BatchKey};
        // The switches that cases turn on are set back to an empty value.
        for (const char* k : {"chkPrintSalesTotal", "chkNoDiscountNote"}) setSwitch(QStringLiteral("KP"), QLatin1String(k), QString());
        setSwitch(QStringLiteral("WS"), QStringLiteral("chkCountItem"), QString());
        // The fixture's check and its one line are added before the case's own set-up.
        addCheck();
        addLine();
        v.setUp(*this);
        const QByteArray out = print(v.layout);
        // A failure prints both byte runs as hex.
        for (const QByteArray& want : v.present) EXPECT_TRUE(out.contains(want)) << v.name << "\nwant " << want.toHex(' ').constData() << "\n got " << out.toHex(' ').constData();
        for (const QByteArray& not_ : v.absent) EXPECT_FALSE(out.contains(not_)) << v.name << " holds " << not_.constData();
        CustApp = saved[0];
        HideTimeMark = saved[1];
        InputServID = saved[2];
        SlipRemark = saved[3];
        HideCheckNo = saved[4];
        PrintCheckSort = saved[5];
        CustCheckType = saved[6];
        DeductCaption = saved[7];
        BatchKey = saved[8];
    }
}

// A check without lines takes its table from the order header; the head
// order of an earlier check never shows.
TEST_P(PortCheck, CheckWithoutLinesUsesTheOrderHeader) {
    // The check has a member but no lines. addOrder supplies the order header that its table is
    // taken from.
    addCheck({{QStringLiteral("VIPNo"), QStringLiteral("V01")}});
    addOrder();
    BatchKey = QStringLiteral("B1");
    setSwitch(QStringLiteral("WS"), QStringLiteral("chkCountItem"));
    // A head order id left over from an earlier check; it must not print and must be cleared.
    defaultOrderPrintForm().HeadOrderPID = QStringLiteral("OLD-9");
    const QByteArray out = print("STD");
    EXPECT_TRUE(out.contains(B("[帳單] A12-3\r\n")));
    // Worked example: the column head is followed directly by the first 9 bytes of the totals head
    // (its command run) and the rule, so no item line comes between them. The count is 0.
    EXPECT_TRUE(out.contains(columnHead({}).b + totalsHead({}).b.left(9) + kRule39.toLatin1() + B("\r\n                  <共計: 0份>\r\n")))
        << out.toHex(' ').constData();
    EXPECT_TRUE(out.contains(B("\r\nVIP: V01/A12-3\r\n")));
    EXPECT_FALSE(out.contains("OLD-9"));
    EXPECT_TRUE(defaultOrderPrintForm().HeadOrderPID.toString().isEmpty());
}

// Worked examples of the short check number. Six or fewer characters give an empty one.
TEST(PortCheckNumbers, ShortCheckNumber) {
    const QList<std::pair<QString, QString>> cases{
        {"ABCDEF-GHIJ", "GHIJ"}, {"ABCDEFGHIJ", "GHIJ"}, {"ABCDEFPQRST", "RST"}, {"20231201-0012", "01-0012"}, {"ABCDEF", ""}, {"ABC", ""}};
    for (const auto& [in, want] : cases) EXPECT_EQ(shortCheckNumber(in), want) << in.toStdString();
}

TEST_P(PortCheck, MissingCheckSendsOnlyTheOpening) {
    RecordingUi ui;
    for (const char* layout : {"STD", "INV", "ENG"}) {
        bool ok = true;
        // For a missing check, each layout sends only the two opening commands and returns false,
        // with no box and no error record.
        EXPECT_EQ(print(layout, QString(), &ok), H("1B 40 1B 61 00")) << layout;
        EXPECT_FALSE(ok);
    }
    EXPECT_TRUE(ui.boxes().isEmpty());
    EXPECT_TRUE(errText().isEmpty()) << errText().toStdString();
}

TEST_P(PortCheck, PortThatCannotBeUsed) {
    addStandardCheck();
    RecordingUi ui;
    // COM5 points into a folder that does not exist, so the port cannot be opened.
    home_.mapPort(QStringLiteral("COM5"), home_.path(QStringLiteral("no/such/folder/com3")));
    // TM_LPTCheck reports the port in a box and records no error.
    EXPECT_FALSE(TM_LPTCheck(QStringLiteral("COM5"), kCheckNo));
    ASSERT_EQ(ui.boxes().size(), 1);
    EXPECT_TRUE(ui.boxes().first().contains(s("連接埠無法使用:COM5"))) << ui.boxes().first().toStdString();
    EXPECT_TRUE(errText().isEmpty());
    EXPECT_TRUE(delays().isEmpty());   // nothing was written: no ESC @, no wait

    for (const char* layout : {"INV", "ENG"}) {
        // The other two layouts, run through printPortCheck, record the error under their
        // procedure name.
        EXPECT_FALSE(printPortCheck(defaultOrderPrintForm(), portCheckPolicy(QLatin1String(layout)), QStringLiteral("COM5"), kCheckNo, QString()));
        EXPECT_TRUE(errText().contains(portCheckPolicy(QLatin1String(layout)).procedure)) << errText().toStdString();
    }
    EXPECT_TRUE(delays().isEmpty());
    // No file is created anywhere along that path.
    EXPECT_FALSE(QFile::exists(home_.path(QStringLiteral("no/such/folder/com3"))));
}

TEST_P(PortCheck, OldBytesNeverFollowTheCheck) {
    addStandardCheck();
    const QByteArray alone = print("ENG");
    QFile f(target_);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 1000 bytes are more than the check itself (checked below), so any leftover would show up
    // after the check.
    f.write(QByteArray(1000, 'Z'));
    f.close();
    // The run replaces the file rather than writing over its start.
    EXPECT_EQ(print("ENG"), alone);
    EXPECT_LT(alone.size(), 1000);
}

TEST_P(PortCheck, FailedWriteIsAnErrorAndCloses) {
    addStandardCheck();
    // With these faulty channels the check fails part way: four writes are recorded, the channel
    // ends closed, and the error record names TM_lptCheck.
    ScopedChannels faulty(5, true);
    EXPECT_FALSE(TM_LPTCheck(QStringLiteral("COM3"), kCheckNo));
    ASSERT_TRUE(faulty.last());
    EXPECT_FALSE(faulty.last()->isOpen);
    EXPECT_EQ(faulty.last()->writes.size(), 4);
    EXPECT_TRUE(errText().contains(QStringLiteral("TM_lptCheck"))) << errText().toStdString();

    // A channel that never opens receives no bytes, and the English layout's procedure is
    // recorded.
    ScopedChannels noOpen(0);
    EXPECT_FALSE(TM_LPTCheckENG(QStringLiteral("COM3"), kCheckNo));
    EXPECT_TRUE(noOpen.last()->bytes.isEmpty());
    EXPECT_TRUE(errText().contains(QStringLiteral("frmTM88II_TM_LPTCheckENG")));
}

// A job that CUPS refuses at its end.
class RefusedJob : public CaptureChannel {
public:
    // The capture channel keeps the bytes first, and then the finish reports a device error.
    bool finish() override {
        CaptureChannel::finish();
        return fail(QdxError(ErrDeviceIO, QStringLiteral("Device I/O error (job refused)")));
    }
};

// The channel's end on every way out: a check written whole, and a missing
// one whose opening went out, is finished (a spooler job prints only then);
// a failed write cancels; a finish the destination refuses is an error
// record and False, never True.
TEST_P(PortCheck, FinishedWhenWholeCancelledWhenNot) {
    addStandardCheck();
    {
        // A whole check, and a missing check after its opening has gone out, both end finished.
        // The whole check is not cancelled.
        ScopedChannels capture;
        EXPECT_TRUE(TM_LPTCheck(QStringLiteral("COM3"), kCheckNo));
        EXPECT_TRUE(capture.last()->finished);
        EXPECT_FALSE(capture.last()->cancelled);
        EXPECT_FALSE(TM_LPTCheckENG(QStringLiteral("COM3"), QStringLiteral("231201-0099")));
        EXPECT_TRUE(capture.last()->finished);
    }
    {
        // A write that fails in the middle of the check cancels the job and never finishes it.
        ScopedChannels faulty(5, true);
        EXPECT_FALSE(TM_LPTCheckINV(QStringLiteral("COM3"), kCheckNo));
        EXPECT_TRUE(faulty.last()->cancelled);
        EXPECT_FALSE(faulty.last()->finished);
    }
    EXPECT_TRUE(errText().contains(QStringLiteral("frmTM88II_TM_LPTCheckINV"))) << errText().toStdString();
    // Every port channel is a RefusedJob until the old factory is put back.
    const PortChannelFactory old = setPortChannelFactory([](const QString&) { return std::make_unique<RefusedJob>(); });
    // Although every byte was written, the refused finish makes the call return false, and its
    // error text reaches the record.
    EXPECT_FALSE(TM_LPTCheck(QStringLiteral("COM3"), kCheckNo));
    setPortChannelFactory(old);
    EXPECT_TRUE(errText().contains(QStringLiteral("TM_lptCheck"))) << errText().toStdString();
    EXPECT_TRUE(errText().contains(QStringLiteral("job refused"))) << errText().toStdString();
}

TEST_P(PortCheck, PlainFilePathAndItsLimits) {
    addStandardCheck();
    // The port's bytes, used as the reference for the file-path runs.
    const QByteArray viaPort = print("INV");
    const QString file = home_.path(QStringLiteral("check.bin"));
    EXPECT_TRUE(TM_LPTCheckINV(file, kCheckNo));
    EXPECT_EQ(readAll(file), viaPort);
    // A file created by the run can be read by others, but cannot be written by the group or by
    // others.
    EXPECT_EQ(QFile(file).permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::WriteGroup), QFile::ReadOther);

    // A symbolic link is not followed: the file it points at stays as it was.
    const QString victim = home_.write(QStringLiteral("victim.txt"), "keep");
    const QString link = home_.path(QStringLiteral("link.bin"));
    // A symbolic link in place of a file makes the run fail.
    ASSERT_EQ(::symlink(QFile::encodeName(victim).constData(), QFile::encodeName(link).constData()), 0);
    EXPECT_FALSE(TM_LPTCheckINV(link, kCheckNo));
    EXPECT_EQ(readAll(victim), QByteArray("keep"));
    // A file with a second name (a hard link) is not emptied in place: the
    // check goes to a new file under the name given, the other name keeps
    // its bytes. The same for a port mapped to such a file.
    const QString other = home_.write(QStringLiteral("other.bin"), "keep");
    const QString linked = home_.path(QStringLiteral("linked.bin"));
    // Two names for one file.
    ASSERT_EQ(::link(QFile::encodeName(other).constData(), QFile::encodeName(linked).constData()), 0);
    EXPECT_TRUE(TM_LPTCheckINV(linked, kCheckNo));
    EXPECT_EQ(readAll(linked), viaPort);
    EXPECT_EQ(readAll(other), QByteArray("keep"));
    // COM3's file is replaced by a second name of other.bin.
    ASSERT_TRUE(QFile::remove(target_));
    ASSERT_EQ(::link(QFile::encodeName(other).constData(), QFile::encodeName(target_).constData()), 0);
    // Through the port, the check again goes to a new file, and other.bin keeps its bytes.
    EXPECT_EQ(print("INV"), viaPort);
    EXPECT_EQ(readAll(other), QByteArray("keep"));
    // A folder is neither a file nor a device.
    EXPECT_FALSE(TM_LPTCheckENG(home_.root(), kCheckNo));
    EXPECT_TRUE(errText().contains(QStringLiteral("frmTM88II_TM_LPTCheckENG")));
}

TEST_P(PortCheck, SocketPortToTheCapturePrinter) {
    addStandardCheck();
    const QByteArray viaFile = print("STD");
    CapturePrinter printer;
    // COM4 is mapped to the capture printer's URI instead of a file.
    home_.mapPort(QStringLiteral("COM4"), printer.uri());
    EXPECT_TRUE(TM_LPTCheck(QStringLiteral("COM4"), kCheckNo));
    ASSERT_TRUE(printer.waitForJobs(1));
    // The socket receives the same bytes as the file.
    EXPECT_EQ(printer.jobs().value(0), viaFile);
}

// Two checks written at once to one file named by its path (in odd rounds
// one of them through a port mapped to that file): one waits for the other,
// so the file ends as one whole check, never a mix of both. Real qdxcall
// runs, started together, a few rounds.
TEST_P(PortCheck, TwoRunsAtOnceOnOneFileLeaveOneWholeCheck) {
    addStandardCheck();
    writeCallIdParam();
    const QString file = home_.path(QStringLiteral("shared.bin"));
    home_.mapPort(QStringLiteral("COM6"), file);
    const QStringList layouts{QStringLiteral("TM_LPTCheck"), QStringLiteral("TM_LPTCheckENG")};
    QList<QByteArray> alone;
    for (const QString& layout : layouts) {
        // Each layout run alone through qdxcall gives its reference bytes; qdxcall prints True
        // when the check is written.
        const RunResult r = runProgram(QStringLiteral("qdxcall"), {layout, file, kCheckNo}, home_.env());
        ASSERT_EQ(r.out, QByteArray("True\n")) << r.err.toStdString();
        alone << readAll(file);
    }
    // The two layouts must differ, or a mix could not be told apart from a whole check.
    ASSERT_NE(alone[0], alone[1]);
    for (int round = 0; round < 4; ++round) {
        QFile::remove(file);
        QProcess runs[2];
        for (int i = 0; i < 2; ++i) {
            runs[i].setProcessEnvironment(home_.env());
            // In odd rounds the first run writes through COM6, which names the same file.
            const QString target = i == 0 && round % 2 == 1 ? QStringLiteral("COM6") : file;
            runs[i].start(QStringLiteral(QDX_BIN_DIR "/qdxcall"), {layouts[i], target, kCheckNo});
        }
        for (QProcess& p : runs) {
            // Each run gets up to 60 s to finish.
            ASSERT_TRUE(p.waitForFinished(60000));
            EXPECT_EQ(p.readAllStandardOutput(), QByteArray("True\n")) << p.readAllStandardError().toStdString();
        }
        const QByteArray got = readAll(file);
        // The file must equal one of the two whole checks.
        EXPECT_TRUE(got == alone[0] || got == alone[1]) << "round " << round << ": " << got.size() << " bytes";
    }
}

// A port mapped to a CUPS queue: the check prints as one raw job, the bytes
// a file port gets. A check that fails part way (its lines cannot be read
// after the opening went out) cancels its job: nothing of it prints.
TEST_P(PortCheck, CupsQueuePortPrintsWholeChecksOnly) {
    addStandardCheck();
    const QByteArray viaFile = print("STD");
    CapturePrinter printer;
    CupsQueue queue(QStringLiteral("qdx-portcheck-"), printer.uri());
    // Without a CUPS queue the test is skipped, not failed.
    if (!queue.ok()) GTEST_SKIP() << "no CUPS queue (is cupsd running?)";
    // A port mapped with the cups: prefix sends to that queue.
    home_.mapPort(QStringLiteral("LPT3"), QStringLiteral("cups:") + queue.name());
    EXPECT_TRUE(TM_LPTCheck(QStringLiteral("LPT3"), kCheckNo));
    ASSERT_TRUE(printer.waitForJobs(1, 10000));
    EXPECT_EQ(printer.jobs().value(0), viaFile);
    EXPECT_TRUE(errText().isEmpty()) << errText().toStdString();

    // Without ORDERI, the lines cannot be read after the opening has gone out.
    DBConn->execute(QStringLiteral("DROP TABLE ORDERI"));
    EXPECT_FALSE(TM_LPTCheck(QStringLiteral("LPT3"), kCheckNo));
    EXPECT_TRUE(errText().contains(QStringLiteral("TM_lptCheck"))) << errText().toStdString();
    EXPECT_TRUE(queue.waitIdle());
    // The failed check adds no job: the printer still holds only one after the queue goes idle.
    EXPECT_EQ(printer.jobs().size(), 1);
}

QDX_SCHEMA_DB_BACKENDS(PortCheck);

// A read check built by hand: the fixture's check of one line, drawn on
// its own; each case changes what it reads and names byte runs the stream
// must hold and must not.
struct BuiltCase {
    const char* name;
    const char* layout;
    // Changes the built check before it is drawn.
    std::function<void(PortCheckData&)> edit;
    QList<QByteArray> present;
    QList<QByteArray> absent = {};
};

// A line under order A12-3 with the given name, type, price, quantity and amount.
CheckLine builtLine(const char* name, const char* type, double price, double qty, double amt) {
    CheckLine l;
    l.orderPID = QStringLiteral("A12-3");
    l.itemName = s(name);
    l.itemType = QLatin1String(type);
    l.price = price;
    l.qty = qty;
    l.amt = amt;
    return l;
}

// The fixture check as read values: one line of 牛肉麵, 2 at 150, so 300 plus 30 service makes 330.
PortCheckData builtCheck() {
    PortCheckData d;
    d.checkNo = QStringLiteral("231201-0012");
    d.check.checkNo = d.checkNo;
    d.check.billTime = QStringLiteral("12:34");
    d.check.userID = QStringLiteral("U01");
    d.check.custTotalText = QStringLiteral("2");
    d.check.orderAmt = 300;
    d.check.service = 30;
    d.check.checkAmt = 330;
    CheckLine l = builtLine("牛肉麵", "", 150, 2, 300);
    l.tblName = QStringLiteral("A12");
    l.tblSeq = QStringLiteral("3");
    d.lines = {l};
    // One remark list per line. Cases that change the lines resize the remarks to match.
    d.remarks.resize(1);
    return d;
}

TEST_P(PortCheck, DrawnFromBuiltReadValues) {
    // Two payment kinds of 200 and 130, which together make the check amount of 330.
    const auto twoKinds = [](PortCheckData& d) {
        d.payCaptions[0] = s("信用卡");
        d.payCaptions[1] = s("禮券");
        d.check.payAmt[0] = 200;
        d.check.payAmt[1] = 130;
    };
    const QList<BuiltCase> cases{
        {"two kinds of payment, no cash", "STD",
         [&](PortCheckData& d) {
             twoKinds(d);
             // Pay type X prints the two kinds in brackets, with no cash part.
             d.check.payType = QStringLiteral("X");
         },
         {B("  (信用卡:200 禮券:130 )\r\n")}, {B("現金:")}},
        {"cash and a card", "STD",
         [](PortCheckData& d) {
             // Pay type 1 with a description prints it with 現金 in the head. The breakdown lists
             // cash 100 first, then the card 230.
             d.payCaptions[0] = s("信用卡");
             d.check.payType = QStringLiteral("1");
             d.payDescription = s("信用卡");
             d.check.cashAmt = 100;
             d.check.payAmt[0] = 230;
         },
         {B("(信用卡+現金)"), B("  (現金:100 信用卡:230 )\r\n")}},
        {"invoice style: thousands without the money format", "INV",
         [&](PortCheckData& d) {
             twoKinds(d);
             d.check.payType = QStringLiteral("X");
             // In the invoice style, 1200 prints as 1,200.
             d.check.payAmt[0] = 1200;
         },
         {B("  (信用卡:1,200 禮券:130 )\r\n")}},
        {"a type without a breakdown prints none", "STD",
         [&](PortCheckData& d) {
             twoKinds(d);
             // Pay type 1 without a description or cash prints no breakdown.
             d.check.payType = QStringLiteral("1");
         },
         {}, {B("信用卡:200")}},
        {"set head, its parts and an add-on", "STD",
         [](PortCheckData& d) {
             // Set head S1, part S2 and add-on A1: the part gets " -" and the add-on gets
             // brackets. The count is 1, so only one of the three lines is counted.
             d.lines = {builtLine("套餐", "S1", 300, 1, 300), builtLine("湯", "S2", 0, 1, 0), builtLine("加蛋", "A1", 10, 1, 10)};
             d.remarks.resize(3);
         },
         {B("套餐 x1"), B(" -湯 x1"), B(" (加蛋) x1"), B("<共計: 1份>")}},
        {"grouped deduction: the remarks behind the line, the rows' own amounts", "INV",
         [](PortCheckData& d) {
             // Grouped deduction: the remarks R1 and R2 follow the name. The deduction shows -70 +
             // -40 = -110 from the remark rows, not the line's own -100.
             d.grouped = true;
             d.lines.append(builtLine("折價券", "IA", -50, 2, -100));
             d.remarks = {{}, {{QStringLiteral("R1"), -70}, {QStringLiteral("R2"), -40}}};
         },
         {B("折價券[R1R2] x2"), B("抵扣額:     -110元")}},
    };
    // The count switch is on for every case.
    setSwitch(QStringLiteral("WS"), QStringLiteral("chkCountItem"));
    for (const BuiltCase& c : cases) {
        PortCheckData d = builtCheck();
        c.edit(d);
        // Drawn straight into a capture channel, so no database is read.
        CaptureChannel channel;
        channel.open();
        EscPosWriter w(channel);
        drawPortCheck(w, portCheckPolicy(QLatin1String(c.layout)), d, QString());
        const QByteArray& out = channel.record()->bytes;
        // A missed run is shown back as text for reading.
        for (const QByteArray& p : c.present) EXPECT_TRUE(out.contains(p)) << c.name << ": " << fromCp950(Cp950Bytes::fromRaw(p)).toStdString();
        for (const QByteArray& a : c.absent) EXPECT_FALSE(out.contains(a)) << c.name << ": " << fromCp950(Cp950Bytes::fromRaw(a)).toStdString();
    }
}

} // namespace
