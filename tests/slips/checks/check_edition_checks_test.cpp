// The drawn checks of the editions VQ and UZ as the printing control's
// dump shows them: their head lines, item and free-list rules, totals,
// credit notes and member lines, against the S1 check they are drawn from.
#include "support/check_fixture.h"

#include "slips/orders/print_form.h"
#include "data/connection.h"
#include "data/qdx6_settings.h"
#include "slips/checks/check_80mm.h"
#include "slips/checks/check_content.h"
#include "slips/checks/check_layouts.h"

using namespace qdx;
using qdxtest::GuestCheckFixture;

namespace {

// Wraps QString::fromUtf8 so the UTF-8 literals below, most of them Chinese check text, compare as
// QStrings.
QString s(const char* utf8) { return QString::fromUtf8(utf8); }

// Builds the whole dump line of a left-aligned text line in font 細明體, so expectations match
// dumpContentLines output string for string; text("size=17 bold=1", "桌次:A12-3") gives p1 text
// font="細明體" size=17 bold=1 align=L "桌次:A12-3".
QString text(const char* style, const char* body) {
    return QStringLiteral("p1 text font=\"細明體\" ") + QString::fromUtf8(style) + QStringLiteral(" align=L \"") + s(body) + QLatin1Char('"');
}
// Builds the dump line of a table row: the style, the column spec and the cells go in verbatim,
// and cells are separated by | as in the dump.
QString row(const char* style, const char* cols, const char* cells) {
    return QStringLiteral("p1 row font=\"細明體\" ") + QString::fromUtf8(style) + QStringLiteral(" cols=\"") + QString::fromUtf8(cols) +
           QStringLiteral("\" cells=\"") + s(cells) + QLatin1Char('"');
}
// An item row of three cells (name, quantity, amount) in the 2120/650/910 columns at size 0, not
// bold.
QString item(const char* cells) { return row("size=0 bold=0 border=0", "<2120|^650|>910", cells); }
// A bold size-14 row of two right-aligned cells, a label and an amount, such as "訂金抵扣:|-200元".
QString total(const char* cells) { return row("size=14 bold=1 border=0", ">1800|>1700", cells); }

// Pairs the name shown by SCOPED_TRACE with the accessor of that layout's policy, so one loop runs
// a test against both edition checks.
struct Layout {
    const char* name;
    const CheckLayoutPolicy& (*policy)();
};
const Layout kLayouts[] = {{"VQ", &vqLayout}, {"UZ", &uzLayout}};

class EditionChecks : public GuestCheckFixture {
protected:
    // Each call makes a new form, so the dump holds only this draw. The view is put in preview and
    // its document opened before drawCheck80mm draws into it. The check is read with the given
    // layout, but the draw policy is picked by the layout's name, and any name other than VQ or UZ
    // falls to the S1 draw policy.
    QStringList draw(const CheckLayoutPolicy& layout, const QString& rePrint = QString()) {
        form_ = std::make_unique<OrderPrintForm>(QString());
        PrintView& pv = form_->view();
        pv.setPreview(true);
        pv.BeginDocument();
        // EXPECT rather than ASSERT, so a check that is not found still gets drawn and its dump is
        // still returned.
        const GuestCheck c = readGuestCheck(kCheckNo, layout);
        EXPECT_TRUE(c.found);
        const CheckDrawPolicy& drawn = layout.name == QLatin1String("VQ")   ? vqDrawPolicy()
                                       : layout.name == QLatin1String("UZ") ? uzDrawPolicy()
                                                                            : s1DrawPolicy();
        EXPECT_TRUE(drawCheck80mm(*form_, c, kCheckNo, rePrint, {}, drawn));
        return qdxtest::dumpContentLines(pv.dump());
    }
    // Empties the four check tables so a case sees only the rows it adds; globals such as
    // HideTimeMark or CustApp are not touched and must be set by each case.
    void reset() {
        for (const char* t : {"OCHECK", "ORDERH", "ORDERI", "INVOICE"}) DBConn->execute(QStringLiteral("DELETE FROM ") + QLatin1String(t));
    }
    std::unique_ptr<OrderPrintForm> form_;
};

// Every wanted line, each once, in order; and none of the absent texts.
void expectDrawn(const QStringList& lines, const QStringList& wanted, const QStringList& absent = {}) {
    // A cursor that only moves forward: each wanted line is searched for after the previous match,
    // so order is enforced and a duplicate wanted line needs a second matching dump line.
    qsizetype at = 0;
    for (const QString& w : wanted) {
        while (at < lines.size() && lines.at(at) != w) ++at;
        // ASSERT leaves the helper at the first missing line and prints the whole dump; the absent
        // texts are then not checked.
        ASSERT_LT(at, lines.size()) << "missing or out of order: " << w.toStdString() << "\n" << lines.join(QLatin1Char('\n')).toStdString();
        ++at;
    }
    // Absent texts are matched as substrings of the joined dump, not as whole lines, so s("人員:")
    // rejects any line holding it.
    const QString all = lines.join(QLatin1Char('\n'));
    for (const QString& a : absent) EXPECT_FALSE(all.contains(a)) << a.toStdString() << "\n" << all.toStdString();
}

TEST_P(EditionChecks, HeadLinesNameTheServerThenTheCashier) {
    // settled fills BillTime, hideTimeMark goes to HideTimeMark and orderPID to the order line;
    // lines are wanted in order and absent texts must not appear anywhere.
    struct Case {
        const char* name;
        bool settled;
        const char* hideTimeMark;
        const char* orderPID;
        QStringList lines;
        QStringList absent;
    };
    const Case cases[] = {
        {"unsettled: print time and server", false, "N", "A12-3",
         {text("size=17 bold=1", "桌次:A12-3"), text("size=-1 bold=1", "帳單號:231201-0012"), text("size=-1 bold=1", "印單時間:12:34   "),
          text("size=-1 bold=1", "人員:S01   ")},
         {s("收款"), s("[作廢]")}},
        {"settled: pay label, reprint mark and cashier", true, "N", "A12-3",
         {text("size=17 bold=1", "桌次:A12-3"), text("size=-1 bold=1", "單號:231201-0012 (現收)*R*"), text("size=-1 bold=1", "印單:12:34   "),
          text("size=-1 bold=1", "收款:U01   ")},
         {s("人員:"), s("[作廢]")}},
        {"hidden time mark: table, -C and the last two characters", true, "Y", "T5-3",
         {text("size=17 bold=1", "桌次:T5-C-3"), text("size=-1 bold=1", "收款人員: U01   ")}, {s("單號:")}},
    };
    // Every case runs under both layouts, each time from emptied tables.
    for (const Layout& l : kLayouts) {
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(l.name) + ": " + k.name);
            reset();
            // A voided check: these checks read no void mark.
            addCheck({{QStringLiteral("BillTime"), k.settled ? QStringLiteral("14:05") : QString()},
                      {QStringLiteral("DelMark"), QStringLiteral("X")}, {QStringLiteral("Remark"), s("作廢")}});
            // With the time mark hidden, "T5-3" is expected as "T5-C-3": the last two characters
            // "-3" are split off, "T5" is kept, and "-C" goes between them.
            addLine({{QStringLiteral("OrderPID"), QLatin1String(k.orderPID)}});
            // HideTimeMark is a global and survives reset(), so each case sets it before drawing.
            HideTimeMark = QLatin1String(k.hideTimeMark);
            // The reprint mark "*R*" is passed every time, but only the settled head line is
            // expected to carry it, after the pay label.
            expectDrawn(draw(l.policy(), QStringLiteral("*R*")), k.lines, k.absent);
        }
    }
}

