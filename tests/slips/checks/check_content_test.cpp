// The guest-check reader on the fixture check, on SQLite and PostgreSQL:
// payment labels and invoices, item rows in both modes, the running sums,
// the totals rows, the payments breakdown and the member, card and voucher
// lines.
#include "support/check_fixture.h"

#include "common/globals.h"
#include "data/connection.h"
#include "data/qdx6_settings.h"
#include "slips/checks/check_content.h"

#include <QDate>
#include <QDateTime>

#include <functional>

using namespace qdx;
using qdxtest::GuestCheckFixture;

namespace {

// Reduces rows to their text() so that whole lists compare as QStringLists, in the form
// "name|qty|amount;".
QStringList itemTexts(const QList<CheckItemRow>& rows) {
    QStringList out;
    for (const CheckItemRow& r : rows) out.append(r.text());
    return out;
}

// Adds " bN" for a nonzero border and " rule" for ruleAfter to each total's text. The case tables
// can then state both flags inline, as in "  合計:|300元; b2".
QStringList totalTexts(const GuestCheck& c) {
    QStringList out;
    for (const CheckTotalsRow& t : c.totals)
        out.append(t.text() + (t.border ? QStringLiteral(" b%1").arg(t.border) : QString()) + (t.ruleAfter ? QStringLiteral(" rule") : QString()));
    return out;
}

QString s(const char* utf8) { return QString::fromUtf8(utf8); }

// The case-table lambdas receive a GuestCheckReader&, so these public wrappers give them the
// fixture's protected set-up helpers.
class GuestCheckReader : public GuestCheckFixture {
public:
    // For the case tables' set-up steps.
    void add(const QVariantMap& m) { addLine(m); }
    void order(const QVariantMap& m) { addOrder(m); }
    void member(const QString& no, const QVariantMap& m) { addMember(no, m); }
    void param(const char* id, const char* v) { setParam(QString::fromUtf8(id), QString::fromUtf8(v)); }
    // Turns a KP switch on. The loops turn switches back off by setting an empty value.
    void switchOn(const char* key) { setSwitch(QStringLiteral("KP"), QLatin1String(key)); }
    void freeRemarks() { switchOn("chkCheckFreeRemark"); }
    QVariantMap ln(const char* name, double price, double qty, double amt, const QVariantMap& more = {}) { return line(name, price, qty, amt, more); }

protected:
    GuestCheck read() { return readGuestCheck(kCheckNo); }
    // Values in more are inserted over the four base fields, because insert replaces an existing
    // key. The 半隻雞 case uses this to set Qty again.
    QVariantMap line(const char* name, double price, double qty, double amt, const QVariantMap& more = {}) {
        QVariantMap m{{QStringLiteral("ItemName"), s(name)}, {QStringLiteral("Price"), price}, {QStringLiteral("Qty"), qty},
                      {QStringLiteral("Amt"), amt}};
        for (auto it = more.cbegin(); it != more.cend(); ++it) m.insert(it.key(), it.value());
        return m;
    }
};

TEST_P(GuestCheckReader, FixtureCheckReadsWhole) {
    addStandardCheck();
    const GuestCheck c = read();
    ASSERT_TRUE(c.found);
    EXPECT_EQ(c.checkNo, kCheckNo);
    EXPECT_TRUE(c.settled());
    EXPECT_EQ(c.payLabel, s("(現收)"));
    EXPECT_EQ(c.orderPID, kOrderPID);
    EXPECT_EQ(c.tableName, QStringLiteral("A12"));
    EXPECT_EQ(itemTexts(c.rows), QStringList{s("牛肉麵|2|300;")});
    EXPECT_EQ(c.itemCount, 2);
    EXPECT_EQ(totalTexts(c), (QStringList{s("消費額:|300元;"), s("服務費:|30元;")}));
    EXPECT_EQ(c.checkAmount.text(), s("結帳額:|330元;"));
    EXPECT_EQ(c.checkAmount.border, 2);
    EXPECT_EQ(c.guestLine, s("客數:2"));
    EXPECT_TRUE(c.breakdown.isEmpty());
    EXPECT_TRUE(c.cardLine.isEmpty() && c.signatureLine.isEmpty() && c.movementLines.isEmpty());
    EXPECT_FALSE(c.countItems);
}

// Each read below is checked on found alone, against the standard check.
TEST_P(GuestCheckReader, MissingCheckIsNotFoundAndValuesAreBound) {
    addStandardCheck();
    EXPECT_FALSE(readGuestCheck(QStringLiteral("231201-0099")).found);
    // A quote in the number is a value, not SQL.
    EXPECT_FALSE(readGuestCheck(QStringLiteral("x' OR '1'='1")).found);
    // The number is trimmed as its literal always was.
    EXPECT_TRUE(readGuestCheck(QStringLiteral(" 231201-0012 ")).found);
    // No order and no line: the order id stays empty.
    addCheck({{QStringLiteral("CheckNo"), QStringLiteral("231201-0013")}});
    // A check row with no order and no line is still found, and its order id and its rows come
    // back empty.
    const GuestCheck bare = readGuestCheck(QStringLiteral("231201-0013"));
    EXPECT_TRUE(bare.found);
    EXPECT_TRUE(bare.orderPID.isEmpty());
    EXPECT_TRUE(bare.rows.isEmpty());
}

TEST_P(GuestCheckReader, PaymentLabelsAndInvoices) {
    // Each case replaces the OCHECK row, while the code, order, line and invoices added once below
    // stay for every case.
    struct Case {
        const char* name;
        QVariantMap check;
        bool cardTypes;
        const char* label;
        const char* invoices;
        const char* cardTypesText;
        const char* creditNotes;
    };
    const QString cardCode = QStringLiteral("2");
    const Case cases[] = {
        {"cash", {}, false, "(現收)", "AB12345678/5679", "VISA/JCB", "/0042"},
        {"nothing due", {{QStringLiteral("CheckAmt"), 0}}, false, "(結帳)", "AB12345678/5679", "VISA/JCB", "/0042"},
        {"code without description", {{QStringLiteral("PayType"), QStringLiteral("9")}}, false, "(複式)", "AB12345678/5679", "VISA/JCB", "/0042"},
        {"card", {{QStringLiteral("PayType"), cardCode}}, false, "(信用卡)", "AB12345678/5679", "VISA/JCB", "/0042"},
        {"card and cash", {{QStringLiteral("PayType"), cardCode}, {QStringLiteral("CashAmt"), 30}}, false, "(信用卡+現金)", "AB12345678/5679", "VISA/JCB", "/0042"},
        {"card with card types", {{QStringLiteral("PayType"), cardCode}}, true, "(信用卡)VISA/JCB", "AB12345678/5679", "VISA/JCB", "/0042"},
        {"unsettled reads no invoice", {{QStringLiteral("PayType"), cardCode}, {QStringLiteral("BillTime"), QString()}}, true, "(信用卡)", "", "", ""},
    };
    // Only code 2 gets a description. PayType 9 therefore has none and is labelled (複式).
    addCode(QStringLiteral("PayType"), cardCode, s("信用卡"));
    addOrder();
    addLine();
    addInvoice(QStringLiteral("AB12345678"), QStringLiteral("VISA"));
    // This invoice's remark C/N:AB0042 is the source of the credit note text /0042.
    addInvoice(QStringLiteral("AB12345679"), QStringLiteral("JCB"), {{QStringLiteral("Remark"), QStringLiteral("C/N:AB0042")}});
    // This invoice is marked X in DelMark. No case's invoice or card-type text contains it.
    addInvoice(QStringLiteral("AB12345677"), QStringLiteral("AMEX"), {{QStringLiteral("DelMark"), QStringLiteral("X")}});
    // On the first case there is no earlier check row to delete.
    bool first = true;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        if (first) addCheck(k.check);
        else {
            DBConn->execute(QStringLiteral("DELETE FROM OCHECK"));
            addCheck(k.check);
        }
        first = false;
        // InputCardType decides whether the card types are appended to the label: compare the
        // "card" case with "card with card types".
        InputCardType = k.cardTypes ? QStringLiteral("Y") : QStringLiteral("N");
        const GuestCheck c = read();
        EXPECT_EQ(c.payLabel, s(k.label));
        EXPECT_EQ(c.invoiceText, s(k.invoices));
        EXPECT_EQ(c.cardTypeText, s(k.cardTypesText));
        EXPECT_EQ(c.creditNoteText, s(k.creditNotes));
    }
}

