// The 58-mm, invoice-style, compact and no-preview guest checks as the
// printing control's dump shows them, drawn from the check fixture on
// SQLite and PostgreSQL: one table of distinguishing cases per check.
#include "support/check_fixture.h"

#include "common/globals.h"
#include "data/connection.h"
#include "data/qdx6_settings.h"
#include "slips/checks/check_80mm.h"
#include "slips/checks/check_content.h"
#include "slips/checks/check_draw_policy.h"
#include "slips/checks/check_no_preview.h"
#include "slips/orders/print_form.h"
#include "support/dump_lines.h"

#include <QRegularExpression>

using namespace qdx;
using qdxtest::anyLineContains;
using qdxtest::drawnInOrder;
using qdxtest::GuestCheckFixture;

namespace {

// Wraps a UTF-8 literal as a QString, so the Chinese captions below compare equal to what the
// drawers put in the dump.
QString s(const char* utf8) { return QString::fromUtf8(utf8); }

QString text(const char* style, const char* body, const char* font = "細明體") {
    return QStringLiteral("p1 text font=\"") + s(font) + QStringLiteral("\" ") + QString::fromUtf8(style) + QStringLiteral(" align=L \"") + s(body) +
           QLatin1Char('"');
}
// Same as text() for a table row: cols holds one width per column with its prefix character, and
// cells the cell texts, both joined by "|".
QString row(const char* style, const char* cols, const char* cells, const char* font = "細明體") {
    return QStringLiteral("p1 row font=\"") + s(font) + QStringLiteral("\" ") + QString::fromUtf8(style) + QStringLiteral(" cols=\"") +
           QString::fromUtf8(cols) + QStringLiteral("\" cells=\"") + s(cells) + QLatin1Char('"');
}

// form_ outlives single draws within a test, so any case that must not see the previous form's
// state resets it first.
class CheckVariants : public GuestCheckFixture {
protected:
    // The check read by `layout` and drawn by `policy` (null: the
    // no-preview drawer) into a held document; the dump.
    QString draw(const CheckLayoutPolicy& layout, const CheckDrawPolicy* policy, const QString& rePrint = QString(),
                 const QString& checkNo = kCheckNo) {
        if (!form_) form_ = std::make_unique<OrderPrintForm>(QString());
        PrintView& pv = form_->view();
        // Preview on and an opened document make the drawer write into the held document, which
        // dump() then reads. Nothing is sent to a printer.
        pv.setPreview(true);
        pv.BeginDocument();
        // A check that is not found only records a failure; the drawer is still called with the
        // empty GuestCheck.
        const GuestCheck c = readGuestCheck(checkNo, layout);
        EXPECT_TRUE(c.found);
        // A null policy selects the no-preview drawer, which takes no extras list and no policy.
        EXPECT_TRUE(policy ? drawCheck80mm(*form_, c, checkNo, rePrint, {}, *policy) : drawCheckNoPreview(*form_, c, checkNo, rePrint));
        return pv.dump();
    }
    QStringList drawn58() { return qdxtest::dumpContent(draw(check58Layout(), &check58DrawPolicy())); }
    QStringList drawnInvoice(const QString& rePrint = QString(), const QString& checkNo = kCheckNo) {
        return qdxtest::dumpContent(draw(invoiceLayout(), &invoiceDrawPolicy(), rePrint, checkNo));
    }
    QStringList drawnCompact() { return qdxtest::dumpContent(draw(compactLayout(), &compactDrawPolicy())); }
    QStringList drawnNoPreview() { return qdxtest::dumpContent(draw(noPreviewLayout(), nullptr)); }
    void clearCheck() {
        for (const char* t : {"OCHECK", "ORDERI", "ORDERH", "INVOICE", "CUST"}) DBConn->execute(QStringLiteral("DELETE FROM ") + QLatin1String(t));
    }
    std::unique_ptr<OrderPrintForm> form_;
};

TEST_P(CheckVariants, FiftyEightMillimetreSizesFormatsAndRules) {
    addStandardCheck();
    const QString dump = draw(check58Layout(), &check58DrawPolicy());
    EXPECT_TRUE(drawnInOrder(qdxtest::dumpContent(dump),
                             {text("size=13 bold=1", "桌次:A12-3"), text("size=10 bold=1", "單號:231201-0012 (現收)"),
                              row("size=10 bold=0 border=0", "<1610|^490|>660", "      品名|數量|金額"),
                              row("size=10 bold=0 border=0", "<1610|^490|>660", "牛肉麵|2|300"),
                              row("size=12 bold=1 border=0", ">1350|>1300", "消費額:|300元"),
                              row("size=12 bold=1 border=2", ">1350|>1300", "結帳額:|330元")}));
    // Matches rule lines that start at x=90 and captures the end x. Every rule must end at 2800,
    // and the for-increment counts the matches, so exactly three rules are expected.
    static const QRegularExpression rule(QStringLiteral("line x=90 y=\\d+ x2=(\\d+)"));
    int rules = 0;
    for (auto it = rule.globalMatch(dump); it.hasNext(); ++rules) EXPECT_EQ(it.next().captured(1), QStringLiteral("2800"));
    EXPECT_EQ(rules, 3);
}

TEST_P(CheckVariants, FiftyEightMillimetreEditionsAndLines) {
    // Gives pay type 3 a description, since each case's check uses PayType 3.
    addCode(QStringLiteral("PayType"), QStringLiteral("3"), s("簽帳"));
    struct Case {
        const char* name;
        const char* edition;
        const char* sort;
        QStringList lines;
        QStringList absent;
    };
    const Case cases[] = {
        {"'..' lines go whatever the edition and parameter", "MORAV", "N", {row("size=10 bold=0 border=0", "<1610|^490|>660", "牛肉麵|2|300")},
         {s("加麵..")}},
        {"3R57 mixes the narrow heading with the wide rows", "3R57", "N",
         {row("size=10 bold=0 border=0", "<1610|^490|>660", "      品名|數量|金額"), row("size=10 bold=0 border=0", "<2150|^650|>1050", "牛肉麵|2|300"),
          row("size=12 bold=1 border=2", ">1800|>2000", "結帳額:|330元")},
         {}},
        {"NOKAF sums no free value and has no subtotal", "NOKAF", "Y", {row("size=10 bold=0 border=0", "<1610|^490|>660", "滷蛋(20)|1|招待")},
         {s("招待額:"), s("小計:")}},
        {"MORAV sums the free value and keeps its subtotal", "MORAV", "Y",
         {row("size=12 bold=1 border=0", ">1350|>1300", "招待額:|20元"), row("size=12 bold=1 border=2", ">1350|>1300", "  小計:|330元")}, {}},
        {"UZ lists its invoices' credit notes, no card number", "UZ", "N", {text("size=10 bold=1", "[A123]"), text("size=10 bold=1", "[]")},
         {s("XXXX-XXXX-XXXX-3322")}},
        {"TREVOL has no name and phone blanks", "TREVOL", "N", {text("size=10 bold=0", " 謝謝光臨")}, {s("姓名:")}},
    };
    // Each case starts from empty tables and a new form, so neither rows nor the LineWidth left by
    // an earlier edition carry into the next one.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        clearCheck();
        form_.reset();
        // The UZ case asserts that the masked form of this customer number's last four digits is
        // not drawn.
        addCheck({{QStringLiteral("CustNo"), QStringLiteral("9988776655443322")}, {QStringLiteral("PayType"), QStringLiteral("3")}});
        addOrder();
        addLine();
        // A zero-price item whose name ends in "..". The first case expects it never to be drawn,
        // under MORAV with PrintCheckSort "N".
        addLine({{QStringLiteral("ItemName"), s("加麵..")}, {QStringLiteral("Price"), 0}, {QStringLiteral("Qty"), 1}, {QStringLiteral("Amt"), 0}});
        // A priced line with a zero amount. The NOKAF case shows it as "滷蛋(20)|1|招待", with the
        // price of 20 in brackets.
        addLine({{QStringLiteral("ItemName"), s("滷蛋")}, {QStringLiteral("Price"), 20}, {QStringLiteral("Qty"), 1}, {QStringLiteral("Amt"), 0}});
        // Only the first invoice's remark holds "C/N:A123". UZ draws "[A123]" for it and "[]" for
        // the other.
        addInvoice(QStringLiteral("AB00000001"), QString(), {{QStringLiteral("Remark"), QStringLiteral("C/N:A123")}});
        addInvoice(QStringLiteral("AB00000002"), QString(), {{QStringLiteral("Remark"), s("其他")}});
        setParam(QStringLiteral("PrintCheckNoSkip"), QStringLiteral("Y"));
        // CustApp and PrintCheckSort are process globals, set anew before every draw.
        CustApp = QString::fromUtf8(k.edition);
        PrintCheckSort = QString::fromLatin1(k.sort);
        const QStringList d = drawn58();
        EXPECT_TRUE(drawnInOrder(d, k.lines));
        for (const QString& a : k.absent) EXPECT_FALSE(anyLineContains(d, a)) << a.toStdString();
        // The wide row widths of 3R57 go with a form line width of 3800.
        if (CustApp == QLatin1String("3R57")) EXPECT_EQ(form_->LineWidth, 3800);
    }
}