TEST_P(EditionChecks, ItemRulesOfTheEditionChecks) {
    // The check gets an order amount of 1000.
    addCheck({{QStringLiteral("OrderAmt"), 1000}});
    addOrder();
    addLine({{QStringLiteral("ItemName"), s("套餐")}, {QStringLiteral("ItemType"), QStringLiteral("S1")}, {QStringLiteral("Qty"), 1}});
    // The S2 part line is expected indented as " -濃湯" on the edition checks and as "－濃湯" on the S1
    // check, and each check's absent list rules out the other form.
    addLine({{QStringLiteral("ItemName"), s("濃湯")}, {QStringLiteral("ItemType"), QStringLiteral("S2")}, {QStringLiteral("Price"), 0},
             {QStringLiteral("Qty"), 1}, {QStringLiteral("Amt"), 0}});
    // A name ending in ".." is printed and counted on the edition checks, but the S1 check leaves
    // the line out.
    addLine({{QStringLiteral("ItemName"), s("小菜..")}, {QStringLiteral("Price"), 0}, {QStringLiteral("Qty"), 1}, {QStringLiteral("Amt"), 0}});
    // Only the name 訂金抵扣 itself moves to a total row on the edition checks (-200元), while 訂金抵扣券
    // stays an item; the S1 check moves both, giving -200 + -100 = -300元.
    addLine({{QStringLiteral("ItemName"), s("訂金抵扣")}, {QStringLiteral("Price"), -200}, {QStringLiteral("Qty"), 1}, {QStringLiteral("Amt"), -200}});
    addLine({{QStringLiteral("ItemName"), s("訂金抵扣券")}, {QStringLiteral("Price"), -100}, {QStringLiteral("Qty"), 1},
             {QStringLiteral("Amt"), -100}, {QStringLiteral("RefKPType"), QStringLiteral("K1")}});
    // Turns on the 共計 count line expected below the items.
    setSwitch(QStringLiteral("WS"), QStringLiteral("chkCountItem"));
    for (const Layout& l : kLayouts) {
        SCOPED_TRACE(l.name);
        // The set head is not counted: 1 (part) + 1 (..) + 1 + 1 (negative lines) = 4.
        expectDrawn(draw(l.policy()), {item("套餐|1|300"), item(" -濃湯|1|0"), item("小菜..|1|0"), item("訂金抵扣券|1|-100"),
                                       text("size=0 bold=0", "<共計:4份>"), total("訂金抵扣:|-200元")},
                    {s("－濃湯"), s("訂金抵扣|1|-200")});
    }
    // The S1 check takes every line beginning so as a deposit and leaves the ".." line out.
    expectDrawn(draw(s1Layout()), {item("－濃湯|1|0"), total("訂金抵扣:|-300元")}, {s("小菜.."), s("訂金抵扣券|")});
}