// Item rows, merge rows, free rows and the sums they feed, by case.
struct LineCase {
    const char* name;
    bool grouped;
    const char* edition;
    std::function<void(GuestCheckReader&)> setUp;
    QStringList rows;
    QStringList freeRows;
    double itemCount, deduct, deposit, prepaid, taxFree, freeSum;
};

class GuestCheckLines : public GuestCheckReader {};

TEST_P(GuestCheckLines, RowsAndSumsByCase) {
    const QString pid = QStringLiteral("OrderPID");
    const QString type = QStringLiteral("ItemType");
    const QString remark = QStringLiteral("Remark");
    const QString cap = QStringLiteral("PriceCap");
    const QString kp = QStringLiteral("RefKPType");
    const QString serv = QStringLiteral("ServType");
    // In grouped mode, equal lines of one order merge into one row with summed quantity and
    // amount. A line from another order adds a " .併單桌:" row before that order's rows.
    const LineCase cases[] = {
        {"grouped: one merge row before the second order, free line only in the free list", true, "",
         [&](GuestCheckReader& t) {
             t.add(t.ln("牛肉麵", 150, 1, 150));
             t.add(t.ln("牛肉麵", 150, 1, 150));
             t.add(t.ln("紅茶", 30, 1, 30, {{pid, QStringLiteral("A12-4")}}));
             // With amount 0 in grouped mode, this line appears only in freeRows, with its price
             // in brackets. The item count of 3 (two noodle lines and one tea line) leaves it out.
             t.add(t.ln("小菜", 40, 1, 0));
         },
         {s("牛肉麵|2|300;"), s(" .併單桌:A12-4.||;"), s("紅茶|1|30;")}, {s("小菜(40)|1|招待;")}, 3, 0, 0, 0, 0, 0},
        {"plain: free line among the items with amount 0, no free list", false, "",
         [&](GuestCheckReader& t) {
             t.add(t.ln("牛肉麵", 150, 2, 300));
             // In plain mode the free line stays among the items with amount 0, and its quantity
             // counts: 2 + 1 = 3.
             t.add(t.ln("小菜", 40, 1, 0));
         },
         {s("牛肉麵|2|300;"), s("小菜|1|0;")}, {}, 3, 0, 0, 0, 0, 0},
        {"a quantity-0 line starting an order still prints its merge row", false, "",
         [&](GuestCheckReader& t) {
             t.add(t.ln("牛肉麵", 150, 2, 300));
             // Quantity 0 adds nothing to the count (2), but the merge row for order A12-4 is
             // still printed.
             t.add(t.ln("紅茶", 30, 0, 0, {{pid, QStringLiteral("A12-4")}}));
         },
         {s("牛肉麵|2|300;"), s(" .併單桌:A12-4.||;")}, {}, 2, 0, 0, 0, 0, 0},
        {"item types, marks and service types", false, "",
         [&](GuestCheckReader& t) {
             // The item count of 5, against a total quantity of 7 over these six lines, shows that
             // not every line here is counted. The NT line alone gives taxFreeSum 80.
             t.add(t.ln("套餐", 300, 1, 300, {{type, QStringLiteral("S1")}}));
             t.add(t.ln("湯", 0, 1, 0, {{type, QStringLiteral("S2")}}));
             t.add(t.ln("加蛋", 10, 1, 10, {{type, QStringLiteral("A1")}}));
             t.add(t.ln("米酒", 80, 1, 80, {{type, QStringLiteral("NT")}}));
             t.add(t.ln("特餐", 90, 1, 90, {{type, QStringLiteral("ND")}}));
             t.add(t.ln("酒", 70, 2, 140, {{QStringLiteral("TypeNo"), 100}, {serv, s("內用")}}));
         },
         {s("套餐|1|300;"), s("－湯|1|0;"), s(" (加蛋) |1|10;"), s("米酒|1|80;"), s("特餐*|1|90;"), s("酒[內用]*|2|140;")}, {}, 5, 0, 0, 0, 80, 0},
        {"take-away tables print no service type", false, "",
         [&](GuestCheckReader& t) {
             t.order({{pid, s("外帶-7")}});
             // The order id 外帶-7 makes this a take-away table, so the 內用 service type is not
             // shown.
             t.add(t.ln("便當", 100, 1, 100, {{pid, s("外帶-7")}, {serv, s("內用")}}));
         },
         {s("便當|1|100;")}, {}, 1, 0, 0, 0, 0, 0},
        {"set heads counted in edition PRATEL", false, "PRATEL",
         [&](GuestCheckReader& t) { t.add(t.ln("套餐", 300, 2, 600, {{type, QStringLiteral("S1")}})); },
         {s("套餐|2|600;")}, {}, 2, 0, 0, 0, 0, 0},
        {"deposit line is summed apart and not printed", false, "",
         [&](GuestCheckReader& t) {
             t.add(t.ln("牛肉麵", 150, 2, 300));
             // The deposit line adds -500 to depositSum and prints no row. The count of 3 includes
             // its quantity: 2 + 1.
             t.add(t.ln("訂金抵扣(王)", -500, 1, -500));
         },
         {s("牛肉麵|2|300;")}, {}, 3, 0, -500, 0, 0, 0},
        {"edition 翠礫 prints deposit lines as items", false, "翠礫",
         [&](GuestCheckReader& t) { t.add(t.ln("訂金抵扣", -500, 1, -500, {{remark, s("王")}})); },
         {s("訂金抵扣[王]|1|-500;")}, {}, 1, 0, 0, 0, 0, 0},
        {"deductions: by type or without kitchen type, never a pay-out; plain remarks", false, "",
         [&](GuestCheckReader& t) {
             // Only the IA line (-50) and the line with an empty RefKPType (-20) go into
             // deductSum: -50 + -20 = -70. The 支出 and 退菜 lines print as rows but stay out of it.
             t.add(t.ln("折價券", -50, 1, -50, {{type, QStringLiteral("IA")}, {remark, QStringLiteral("No.7")}}));
             t.add(t.ln("會員折抵", -20, 1, -20, {{kp, QString()}}));
             t.add(t.ln("支出", -100, 1, -100, {{kp, QString()}}));
             t.add(t.ln("退菜", -30, 1, -30));
         },
         {s("折價券[No.7]|1|-50;"), s("會員折抵|1|-20;"), s("支出|1|-100;"), s("退菜|1|-30;")}, {}, 4, -70, 0, 0, 0, 0},
        {"grouped deduction joins the remarks of its order lines", true, "",
         [&](GuestCheckReader& t) {
             // Grouped, both IA lines merge into one row. Their remarks are joined in line order
             // as A1B2, and deductSum is -100.
             t.add(t.ln("折價券", -50, 1, -50, {{type, QStringLiteral("IA")}, {remark, QStringLiteral("A1")}}));
             t.add(t.ln("折價券", -50, 1, -50, {{type, QStringLiteral("IA")}, {remark, QStringLiteral("B2")}}));
         },
         {s("折價券[A1B2]|2|-100;")}, {}, 2, -100, 0, 0, 0, 0},
        {"voucher sales are prepaid", false, "",
         [&](GuestCheckReader& t) {
             t.add(t.ln("禮券500", 500, 1, 500));
             // The voucher name and the NI kitchen type both count as prepaid: 500 + 1000 = 1500.
             t.add(t.ln("儲值", 1000, 1, 1000, {{kp, QStringLiteral("NI")}}));
         },
         {s("禮券500|1|500;"), s("儲值|1|1000;")}, {}, 2, 0, 0, 1500, 0, 0},
        {"edition 杉岬 sums no prepaid", false, "杉岬",
         [&](GuestCheckReader& t) { t.add(t.ln("禮券500", 500, 1, 500)); },
         {s("禮券500|1|500;")}, {}, 1, 0, 0, 0, 0, 0},
        {"names ending .. with amount 0 are left out", false, "",
         [&](GuestCheckReader& t) {
             t.add(t.ln("牛肉麵", 150, 2, 300));
             // A name ending in .. with amount 0 is dropped, so only the noodle quantity, 2, is
             // counted.
             t.add(t.ln("備註..", 0, 1, 0));
         },
         {s("牛肉麵|2|300;")}, {}, 2, 0, 0, 0, 0, 0},
        {"PrintCheckNoSkip keeps them", false, "",
         [&](GuestCheckReader& t) {
             // The param is written after the loop has cleared xxPARAM, so it applies to this case
             // only.
             t.param("PrintCheckNoSkip", "y");
             t.add(t.ln("備註..", 0, 1, 0));
         },
         {s("備註..|1|0;")}, {}, 1, 0, 0, 0, 0, 0},
        {"edition MORAV keeps them", false, "MORAV",
         [&](GuestCheckReader& t) { t.add(t.ln("備註..", 0, 1, 0)); },
         {s("備註..|1|0;")}, {}, 1, 0, 0, 0, 0, 0},
        {"price captions", false, "",
         [&](GuestCheckReader& t) {
             t.add(t.ln("龍蝦", 880, 1, 880, {{cap, s("時價")}}));
             t.add(t.ln("牛肉麵", 180, 1, 180, {{cap, s("大")}}));
             t.add(t.ln("滷味(拼)", 60, 1, 60, {{cap, s("小")}}));
             // Price 1.5 has no caption and prints as a plain name. Compare 880 with 時價, which
             // prints the price, and 大, which is appended after a dash.
             t.add(t.ln("半隻雞", 1.5, 2, 3, {{QStringLiteral("Qty"), 2}}));
         },
         {s("龍蝦(880)|1|880;"), s("牛肉麵-大|1|180;"), s("滷味(拼)|1|60;"), s("半隻雞|2|3;")}, {}, 5, 0, 0, 0, 0, 0},
        {"edition WUK writes the market-price word", false, "WUK",
         [&](GuestCheckReader& t) { t.add(t.ln("龍蝦", 880, 0.5, 440, {{cap, s("時價")}})); },
         {s("龍蝦(時價880)|0.5|440;")}, {}, 0.5, 0, 0, 0, 0, 0},
        {"edition ROZU sums the free value", true, "ROZU",
         [&](GuestCheckReader& t) {
             t.add(t.ln("牛肉麵", 150, 2, 300));
             // ROZU sums the free value as price times quantity: 40 × 2 = 80. Only the noodle
             // quantity, 2, is counted.
             t.add(t.ln("小菜", 40, 2, 0, {{cap, s("小")}}));
         },
         {s("牛肉麵|2|300;")}, {s("小菜-小(80)|2|招待;")}, 2, 0, 0, 0, 0, 80},
        {"free rows show their remarks when asked", true, "",
         [&](GuestCheckReader& t) {
             t.freeRemarks();
             // With chkCheckFreeRemark on, a free row shows its remark. A free row without a
             // remark still shows 招待.
             t.add(t.ln("小菜", 40, 1, 0, {{remark, s("店長招待")}}));
             t.add(t.ln("甜點", 50, 1, 0));
         },
         {}, {s("小菜(40)|1|店長招待;"), s("甜點(50)|1|招待;")}, 0, 0, 0, 0, 0, 0},
    };
    // Every table and the free-remark switch are cleared for each case, so earlier lines and
    // params cannot leak. The globals are set before setUp so a case can still change them.
    for (const LineCase& k : cases) {
        SCOPED_TRACE(k.name);
        DBConn->execute(QStringLiteral("DELETE FROM ORDERI"));
        DBConn->execute(QStringLiteral("DELETE FROM ORDERH"));
        DBConn->execute(QStringLiteral("DELETE FROM OCHECK"));
        DBConn->execute(QStringLiteral("DELETE FROM xxPARAM"));
        setSwitch(QStringLiteral("KP"), QStringLiteral("chkCheckFreeRemark"), QString());
        addCheck();
        PrintCheckSort = k.grouped ? QStringLiteral("Y") : QStringLiteral("N");
        CustApp = QString::fromUtf8(k.edition);
        k.setUp(*this);
        const GuestCheck c = read();
        EXPECT_EQ(itemTexts(c.rows), k.rows);
        EXPECT_EQ(itemTexts(c.freeRows), k.freeRows);
        EXPECT_EQ(c.itemCount, k.itemCount);
        EXPECT_EQ(c.deductSum, k.deduct);
        EXPECT_EQ(c.depositSum, k.deposit);
        EXPECT_EQ(c.prepaidSum, k.prepaid);
        EXPECT_EQ(c.taxFreeSum, k.taxFree);
        EXPECT_EQ(c.freeSum, k.freeSum);
    }
}

