// The 80-mm guest check as the printing control's dump shows it: head line
// forms, bill lines, editions, item and totals formats, the rules and the
// tail lines, drawn from the check fixture.
#include "support/check_fixture.h"

#include "slips/orders/print_form.h"
#include "common/globals.h"
#include "data/connection.h"
#include "data/qdx6_settings.h"
#include "platform/print_font.h"
#include "slips/checks/check_80mm.h"
#include "slips/checks/check_content.h"
#include "support/golden.h"
#include "support/test_home.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

using namespace qdx;
using qdxtest::GuestCheckFixture;

namespace {

// Turns a UTF-8 literal into a QString, for the Chinese texts in the expectations.
QString s(const char* utf8) { return QString::fromUtf8(utf8); }

// The dump without places and extents: what is drawn, in order, with its
// font, alignment, format and text.
QStringList contentLines(const QString& dump) {
    // Strips the x, y, w, h, x2 and y2 attributes, each with its leading space, so expectations do
    // not depend on layout positions. The "document" header lines are dropped as well.
    static const QRegularExpression geometry(QStringLiteral(" (x|y|w|h|x2|y2)=-?\\d+"));
    QStringList out;
    for (QString l : dump.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (l.startsWith(QLatin1String("document"))) continue;
        out.append(l.remove(geometry));
    }
    return out;
}

// A forward scan: each wanted line must match a line after the one that matched the wanted line
// before it, so repeated wanted lines need separate drawn lines. For example, {A, B} against the
// lines {B, A} fails at B. An empty wanted list passes. On failure the first unmatched line is
// written to *missing.
bool containsInOrder(const QStringList& lines, const QStringList& wanted, QString* missing) {
    qsizetype at = 0;
    for (const QString& w : wanted) {
        while (at < lines.size() && lines.at(at) != w) ++at;
        if (at == lines.size()) {
            *missing = w;
            return false;
        }
        ++at;
    }
    return true;
}

// The do/while makes the macro act as one statement. On failure it prints the missing line and
// then every drawn line.
#define EXPECT_DRAWN(lines, ...)                                                                   \
    do {                                                                                           \
        QString missing_;                                                                          \
        EXPECT_TRUE(containsInOrder(lines, QStringList{__VA_ARGS__}, &missing_))                   \
            << "missing or out of order: " << missing_.toStdString() << "\n"                       \
            << lines.join(QLatin1Char('\n')).toStdString();                                        \
    } while (0)

// Builds the expected text line: 細明體, left-aligned, with the size and bold words passed in `font`.
QString text(const char* font, const char* body) {
    return QStringLiteral("p1 text font=\"細明體\" ") + QString::fromUtf8(font) + QStringLiteral(" align=L \"") + s(body) + QLatin1Char('"');
}
// Builds the expected row line: `cols` holds one alignment mark and width for each column, and
// `cells` holds the texts joined by '|'.
QString row(const char* style, const char* cols, const char* cells) {
    return QStringLiteral("p1 row font=\"細明體\" ") + QString::fromUtf8(style) + QStringLiteral(" cols=\"") + QString::fromUtf8(cols) +
           QStringLiteral("\" cells=\"") + s(cells) + QLatin1Char('"');
}

class Check80mm : public GuestCheckFixture {
protected:
    // Draws the fixture's check (or `checkNo`) into a held document.
    QString draw(const QString& rePrint = QString(), const QString& checkNo = kCheckNo) {
        // The form is created on first use and then kept, so anything it holds, such as LineWidth,
        // carries over between draws in the same test. EditionLayouts resets it for each edition.
        if (!form_) form_ = std::make_unique<OrderPrintForm>(QString());
        PrintView& pv = form_->view();
        pv.setPreview(true);
        pv.BeginDocument();
        // The check is read from the database, and the drawing is checked to succeed. The dump is
        // taken while the document is still open.
        const GuestCheck c = readGuestCheck(checkNo);
        EXPECT_TRUE(c.found);
        EXPECT_TRUE(drawCheck80mm(*form_, c, checkNo, rePrint, {}));
        return pv.dump();
    }
    QStringList drawn(const QString& rePrint = QString()) { return contentLines(draw(rePrint)); }
    std::unique_ptr<OrderPrintForm> form_;
};

// The whole dump, positions included, is compared with the stored "fixture" golden text.
TEST_P(Check80mm, FixtureCheckMatchesItsGoldenDump) {
    addStandardCheck();
    EXPECT_TRUE(qdxtest::matchesGoldenText(QStringLiteral("check_80mm"), QStringLiteral("fixture"), draw()));
}

// The reprint mark is added after the pay label. The total is 300 for the line plus 30 service,
// which gives 330.
TEST_P(Check80mm, HeadSettledWithReprintFlag) {
    addStandardCheck();
    const QStringList d = drawn(s("*重印*"));
    EXPECT_DRAWN(d, text("size=0 bold=1", "桌次:A12-3"), text("size=-1 bold=1", "單號:231201-0012 (現收)*重印*"),
                 text("size=-1 bold=1", "印單:12:34   "), text("size=-1 bold=1", "人員:U01   "),
                 text("size=-1 bold=0", "客數:2"), QStringLiteral("p1 line"),
                 row("size=-1 bold=0 border=0", "<2150|^650|>880", "      品名|數量|金額"), QStringLiteral("p1 line"),
                 row("size=0 bold=0 border=0", "<2120|^650|>910", "牛肉麵|2|300"), QStringLiteral("p1 line"),
                 row("size=14 bold=1 border=0", ">1800|>1700", "消費額:|300元"), row("size=14 bold=1 border=0", ">1800|>1700", "服務費:|30元"),
                 row("size=14 bold=1 border=2", ">1800|>1700", "結帳額:|330元"), text("size=10 bold=0", " 謝謝光臨"));
}

// Each case clears the checks and the order lines and adds a voided check with the remark 作廢. It
// then sets the time-mark mode, the edition and the no-sequence switch. After that it looks for
// its head lines and checks that the listed texts are absent.
TEST_P(Check80mm, HeadLineFormsBySetting) {
    struct Case {
        const char* name;
        const char* hideTimeMark;
        bool noSeqNo;
        bool settled;
        const char* edition;
        QStringList lines;
        QStringList absent;
    };
    const Case cases[] = {
        {"table by name", "N", true, true, "", {text("size=0 bold=1", "桌名:A12")}, {}},
        {"hidden time mark: table and sequence", "Y", false, true, "",
         {text("size=0 bold=1", "  A12 - 03"), text("size=-1 bold=1", "收款人員: U01   ")}, {s("單號:")}},
        {"cashier only", "C", false, true, "", {text("size=0 bold=1", "桌次:A12-3"), text("size=-1 bold=1", "收款人員: U01   ")}, {s("單號:")}},
        {"unsettled: bill number without label", "N", false, false, "",
         {text("size=-1 bold=1", "帳單號:231201-0012"), text("size=-1 bold=1", "印單:12:34   ")}, {s("(現收)")}},
        {"bill number rewritten", "P", false, true, "", {text("size=-1 bold=1", "單號:231201-C012 (現收)R")}, {}},
        {"edition ZEM settled", "N", false, true, "ZEM",
         {text("size=-1 bold=1", "印單:231201 12:34 (現收)R"), text("size=-1 bold=1", "收款:U01   ")}, {s("[作廢]"), s("單號:")}},
        {"edition ZEM unsettled names the server", "N", false, false, "ZEM",
         {text("size=-1 bold=1", "印單:231201 12:34"), text("size=-1 bold=1", "人員:S01   ")}, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        DBConn->execute(QStringLiteral("DELETE FROM OCHECK"));
        DBConn->execute(QStringLiteral("DELETE FROM ORDERI"));
        addCheck({{QStringLiteral("BillTime"), k.settled ? QStringLiteral("14:05") : QString()},
                  {QStringLiteral("DelMark"), QStringLiteral("X")}, {QStringLiteral("Remark"), s("作廢")}});
        addLine();
        HideTimeMark = QString::fromLatin1(k.hideTimeMark);
        CustApp = QString::fromUtf8(k.edition);
        setSwitch(QStringLiteral("KP"), QStringLiteral("chkNoSeqNo"), k.noSeqNo ? QStringLiteral("Y") : QString());
        const QStringList d = drawn(QStringLiteral("R"));
        for (const QString& l : k.lines) EXPECT_DRAWN(d, l);
        const QString all = d.join(QLatin1Char('\n'));
        for (const QString& a : k.absent) EXPECT_FALSE(all.contains(a)) << a.toStdString();
        // An empty edition string must also draw the [作廢] line; the ZEM cases instead expect it to
        // be absent.
        if (k.edition[0] == 0) EXPECT_DRAWN(d, QStringLiteral("p1 text font=\"細明體\" size=-1 bold=1 align=L \"[作廢]\""));
    }
    // With "P", the D after the dash becomes C; a number with no dash gets "-C" after its eighth
    // character. "N" leaves the number as it is.
    EXPECT_EQ(billNumberText(QStringLiteral("K01A01-D123"), QStringLiteral("P")), QStringLiteral("K01A01-C123"));
    EXPECT_EQ(billNumberText(QStringLiteral("K01A01D123"), QStringLiteral("P")), QStringLiteral("K01A01D1-C23"));
    EXPECT_EQ(billNumberText(QStringLiteral("K01A01D123"), QStringLiteral("N")), QStringLiteral("K01A01D123"));
}

TEST_P(Check80mm, TotalsOfServiceDiscountDeductionAndSalesTotal) {
    // Order 400: a 450 item and a -50 deduction; service 40; discount 20 with
    // the note 九折; sales total on. Consumption = 400 - (-50) = 450; sales
    // total = 400 - 20 - (-50) + 40 = 470; check amount 420.
    addCheck({{QStringLiteral("OrderAmt"), 400}, {QStringLiteral("Service"), 40}, {QStringLiteral("Discount"), 20},
              {QStringLiteral("Remark"), s("九折")}, {QStringLiteral("CheckAmt"), 420}});
    addOrder();
    addLine({{QStringLiteral("ItemName"), s("烤鴨")}, {QStringLiteral("Price"), 450}, {QStringLiteral("Qty"), 1}, {QStringLiteral("Amt"), 450}});
    // ItemType IA marks this line as a deduction. It is still listed as an item, and its -50 also
    // gets its own 抵扣額 row.
    addLine({{QStringLiteral("ItemName"), s("折價券")}, {QStringLiteral("Price"), -50}, {QStringLiteral("Qty"), 1}, {QStringLiteral("Amt"), -50},
             {QStringLiteral("ItemType"), QStringLiteral("IA")}});
    // This switch adds the 合計 row with the double border.
    setSwitch(QStringLiteral("KP"), QStringLiteral("chkPrintSalesTotal"));
    const char* fmt = ">1800|>1700";
    EXPECT_DRAWN(drawn(), row("size=0 bold=0 border=0", "<2120|^650|>910", "折價券|1|-50"),
                 row("size=14 bold=1 border=0", fmt, "消費額:|450元"), row("size=14 bold=1 border=0", fmt, "服務費:|40元"),
                 row("size=14 bold=1 border=0", fmt, "折扣(九折)|-20元"), row("size=14 bold=1 border=2", fmt, "  合計:|470元"),
                 row("size=14 bold=1 border=0", fmt, "抵扣額:|-50元"), row("size=14 bold=1 border=2", fmt, "結帳額:|420元"));
}

// PayType 3 is given the name 簽帳 for the TREVOL case, which adds name and phone blanks to a signed
// check. ROZU draws one wide total row, and DUVK adds a date-and-time line after the thanks.
TEST_P(Check80mm, EditionLayouts) {
    addCode(QStringLiteral("PayType"), QStringLiteral("3"), s("簽帳"));
    struct Case {
        const char* edition;
        QVariantMap check;
        QStringList lines;
    };
    const Case cases[] = {
        {"ROZU", {}, {row("size=22 bold=1 border=2", "<3500", "結帳額: 330元")}},
        {"3R57", {}, {QStringLiteral("p1 line x=90 x2=3890"), row("size=-1 bold=0 border=0", "<2150|^650|>880", "      品名|數量|金額"),
                      row("size=0 bold=0 border=0", "<2150|^650|>1050", "牛肉麵|2|300"), row("size=14 bold=1 border=2", ">1800|>2000", "結帳額:|330元")}},
        {"TREVOL", {{QStringLiteral("PayType"), QStringLiteral("3")}},
         {text("size=10 bold=1", "姓名: ______________________"), text("size=10 bold=1", "電話: ______________________"),
          text("size=10 bold=0", " 謝謝光臨")}},
        {"DUVK", {}, {text("size=10 bold=0", " 謝謝光臨"), text("size=10 bold=0", "  < 2023/12/01 12:34 >")}},
    };
    // The order and its line are added once; only the check is deleted and added again for each
    // edition.
    addOrder();
    addLine();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.edition);
        DBConn->execute(QStringLiteral("DELETE FROM OCHECK"));
        addCheck(k.check);
        CustApp = QString::fromUtf8(k.edition);
        // The form is made anew each time, so a width left by an earlier edition cannot leak into
        // the next one.
        form_.reset();
        QString dump = draw();
        // Lines keep their start and end for the rule check.
        QStringList d = contentLines(dump);
        // The rule lengths are checked in the raw dump, because contentLines strips x and x2.
        // Every rule runs from 90 to 3890, which is 3800 long. The width stays on the form, so
        // drawing again with no edition keeps the wide rules.
        if (CustApp == QLatin1String("3R57")) {
            static const QRegularExpression rule(QStringLiteral("p1 line x=(\\d+) y=\\d+ x2=(\\d+) y2=\\d+"));
            int rules = 0;
            for (auto it = rule.globalMatch(dump); it.hasNext();) {
                const auto m = it.next();
                EXPECT_EQ(m.captured(1), QStringLiteral("90"));
                EXPECT_EQ(m.captured(2), QStringLiteral("3890")) << "every rule of the wide edition is 3800 long";
                ++rules;
            }
            EXPECT_EQ(rules, 3);
            EXPECT_EQ(form_->LineWidth, 3800) << "the width stays for the form's life";
            CustApp.clear();
            QString again = draw();
            EXPECT_TRUE(again.contains(QStringLiteral("x2=3890"))) << "a later standard check keeps the wide rules";
            continue;
        }
        for (const QString& l : k.lines) EXPECT_DRAWN(d, l);
    }
}