TEST_P(EditionChecks, GroupedDeductionRemarksAreCutToTwentyCharacters) {
    addCheck();
    addOrder();
    addLine();
    const QString remark = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXY");   // 25 characters in two lines
    // Two 折價 lines with equal price, their remark split 12 + 13 characters; when grouped they form
    // one row of quantity 2 and amount -50 + -50 = -100, with the remarks joined.
    addLine({{QStringLiteral("ItemName"), s("折價")}, {QStringLiteral("Price"), -50}, {QStringLiteral("Qty"), 1}, {QStringLiteral("Amt"), -50},
             {QStringLiteral("Remark"), remark.left(12)}});
    addLine({{QStringLiteral("ItemName"), s("折價")}, {QStringLiteral("Price"), -50}, {QStringLiteral("Qty"), 1}, {QStringLiteral("Amt"), -50},
             {QStringLiteral("Remark"), remark.mid(12)}});
    // Grouping is on only while PrintCheckSort is "Y".
    PrintCheckSort = QStringLiteral("Y");
    for (const Layout& l : kLayouts) {
        SCOPED_TRACE(l.name);
        // The edition checks cut the joined 25-character remark to its first 20 characters,
        // ABCDEFGHIJKLMNOPQRST.
        expectDrawn(draw(l.policy()), {item("折價[ABCDEFGHIJKLMNOPQRST]|2|-100")});
    }
    // The S1 check keeps all 25 characters of the joined remark.
    expectDrawn(draw(s1Layout()), {item("折價[ABCDEFGHIJKLMNOPQRSTUVWXY]|2|-100")});
}