// The head order id stays with the check's first order, while lastOrderPID follows the order of
// the last line.
TEST_P(GuestCheckReader, HeadOrderIdFollowsTheLastLinesOrder) {
    addCheck();
    addLine();
    addLine({{QStringLiteral("OrderPID"), QStringLiteral("A12-4")}});
    const GuestCheck c = read();
    EXPECT_EQ(c.orderPID, kOrderPID);
    EXPECT_EQ(c.lastOrderPID, QStringLiteral("A12-4"));
    EXPECT_EQ(c.tableName, QStringLiteral("A12")) << "the table name does not follow the merge rows";
    // Without lines the id comes from the first order.
    DBConn->execute(QStringLiteral("DELETE FROM ORDERI"));
    addOrder({{QStringLiteral("OrderPID"), QStringLiteral("B7-1")}});
    addOrder({{QStringLiteral("OrderPID"), QStringLiteral("B7-2")}});
    // With no lines, the head id is the first order added, B7-1, not the later B7-2.
    EXPECT_EQ(read().orderPID, QStringLiteral("B7-1"));
    // An id with nothing before its dash, or with no dash at all, comes back unchanged.
    EXPECT_EQ(tablePartOf(QStringLiteral("-3")), QStringLiteral("-3"));
    EXPECT_EQ(tablePartOf(QStringLiteral("VIP")), QStringLiteral("VIP"));
}