// The card number is masked down to its last four digits. The member number joins the guest-count
// line. The count is 3: 2 from the default line plus the free gift. The KEW edition adds the
// member's name and expiry date, and the gift voucher with its number from the TK_I row tied to
// this check.
TEST_P(Check80mm, TailLinesAndItemCount) {
    addCheck({{QStringLiteral("VIPNo"), QStringLiteral("M001")}, {QStringLiteral("CustNo"), QStringLiteral("4311222233334444")},
              {QStringLiteral("PayType"), QStringLiteral("9")}, {QStringLiteral("CashAmt"), 30}});
    addOrder();
    addLine();
    addLine({{QStringLiteral("ItemName"), s("贈百元券")}, {QStringLiteral("Price"), 0}, {QStringLiteral("Qty"), 1}, {QStringLiteral("Amt"), 0}});
    insert(QStringLiteral("TK_I"), {{QStringLiteral("TKNo"), QStringLiteral("T0001")}, {QStringLiteral("TKDateS"), QDate(2023, 12, 1)},
                                    {QStringLiteral("TKRemark"), kCheckNo}});
    addMember(QStringLiteral("M001"), {{QStringLiteral("GoodThru"), QDate(2024, 6, 30)}, {QStringLiteral("TPoint"), 88}});
    CustApp = QStringLiteral("KEW");
    CustCheckType = QStringLiteral("R");
    BatchKey = QStringLiteral("K");
    setSwitch(QStringLiteral("WS"), QStringLiteral("chkCountItem"));
    EXPECT_DRAWN(drawn(), text("size=-1 bold=1", "[XXXX-XXXX-XXXX-4444]"), text("size=-1 bold=0", "客數:2 (會員編號:M001)"),
                 text("size=0 bold=0", "<共計:3份>"), text("size=11 bold=1", "(現金:30 )"),
                 text("size=10 bold=1", " SIGN:[XXXX-XXXX-XXXX-4444] "), text("size=10 bold=0", " 謝謝光臨"),
                 text("size=11 bold=0", "VIP: M001/A12-3"), text("size=11 bold=0", " 會員名稱: 王小明"), text("size=11 bold=0", " 有效期限: 2024/06/30"),
                 text("size=11 bold=0", " 贈百元券: 1張"), text("size=11 bold=0", " 券號: /T0001"));
}