TEST_P(EditionChecks, FreeItemsAndTheFreeList) {
    addOrder();
    // layout picks the drawn check, edition goes to CustApp, sort to PrintCheckSort and freeRemark
    // to the chkCheckFreeRemark switch.
    struct Case {
        const char* name;
        const char* layout;
        const char* edition;
        const char* sort;
        bool freeRemark;
        QStringList lines;
        QStringList absent;
    };
    // 可樂 (50 x 2, remark "生日*經理") and 紅茶 (30 x 1, marked "F") are free.
    const Case cases[] = {
        {"UZ plain: free items read 招待 and are summed", "UZ", "UZ", "N", false,
         {item("可樂|2|招待"), item("紅茶|1|招待"), total("招待額:|130元"), total("消費額:|300元")}, {s("可樂|2|0")}},
        {"UZ check of another edition: amount 0, no sum", "UZ", "", "N", false, {item("可樂|2|0")}, {s("招待額:")}},
        {"UZ grouped: remark before the star, summed", "UZ", "UZ", "Y", true,
         {item("可樂(100)|2|生日"), item("紅茶(30)|1|招待"), total("招待額:|130元")}, {s("經理")}},
        {"UZ grouped without remarks", "UZ", "UZ", "Y", false, {item("可樂(100)|2|招待"), total("招待額:|130元")}, {}},
        {"VQ grouped: only marked lines, no sum", "VQ", "UZ", "Y", false, {item("紅茶(30)|1|招待")}, {s("可樂("), s("招待額:")}},
        {"VQ grouped, edition ROZU: summed", "VQ", "ROZU", "Y", false, {item("紅茶(30)|1|招待"), total("招待額:|30元")}, {s("可樂(")}},
        {"VQ grouped, edition 3R57: not summed", "VQ", "3R57", "Y", false, {}, {s("招待額:")}},
    };
    // Each case rebuilds the check from emptied tables, because the edition, sort and switch
    // differ from case to case.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        reset();
        addCheck();
        addOrder();
        addLine();
        // Free through its zero amount: 50 x 2 = 100 of value. When grouped with free remarks on,
        // UZ prints only the text before the star ("生日") and never "經理".
        addLine({{QStringLiteral("ItemName"), s("可樂")}, {QStringLiteral("Price"), 50}, {QStringLiteral("Qty"), 2}, {QStringLiteral("Amt"), 0},
                 {QStringLiteral("Remark"), s("生日*經理")}});
        // Free through DelMark "F": 30 x 1. UZ sums 100 + 30 = 130; grouped VQ shows only this
        // marked line and, under edition ROZU, sums it alone to 30.
        addLine({{QStringLiteral("ItemName"), s("紅茶")}, {QStringLiteral("Price"), 30}, {QStringLiteral("Qty"), 1}, {QStringLiteral("Amt"), 0},
                 {QStringLiteral("DelMark"), QStringLiteral("F")}, {QStringLiteral("Remark"), QString()}});
        CustApp = s(k.edition);
        PrintCheckSort = QLatin1String(k.sort);
        // The switch is given an empty value, not "N", when the case turns it off.
        setSwitch(QStringLiteral("KP"), QStringLiteral("chkCheckFreeRemark"), k.freeRemark ? QStringLiteral("Y") : QString());
        const QStringList d = draw(QLatin1String(k.layout) == QLatin1String("UZ") ? uzLayout() : vqLayout());
        expectDrawn(d, k.lines, k.absent);
        // No rule under the free row on these checks.
        for (qsizetype i = 0; i < d.size(); ++i)
            if (d.at(i).contains(s("cells=\"招待額:"))) EXPECT_NE(d.value(i + 1), QStringLiteral("p1 line"));
    }
}

TEST_P(EditionChecks, UzPrintsCreditNotesAndNoCardOrSignature) {
    // Paid by a code without description: "(複式)", which would sign.
    addCheck({{QStringLiteral("CustNo"), QStringLiteral("4311222233334444")}, {QStringLiteral("PayType"), QStringLiteral("9")}});
    addOrder();
    addLine();
    // Remarks starting with "C/N:" are expected to print as "[note] BNo": here "[n1] 07", and with
    // an empty BNo the next one gives "[n2] ".
    addInvoice(QStringLiteral("AB00000001"), QStringLiteral("VISA"), {{QStringLiteral("Remark"), QStringLiteral("C/N:n1")}, {QStringLiteral("BNo"), QStringLiteral("07")}});
    addInvoice(QStringLiteral("AB00000002"), QStringLiteral("VISA"), {{QStringLiteral("Remark"), QStringLiteral("C/N:n2")}, {QStringLiteral("BNo"), QString()}});
    addInvoice(QStringLiteral("AB00000003"), QStringLiteral("VISA"), {{QStringLiteral("Remark"), QStringLiteral("note")}});
    // This invoice is voided with DelMark "X", and "n4" must not appear.
    addInvoice(QStringLiteral("AB00000004"), QStringLiteral("VISA"), {{QStringLiteral("Remark"), QStringLiteral("C/N:n4")}, {QStringLiteral("DelMark"), QStringLiteral("X")}});
    addInvoice(QStringLiteral("AB00000005"), QStringLiteral("VISA"), {{QStringLiteral("Remark"), QStringLiteral("C/N:")}});
    // UZ is expected to print neither the masked card number ("XXXX-") nor the SIGN line, even
    // though the pay code has no description.
    const QStringList uz = draw(uzLayout());
    // The 客數 line is wanted after the credit notes, which fixes where they print.
    expectDrawn(uz, {text("size=-1 bold=1", "收款:U01   "), text("size=-1 bold=1", "[n1] 07"), text("size=-1 bold=1", "[n2] "), text("size=-1 bold=0", "客數:2")},
                {QStringLiteral("n4"), QStringLiteral("SIGN:"), QStringLiteral("XXXX-")});
    // VQ reads no invoices and keeps the card and signature lines.
    expectDrawn(draw(vqLayout()), {text("size=-1 bold=1", "[XXXX-XXXX-XXXX-4444]"), text("size=10 bold=1", " SIGN:[XXXX-XXXX-XXXX-4444] ")}, {QStringLiteral("[n1]")});

    // An unsettled check prints its credit notes too.
    updateCheck({{QStringLiteral("BillTime"), QString()}});
    // With BillTime cleared, the head shows 人員 for the server, and the credit notes still print.
    expectDrawn(draw(uzLayout()), {text("size=-1 bold=1", "人員:S01   "), text("size=-1 bold=1", "[n1] 07")});
}