TEST_P(GuestCheckReader, TotalsRowsByCase) {
    struct Case {
        const char* name;
        QVariantMap check;
        std::function<void(GuestCheckReader&)> setUp;
        QStringList totals;
    };
    // Builds a setUp lambda that switches one key on. The captured pointer refers to a string
    // literal, so it stays valid for the whole loop.
    const auto sw = [](const char* key) {
        return [key](GuestCheckReader& t) { t.switchOn(key); };
    };
    const Case cases[] = {
        {"no service", {{QStringLiteral("Service"), 0}}, {}, {s("消費額:|300元;")}},
        {"discount without remark", {{QStringLiteral("Discount"), 30}}, {}, {s("消費額:|300元;"), s("服務費:|30元;"), s("折扣:|-30元;")}},
        {"discount with a short remark", {{QStringLiteral("Discount"), 30}, {QStringLiteral("Remark"), s("九折")}}, {},
         {s("消費額:|300元;"), s("服務費:|30元;"), s("折扣(九折)|-30元;")}},
        {"discount with a long remark", {{QStringLiteral("Discount"), 30}, {QStringLiteral("Remark"), s("會員日九折")}}, {},
         {s("消費額:|300元;"), s("服務費:|30元;"), s("(會員日九折)|-30元;")}},
        {"discount note switched off", {{QStringLiteral("Discount"), 30}, {QStringLiteral("Remark"), s("九折")}}, sw("chkNoDiscountNote"),
         {s("消費額:|300元;"), s("服務費:|30元;"), s("折扣:|-30元;")}},
        {"sales total", {{QStringLiteral("Discount"), 30}}, sw("chkPrintSalesTotal"),
         {s("消費額:|300元;"), s("服務費:|30元;"), s("折扣:|-30元;"), s("  合計:|300元; b2")}},
        {"tax has no caption", {{QStringLiteral("Tax"), 15}}, {}, {s("消費額:|300元;"), s("服務費:|30元;"), s("|15元;")}},
        {"card deduction with the balance of a stored-value member",
         {{QStringLiteral("DeductAmt"), 100}, {QStringLiteral("VIPNo"), QStringLiteral("M001")}},
         [](GuestCheckReader& t) {
             t.member(QStringLiteral("M001"), {{QStringLiteral("TBonusAmt"), 1200}});
             CustCheckType = QStringLiteral("4");
             DeductCaption = QStringLiteral("儲值扣款:");
         },
         {s("消費額:|300元;"), s("服務費:|30元;"), s("儲值扣款:|-100元;"), s("餘額|1,200元;")}},
        {"edition MORAV sub-total", {}, [](GuestCheckReader&) { CustApp = QStringLiteral("MORAV"); },
         {s("消費額:|300元;"), s("服務費:|30元;"), s("  小計:|330元; b2")}},
        {"summed free value: its row and a rule", {},
         [](GuestCheckReader& t) {
             CustApp = QStringLiteral("ROZU");
             PrintCheckSort = QStringLiteral("Y");
             t.add(t.ln("小菜", 40, 3, 0));
         },
         {s("招待額:|120元; rule"), s("消費額:|300元;"), s("服務費:|30元;")}},
        {"stored-value top-up shows the balance", {{QStringLiteral("VIPNo"), QStringLiteral("M001")}},
         [](GuestCheckReader& t) {
             DBConn->execute(QStringLiteral("DELETE FROM ORDERI"));
             t.add(t.ln("加值1000", 1000, 1, 1000, {{QStringLiteral("OrderPID"), s("會員加值-1")}}));
             t.member(QStringLiteral("M001"), {{QStringLiteral("TBonusAmt"), 1300}});
             CustCheckType = QStringLiteral("4");
         },
         {s("消費額:|300元;"), s("服務費:|30元;"), s("餘額|1,300元;")}},
    };
    // One order serves all cases. The loop resets the rows, the switches and the globals that the
    // setUp lambdas may have changed.
    addOrder();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        DBConn->execute(QStringLiteral("DELETE FROM OCHECK"));
        DBConn->execute(QStringLiteral("DELETE FROM CUST"));
        DBConn->execute(QStringLiteral("DELETE FROM ORDERI"));
        addLine();
        PrintCheckSort = QStringLiteral("N");
        for (const char* key : {"chkNoDiscountNote", "chkPrintSalesTotal"}) setSwitch(QStringLiteral("KP"), QLatin1String(key), QString());
        CustApp.clear();
        CustCheckType.clear();
        DeductCaption.clear();
        addCheck(k.check);
        if (k.setUp) k.setUp(*this);
        EXPECT_EQ(totalTexts(read()), k.totals);
    }
}