TEST_P(CheckVariants, ShortBillNumbers) {
    const struct {
        const char* checkNo;
        const char* billTime;
        const char* hide;
        const char* shown;
    } cases[] = {
        {"123456-0012", "14:05", "", "0012"},   {"123456P10012", "14:05", "", "0012"}, {"1234560012", "14:05", "", "0012"},
        {"123456-0012", "14:05", "Y", "14052"}, {"123456-0012", "", "Y", "2"},         {"12345", "", "", ""},
    };
    // Traced from the table: "123456-0012", "123456P10012" and "1234560012" all give their last
    // four digits, "0012". With hide "Y" and bill time "14:05", the result is "1405" followed by
    // "2", the number's last digit; with no time it is just "2". A five-character number gives an
    // empty string.
    for (const auto& k : cases)
        EXPECT_EQ(shortBillNumber(QString::fromLatin1(k.checkNo), QString::fromLatin1(k.billTime), QString::fromLatin1(k.hide)),
                  QString::fromLatin1(k.shown))
            << k.checkNo << " " << k.hide;
}

TEST_P(CheckVariants, InvoiceHeadLines) {
    struct Case {
        const char* name;
        QList<QPair<const char*, const char*>> params;
        QStringList lines;
        QStringList absent;
    };
    // In the first case InvHead1 and InvHead3 are set with InvHead0 empty, and both are drawn at
    // size 12. In the second, InvHead3 alone is dropped, so the number line follows the table line
    // directly. In the third, InvHead0 keeps its lower case.
    const Case cases[] = {
        {"empty first line, second and fourth", {{"InvHead1", "A"}, {"InvHead3", "B"}},
         {text("size=12 bold=0", "A"), text("size=12 bold=0", "B")}, {}},
        {"a fourth line alone is dropped", {{"InvHead3", "B"}}, {text("size=17 bold=0", "單號:0012 (現收)")},
         {QStringLiteral("\"B\"")}},
        {"stored case kept", {{"InvHead0", "abc store"}}, {text("size=12 bold=0", "abc store")}, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        clearCheck();
        // Empties xxPARAM so the InvHead values of the previous case do not leak into this one.
        DBConn->execute(QStringLiteral("DELETE FROM xxPARAM"));
        addStandardCheck();
        for (const auto& [id, value] : k.params) setParam(QLatin1String(id), QString::fromUtf8(value));
        const QStringList d = drawnInvoice();
        // Every case expects the bold 17-point table-name line ahead of its own lines.
        EXPECT_TRUE(drawnInOrder(d, QStringList{text("size=17 bold=1", "桌名:A12")} + k.lines));
        for (const QString& a : k.absent) EXPECT_FALSE(anyLineContains(d, a)) << a.toStdString();
    }
}

TEST_P(CheckVariants, InvoiceBillLinesCountAndFoot) {
    // A department "DO" line and a line without department: the count in
    // the database leaves out only the first.
    addCheck();
    addOrder();
    addLine();
    // A zero-amount line of department DO. It is drawn as a row but not counted.
    addLine({{QStringLiteral("ItemName"), s("外送費")}, {QStringLiteral("Qty"), 1}, {QStringLiteral("Amt"), 0}, {QStringLiteral("Price"), 0},
             {QStringLiteral("RefKPType"), QStringLiteral("DO")}});
    // A null department, quantity 3. The count "<共計:5個>" is 2 from the first line plus these 3.
    addLine({{QStringLiteral("ItemName"), s("小菜")}, {QStringLiteral("Qty"), 3}, {QStringLiteral("Amt"), 60}, {QStringLiteral("Price"), 20},
             {QStringLiteral("RefKPType"), QVariant()}});
    // The count line is expected only after this switch is set; SlipRemark2 appears as the bold "
    // X" foot line.
    setSwitch(QStringLiteral("WS"), QStringLiteral("chkCountItem"));
    setParam(QStringLiteral("SlipRemark2"), QStringLiteral("X"));
    // The re-print text is appended to the print-time line, as in "印單: 2023/12/01 12:34 補印".
    const QStringList d = drawnInvoice(s("補印"));
    EXPECT_TRUE(drawnInOrder(d, {text("size=17 bold=0", "單號:0012 (現收)"), text("size=12 bold=0", "印單: 2023/12/01 12:34 補印"),
                                 text("size=12 bold=0", "收款: U01"), row("size=13 bold=0 border=0", "<2120|^650|>910", "牛肉麵|2|300"),
                                 row("size=13 bold=0 border=0", "<2120|^650|>910", "外送費|1|0"), text("size=13 bold=0", "<共計:5個>"),
                                 text("size=10 bold=1", " X"), text("size=10 bold=0", " 謝謝光臨")}));
    // Unsettled: the number at 17 points, time and server share a line.
    clearCheck();
    // An empty BillTime with a "P" check number: the short number "0012" has no pay-type suffix.
    addCheck({{QStringLiteral("BillTime"), QString()}, {QStringLiteral("CheckNo"), QStringLiteral("123456P10012")}});
    EXPECT_TRUE(drawnInOrder(drawnInvoice(QString(), QStringLiteral("123456P10012")),
                             {text("size=17 bold=0", "單號:0012"), text("size=12 bold=0", "印單:12:34   "), text("size=12 bold=0", "人員:S01   ")}));
}

TEST_P(CheckVariants, InvoiceFreeRowsOfTheZeroValueStore) {
    addCheck();
    addOrder();
    // Price 50 times quantity 2 gives the "(100)" in the first expected row.
    addLine({{QStringLiteral("ItemName"), s("滷蛋")}, {QStringLiteral("Price"), 50}, {QStringLiteral("Qty"), 2}, {QStringLiteral("Amt"), 0}});
    PrintCheckSort = QStringLiteral("Y");
    EXPECT_TRUE(drawnInOrder(drawnInvoice(), {row("size=13 bold=0 border=0", "<2120|^650|>910", "滷蛋(100)|2|招待")}));
    // A new form is needed before the store id changes, so the second draw starts clean.
    form_.reset();
    // Under this store id, the same free line loses its bracketed value and no free-total line is
    // drawn.
    CurStoreID = s("藍榧圃");
    const QStringList d = drawnInvoice();
    EXPECT_TRUE(drawnInOrder(d, {row("size=13 bold=0 border=0", "<2120|^650|>910", "滷蛋|2|招待")}));
    EXPECT_FALSE(anyLineContains(d, s("招待額:")));
}

TEST_P(CheckVariants, CompactHeadPointsAndNoFreeList) {
    addCheck({{QStringLiteral("BillTime"), QString()}, {QStringLiteral("VIPNo"), QStringLiteral("M01")}});
    addOrder();
    addLine();
    addLine({{QStringLiteral("ItemName"), s("滷蛋")}, {QStringLiteral("Price"), 20}, {QStringLiteral("Qty"), 1}, {QStringLiteral("Amt"), 0}});
    // 120 points with a rate of 1 is drawn as "點數: 120" in the head.
    addMember(QStringLiteral("M01"), {{QStringLiteral("TPoint"), 120}});
    VIPPointRate = 1;
    PrintCheckSort = QStringLiteral("Y");
    const QString dump = draw(compactLayout(), &compactDrawPolicy());
    const QStringList d = qdxtest::dumpContent(dump);
    // The raw dump is checked because dumpContent drops the coordinates: the first head text sits
    // at x=90, y=200.
    EXPECT_TRUE(dump.contains(QStringLiteral("p1 text x=90 y=200 ")) && dump.contains(s("\"帳單號:231201-0012\""))) << dump.toStdString();
    EXPECT_TRUE(drawnInOrder(d, {text("size=10 bold=0", "帳單號:231201-0012"), text("size=10 bold=0", "印單時間:12:34   "),
                                 text("size=10 bold=0", "客數:2 (會員編號:M01)"), text("size=10 bold=0", "點數: 120"),
                                 row("size=9 bold=0 border=0", "<2120|^650|>910", "牛肉麵|2|300"), row("size=10 bold=1 border=2", ">1800|>1700", "結帳額:|330元")}));
    // The compact check draws no free list or free total, even with PrintCheckSort "Y" and a
    // zero-amount line.
    EXPECT_FALSE(anyLineContains(d, s("招待")));
}

TEST_P(CheckVariants, NoPreviewHeadCountBarcodeAndDiscount) {
    struct Case {
        const char* name;
        const char* edition;
        double amount;
        const char* remark;
        QStringList lines;
        const char* barcode;   // label, or "" for none
    };
    // The amount decides the barcode: 999 gives "999", 0 gives the padded "000", and 1000 and -5
    // give none. The remark replaces the discount caption ("(AB)"), except under QUNO, where it is
    // bracketed after "折扣" and the fonts change.
    const Case cases[] = {
        {"999 as a barcode", "", 999, "", {text("size=14 bold=0", "單號:0012 (現收)"), text("size=12 bold=0", "<共計:2個>"), row("size=13 bold=1 border=0", ">2400|>1200", "折扣:|-10元")}, "code39:999"},
        {"0 as 000", "", 0, "AB", {row("size=13 bold=1 border=0", ">2400|>1200", "(AB)|-10元"), row("size=13 bold=1 border=0", ">2400|>1200", "結帳額:|0元")}, "code39:000"},
        {"1000 has none", "QUNO", 1000, "九折優惠",
         {text("size=18 bold=1", "    Qunorath", "Arial"), text("size=14 bold=0", "單號:0012 (現收)", "新細明體"),
          row("size=13 bold=1 border=0", ">2400|>1200", "折扣(九折優惠)|-10元", "新細明體")},
         ""},
        {"a negative amount has none", "", -5, "", {}, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        clearCheck();
        form_.reset();
        addCheck({{QStringLiteral("CheckAmt"), k.amount}, {QStringLiteral("Discount"), 10}, {QStringLiteral("Remark"), s(k.remark)}});
        addOrder();
        addLine();
        CustApp = QString::fromLatin1(k.edition);
        const QString dump = draw(noPreviewLayout(), nullptr);
        EXPECT_TRUE(drawnInOrder(qdxtest::dumpContent(dump), k.lines));
        // An empty label string means the case expects no picture at all.
        if (*k.barcode) {
            EXPECT_TRUE(dump.contains(QStringLiteral("label=\"%1\"").arg(QLatin1String(k.barcode)))) << dump.toStdString();
            EXPECT_TRUE(dump.contains(QStringLiteral("picture x=500 "))) << dump.toStdString();
        } else {
            EXPECT_FALSE(dump.contains(QStringLiteral("picture"))) << dump.toStdString();
        }
    }
    EXPECT_EQ(noPreviewDiscountCaption(QString(), false), s("折扣:"));
    EXPECT_EQ(noPreviewDiscountCaption(s("九折"), true), s("折扣:"));
    // 7 is padded to three digits; 999.6 gives an empty string.
    EXPECT_EQ(amountBarcodeData(7), QStringLiteral("007"));
    EXPECT_EQ(amountBarcodeData(999.6), QString());
}

// Instantiates the parameterized tests of this fixture for the backends the macro lists; without
// it, the TEST_P bodies never run.
QDX_SCHEMA_DB_BACKENDS(CheckVariants);

} // namespace