// Text items with a size of 0 or less must still get a positive width and height. Sizes 0 and -1
// map to the same positive point size.
TEST_P(Check80mm, UnsetFontSizesDrawAtTheDefaultSize) {
    addStandardCheck();
    draw();
    int seen = 0;
    for (const PrintItem& it : form_->view().document().pages.at(0).items) {
        if (it.kind != PrintItemKind::Text || it.style.fontSize > 0 || it.text.isEmpty()) continue;
        ++seen;
        EXPECT_GT(it.w, 0) << it.text.toStdString();
        EXPECT_GT(it.h, 0) << it.text.toStdString();
    }
    EXPECT_GE(seen, 3);
    EXPECT_EQ(effectivePointSize(0), effectivePointSize(-1));
    EXPECT_GT(effectivePointSize(0), 0);
}

// Each character outside Big5 becomes a single '?', the emoji as well as é.
TEST_P(Check80mm, CharactersOutsideBig5BecomeQuestionMarks) {
    addCheck();
    addOrder();
    addLine({{QStringLiteral("ItemName"), s("牛肉麵🍜café")}});
    EXPECT_DRAWN(drawn(), row("size=0 bold=0 border=0", "<2120|^650|>910", "牛肉麵?caf?|2|300"));
}

// A line at quantity 0 is left out. The column heading, the 330 total from the check row and the
// thanks line are still drawn.
TEST_P(Check80mm, CheckWithAllLinesAtQuantityZeroStillPrintsItsFrame) {
    addCheck();
    addLine({{QStringLiteral("Qty"), 0}, {QStringLiteral("Amt"), 0}});
    const QStringList d = drawn();
    const QString all = d.join(QLatin1Char('\n'));
    EXPECT_FALSE(all.contains(s("牛肉麵")));
    EXPECT_DRAWN(d, row("size=-1 bold=0 border=0", "<2150|^650|>880", "      品名|數量|金額"),
                 row("size=14 bold=1 border=2", ">1800|>1700", "結帳額:|330元"), text("size=10 bold=0", " 謝謝光臨"));
}