TEST_P(EditionChecks, UzCardTypesComeOnlyFromTheCheckItself) {
    // Pay type 2 is given the description 信用卡, which the head line shows in parentheses after the
    // check number.
    addCode(QStringLiteral("PayType"), QStringLiteral("2"), s("信用卡"));
    addCheck({{QStringLiteral("PayType"), QStringLiteral("2")}});
    addOrder();
    addLine();
    addInvoice(QStringLiteral("AB00000001"), QStringLiteral("VISA"));
    // Voided with DelMark "X", so AMEX must not be listed.
    addInvoice(QStringLiteral("AB00000002"), QStringLiteral("AMEX"), {{QStringLiteral("DelMark"), QStringLiteral("X")}});
    // Another check whose number has the same first ten characters.
    addInvoice(QStringLiteral("AB00000003"), QStringLiteral("JCB"), {{QStringLiteral("CheckNo"), QStringLiteral("231201-0019")}});
    // With InputCardType "Y", UZ appends the check's own card type (VISA) right after the pay
    // label; VQ prints only the label.
    InputCardType = QStringLiteral("Y");
    expectDrawn(draw(uzLayout()), {text("size=-1 bold=1", "單號:231201-0012 (信用卡)VISA")}, {QStringLiteral("JCB"), QStringLiteral("AMEX")});
    expectDrawn(draw(vqLayout()), {text("size=-1 bold=1", "單號:231201-0012 (信用卡)")}, {QStringLiteral("VISA")});
}

TEST_P(EditionChecks, MemberLinesAndEditionLinesLeftOut) {
    addCheck({{QStringLiteral("VIPNo"), QStringLiteral("M001")}});
    addOrder();
    addLine();
    // The member has 88 points, which both edition checks print under their own label.
    addMember(QStringLiteral("M001"), {{QStringLiteral("TPoint"), 88}});
    // A 200 top-up on this check, its remark holding the balance 500; the checks are expected to
    // show 500 as the current balance and 500 - 200 = 300 as the previous one.
    insert(QStringLiteral("VCardLog"), {{QStringLiteral("TxnType"), s("加值")}, {QStringLiteral("CardNo"), QStringLiteral("M001")},
                                        {QStringLiteral("TxnDate"), QDateTime(QDate(2023, 12, 1), QTime(14, 0))}, {QStringLiteral("TxnAmt"), 200},
                                        {QStringLiteral("TxnPoint"), 0}, {QStringLiteral("RefCheckNo"), kCheckNo},
                                        {QStringLiteral("Remark"), QStringLiteral("BAL:500")}});
    BatchKey = QStringLiteral("K");
    VIPPointRate = 1;
    struct Case {
        const char* layout;
        const char* points;
    };
    for (const Case& k : {Case{"VQ", "累積點數: 88"}, Case{"UZ", "已結點數: 88"}}) {
        SCOPED_TRACE(k.layout);
        const CheckLayoutPolicy& layout = QLatin1String(k.layout) == QLatin1String("VQ") ? vqLayout() : uzLayout();
        // Set on every pass, because the inner loop below leaves CustApp at another edition.
        CustApp = QStringLiteral("MEXO");
        expectDrawn(draw(layout), {text("size=-1 bold=0", k.points), text("size=11 bold=0", " 會員卡號: M001"), text("size=11 bold=0", " 本期餘額: 500"),
                                   text("size=11 bold=0", " 上期餘額: 300")},
                    {s("剩餘點數")});
        // Under these editions, the dated transaction line and the subtotal line are expected to
        // be gone, while the closing 謝謝光臨 line still prints.
        for (const char* edition : {"DUVK", "MORAV"}) {
            CustApp = QLatin1String(edition);
            expectDrawn(draw(layout), {text("size=10 bold=0", " 謝謝光臨")}, {QStringLiteral("< 2023/12/01"), s("小計:")});
        }
    }
    CustApp.clear();
    // With no edition set, the S1 check prints the previous balance before the current one, the
    // reverse of the edition checks.
    expectDrawn(draw(s1Layout()), {text("size=11 bold=0", " 上期餘額: 300"), text("size=11 bold=0", " 本期餘額: 500")});
}

// Instantiates the TEST_P suite; without it none of the parameterized tests above would run.
QDX_SCHEMA_DB_BACKENDS(EditionChecks);

} // namespace