TEST_P(GuestCheckReader, PrepaidDeductionAndDepositWorkOutTheConsumption) {
    // Order amount 300 holds a 500 voucher sale, a -50 deduction and a -200 deposit.
    addCheck({{QStringLiteral("OrderAmt"), 550}});
    addLine();
    addLine(line("禮券500", 500, 1, 500));
    // Type IA puts this line in the 抵扣額 row. The 訂金抵扣 line below gives the deposit row by its name
    // alone.
    addLine(line("折價券", -50, 1, -50, {{QStringLiteral("ItemType"), QStringLiteral("IA")}}));
    addLine(line("訂金抵扣", -200, 1, -200));
    const GuestCheck c = read();
    // A = 550 - 500 = 50; consumption = 50 + 50 + 200.
    EXPECT_EQ(totalTexts(c), (QStringList{s("預代收:|500元;"), s("消費額:|300元;"), s("服務費:|30元;"), s("抵扣額:|-50元;"), s("訂金抵扣:|-200元;")}));
}

TEST_P(GuestCheckReader, PaymentsBreakdown) {
    addStandardCheck();
    addCode(QStringLiteral("PayType"), QStringLiteral("1"), s("信用卡"));
    addCode(QStringLiteral("PayType"), QStringLiteral("2"), s("簽帳"));
    addCode(QStringLiteral("PayType"), QStringLiteral("4"), s("禮券"));
    // A breakdown appears only when cash and a payment code are both present. The PayAmtN fields
    // are matched to code N for their captions.
    struct Case {
        const char* name;
        QVariantMap check;
        const char* breakdown;
    };
    const Case cases[] = {
        {"mixed payment", {{QStringLiteral("PayType"), QStringLiteral("X")}, {QStringLiteral("CashAmt"), 1100}, {QStringLiteral("PayAmt1"), 1200},
                           {QStringLiteral("PayAmt4"), 30}},
         "(現金:1,100 信用卡:1,200 禮券:30)"},
        {"a code with cash", {{QStringLiteral("PayType"), QStringLiteral("2")}, {QStringLiteral("CashAmt"), 30}, {QStringLiteral("PayAmt2"), 300}},
         "(現金:30 簽帳:300 )"},
        {"a code without cash", {{QStringLiteral("PayType"), QStringLiteral("2")}, {QStringLiteral("PayAmt2"), 330}}, ""},
        {"cash without a code", {{QStringLiteral("CashAmt"), 330}}, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        DBConn->execute(QStringLiteral("DELETE FROM OCHECK"));
        addCheck(k.check);
        EXPECT_EQ(read().breakdown, s(k.breakdown));
    }
}

// From the cases: more than 12 characters are masked down to their last four, while 12 or fewer
// stay as written. A signature line needs a payment type, even one without a description.
TEST_P(GuestCheckReader, CardLineAndSignatureMaskAlike) {
    addOrder();
    addLine();
    addCode(QStringLiteral("PayType"), QStringLiteral("5"), s("公司招待"));
    struct Case {
        const char* name;
        const char* custNo;
        const char* payType;
        const char* card;
        const char* signature;
    };
    const Case cases[] = {
        {"long number with a payment type is masked", "4311222233334444", "5", "[XXXX-XXXX-XXXX-4444]", " SIGN:[XXXX-XXXX-XXXX-4444] "},
        {"12 characters stay", "431122223333", "5", "[431122223333]", " SIGN:[431122223333] "},
        {"13 characters are masked", "4311222233334", "5", "[XXXX-XXXX-XXXX-3334]", " SIGN:[XXXX-XXXX-XXXX-3334] "},
        {"no payment type: plain, no signature", "4311222233334444", "", "[4311222233334444]", ""},
        {"a code without description signs", "C001", "9", "[C001]", " SIGN:[C001] "},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        DBConn->execute(QStringLiteral("DELETE FROM OCHECK"));
        addCheck({{QStringLiteral("CustNo"), s(k.custNo)}, {QStringLiteral("PayType"), s(k.payType)}});
        const GuestCheck c = read();
        EXPECT_EQ(c.cardLine, s(k.card));
        EXPECT_EQ(c.signatureLine, s(k.signature));
    }
}

// The check's DelMark X and remark give the void line. The order remark is read only for QOR.
TEST_P(GuestCheckReader, VoidAndOrderRemark) {
    addCheck({{QStringLiteral("DelMark"), QStringLiteral("X")}, {QStringLiteral("Remark"), s("客人取消")}});
    addOrder({{QStringLiteral("Remark"), QStringLiteral("PO-7781")}});
    addLine();
    GuestCheck c = read();
    EXPECT_EQ(c.voidLine, s("[客人取消]"));
    EXPECT_TRUE(c.orderRemark.isEmpty()) << "only edition QOR reads the order remark";
    CustApp = QStringLiteral("QOR");
    EXPECT_EQ(read().orderRemark, QStringLiteral("PO-7781"));
    // Once the order remark is set to X-PO, QOR reads it as empty.
    DBConn->execute(QStringLiteral("UPDATE ORDERH SET Remark = ?"), {QStringLiteral("X-PO")});
    EXPECT_TRUE(read().orderRemark.isEmpty());
}

TEST_P(GuestCheckReader, MemberLinesAndCardMovement) {
    addCheck({{QStringLiteral("VIPNo"), QStringLiteral("M001")}});
    addOrder();
    addLine();
    GuestCheck c = read();
    // The member number goes into the guest line even though no CUST row exists yet.
    EXPECT_EQ(c.guestLine, s("客數:2 (會員編號:M001)")) << "the member line prints without a member row";
    EXPECT_TRUE(c.pointLines.isEmpty());
    EXPECT_TRUE(c.movementLines.isEmpty()) << "no card block without BatchKey or card kind O";

    addMember(QStringLiteral("M001"), {{QStringLiteral("TPoint"), 150}, {QStringLiteral("GoodThru"), QDate(2024, 12, 31)}});
    // With a point rate of 1 and edition MEXO, the points lines show the member's 150 points.
    VIPPointRate = 1;
    CustApp = QStringLiteral("MEXO");
    c = read();
    EXPECT_EQ(c.pointLines, (QStringList{s("已結點數: 150"), s("剩餘點數: 150")}));

    CustApp.clear();
    CustCheckType = QStringLiteral("R");
    EXPECT_EQ(read().memberLines,
              (QStringList{s(" 會員名稱: 王小明"), s(" 累積消費: 150"), s(" (未含本次結帳金額)"), s(" 有效期限: 2024/12/31")}));

    // Card movement: not found, points, stored value, any other kind.
    CustCheckType = QStringLiteral("O");
    EXPECT_EQ(read().movementLines, QStringList{s("VIP: M001/A12-3")});
    struct Move {
        const char* kind;
        double amt, points;
        const char* remark;
        QStringList lines;
    };
    // Traced from these rows: for 加點, the remark's balance 150 minus the 30 points moved gives the
    // original 120. For 抵扣, balance 900 minus the amount -100 gives the previous 1000. Any other
    // kind shows its remark as 交易備註.
    const Move moves[] = {
        {"加點", 0, 30, "點數餘額150,生日加倍", {s(" 會員卡號: M001"), s("生日加倍"), s(" 原點數: 120"), s(" 本次異動: 30"), s(" 新點數: 150")}},
        {"抵扣", -100, 0, "儲值餘額900", {s(" 會員卡號: M001"), s(" 上期餘額: 1000"), s(" 本期餘額: 900")}},
        {"補卡", 0, 0, "舊卡 M000", {s(" 會員卡號: M001"), s(" 交易備註: 舊卡 M000")}},
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(m.kind);
        // Each kind gets a fresh log, so only its own row can match the check.
        DBConn->execute(QStringLiteral("DELETE FROM VCardLog"));
        insert(QStringLiteral("VCardLog"), {{QStringLiteral("TxnType"), s(m.kind)}, {QStringLiteral("CardNo"), QStringLiteral("M001")},
                                            {QStringLiteral("TxnDate"), QDateTime(QDate(2023, 12, 1), QTime(14, 5))},
                                            {QStringLiteral("TxnAmt"), m.amt}, {QStringLiteral("TxnPoint"), m.points},
                                            {QStringLiteral("RefCheckNo"), kCheckNo}, {QStringLiteral("Remark"), s(m.remark)}});
        EXPECT_EQ(read().movementLines, m.lines);
    }
}

TEST_P(GuestCheckReader, GiftVouchersOfEditionKew) {
    addStandardCheck();
    addLine(line("贈百元券", 0, 2, 0));
    // These are inserted in reverse order but are expected back as /T0001/T0002.
    for (const char* no : {"T0002", "T0001"})
        insert(QStringLiteral("TK_I"), {{QStringLiteral("TKNo"), QLatin1String(no)}, {QStringLiteral("TKDateS"), QDate(2023, 12, 1)},
                                        {QStringLiteral("TKRemark"), kCheckNo}});
    // T0009 has a later TKDateS and does not appear among the expected voucher numbers.
    insert(QStringLiteral("TK_I"), {{QStringLiteral("TKNo"), QStringLiteral("T0009")}, {QStringLiteral("TKDateS"), QDate(2023, 12, 2)},
                                    {QStringLiteral("TKRemark"), kCheckNo}});
    EXPECT_TRUE(read().voucherLines.isEmpty());
    CustApp = QStringLiteral("KEW");
    // Only edition KEW writes the voucher lines. The count 2張 comes from the line's quantity of 2.
    EXPECT_EQ(read().voucherLines, (QStringList{s(" 贈百元券: 2張"), s(" 券號: /T0001/T0002")}));
}

TEST_P(GuestCheckReader, ValueAsNameValueLines) {
    addStandardCheck();
    const QString text = guestCheckText(read());
    for (const char* l : {"Found=True", "PayLabel=(現收)", "OrderPID=A12-3", "Item=牛肉麵|2|300;", "Total=消費額:|300元;", "Total=結帳額:|330元; border=2"})
        EXPECT_TRUE(text.split(QLatin1Char('\n')).contains(s(l))) << l << "\n" << text.toStdString();
    // A check that is not found gives exactly one line, with no other fields.
    EXPECT_EQ(guestCheckText(readGuestCheck(QStringLiteral("none"))), QStringLiteral("Found=False"));
}

// Both fixtures are instantiated on every backend, so each test runs on SQLite and on PostgreSQL.
QDX_SCHEMA_DB_BACKENDS(GuestCheckReader);
QDX_SCHEMA_DB_BACKENDS(GuestCheckLines);

} // namespace