// Check_HeadS1 draws from the form's Head fields, not from the database: the table, the bill
// number with its pay label, the cashier, and the guest count with the member number.
TEST_P(Check80mm, HeadRoutineDrawsFromTheHeadValues) {
    OrderPrintForm form{QString()};
    form.HeadOrderPID = QStringLiteral("B7-2");
    form.HeadCheckNo = QStringLiteral("231201-0020");
    form.HeadBillTime = QStringLiteral("15:00");
    form.HeadPayLabel = s("(現收)");
    form.HeadUserID = QStringLiteral("U02");
    form.HeadCustTotal = QStringLiteral("4");
    form.HeadVIPNo = QStringLiteral("M9");
    form.view().setPreview(true);
    form.view().BeginDocument();
    Check_HeadS1(form);
    // This document is ended before the dump, while draw() dumps an open one.
    form.view().EndDocument();
    EXPECT_DRAWN(contentLines(form.view().dump()), text("size=17 bold=1", "桌次:B7-2"), text("size=12 bold=1", "帳單號:231201-0020 (現收)"),
                 text("size=12 bold=1", "印單時間:12:34   收款:U02   "), text("size=12 bold=0", "客數:4 (會員編號:M9)"));
}

// Only SQLite is instantiated, and the parameter itself becomes the suffix of each test name.
INSTANTIATE_TEST_SUITE_P(SQLite, Check80mm, ::testing::Values(QStringLiteral("SQLite")),
                         [](const ::testing::TestParamInfo<QString>& info) { return info.param.toStdString(); });

} // namespace
