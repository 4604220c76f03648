// The drawn item labels and the order-round labels: what each layout draws
// (page, size, bold and text of every text item of the dump) over tables of
// cases under a fixed clock, the failure road with its step marker, and
// printlabel through a real CUPS queue on both databases.
#include "slips/kitchen/drawn_labels.h"

#include "common/globals.h"
#include "data/connection.h"
#include "data/qdx6_settings.h"
#include "platform/print_view.h"
#include "slips/kitchen/label_form.h"
#include "slips/kitchen/label_port.h"
#include "slips/kitchen/order_round_labels.h"
#include "support/kitchen_fixture.h"

#include <QRegularExpression>

#include <functional>

using namespace qdx;
using namespace qdxtest;

namespace {

// Every text item of a dump as "pPAGE SIZE[b] text", positions when asked.
QStringList items(const QString& dump, bool positions = false) {
    QStringList out;
    // Only text lines of the dump match. Page, x, y, size, bold and the quoted text are captured,
    // and every other dump line is skipped. For example, a text at x=10 y=20 of size 12, bold 1,
    // reading "珍奶" on page 1 becomes "p1 12b 珍奶", or "p1 12b@10,20 珍奶" with positions.
    static const QRegularExpression re(
        QStringLiteral("^p(\\d+) text x=(\\d+) y=(\\d+) .* size=([\\d.]+) bold=(\\d) align=\\w+ \"(.*)\"$"));
    for (const QString& line : dump.split(QLatin1Char('\n'))) {
        const auto m = re.match(line);
        if (!m.hasMatch()) continue;
        // The "b" is appended only when the bold field is exactly 1. Bold 0 leaves the size alone.
        QString s = QLatin1Char('p') + m.captured(1) + QLatin1Char(' ') + m.captured(4) + (m.captured(5) == QLatin1String("1") ? QStringLiteral("b") : QString());
        if (positions) s += QLatin1Char('@') + m.captured(2) + QLatin1Char(',') + m.captured(3);
        out << s + QLatin1Char(' ') + m.captured(6);
    }
    return out;
}

// One row of a table of cases. setUp, when set, runs on a freshly reset form just before the
// layout is drawn. expected is the items of the dump in drawing order, joined by " | ".
struct LayoutCase {
    const char* what;
    const char* layout;
    DrawnLabelArgs args;
    std::function<void(LabelForm&)> setUp;
    const char* expected;   // items joined by " | "
    bool positions = false;
};

// Builds label arguments with the price fixed at "50". By default it uses check number "12", table
// "A1", a total of 3 and a print count of 0. count is a QVariant so that a case can also pass a
// non-number, as the failing-layout test does with "x".
DrawnLabelArgs nine(QVariant count, const char* name, const char* note = "", const char* cap = "", const char* checkNo = "12",
                    double printCount = 0, const char* table = "A1", double total = 3) {
    DrawnLabelArgs a;
    a.count = count;
    a.itemName = QString::fromUtf8(name);
    a.price = QStringLiteral("50");
    a.priceCap = QString::fromUtf8(cap);
    a.itemNote = QString::fromUtf8(note);
    a.checkNo = QString::fromUtf8(checkNo);
    a.totalCount = total;
    a.printCount = printCount;
    a.tblName = QString::fromUtf8(table);
    return a;
}
// Takes the arguments by value, so the caller's copy keeps its own extra. WINP50A prints this text
// after "產地:".
DrawnLabelArgs withExtra(DrawnLabelArgs a, const char* extra) {
    a.extra = QString::fromUtf8(extra);
    return a;
}

class DrawnLabels : public KitchenDbTest {
protected:
    void SetUp() override {
        KitchenDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // Returns early on a skip or fatal failure, so the globals and form are not touched
        // without a database.
        reset();
    }
    // Restores every global and form field the layouts read. runCases calls it before each case,
    // so a case that sets ProdAPP, CustApp, DateSep or a form flag leaves nothing behind for the
    // next one.
    void reset() {
        ShopName = QStringLiteral("好味");
        CurStoreID = QStringLiteral("S01");
        ProdAPP.clear();
        CustApp.clear();
        DateSep = QStringLiteral("/");
        LabelForm& f = labelForm();
        f.PrintLabelFontSize = 12;
        f.KPLabelFontSize = 11;
        f.KPLabelFontSKT.clear();
        f.KPLabelNoPrice.clear();
        f.PrintLabelMenuRemark.clear();
        f.KPPrintMenuRemark.clear();
    }

    // Draws the layout on a preview document of its own; the dump's items.
    QString draw(const char* layout, const DrawnLabelArgs& args, bool positions = false, bool* ok = nullptr) {
        // Each draw opens a preview document of its own, draws into it and ends it, and only then
        // reads the dump. The dump exists only after EndDocument, so reading lastDump earlier
        // would return the previous draw's items.
        PrintView& pv = labelForm().view();
        beginLabelDocument(pv, QString(), QStringLiteral("test"), true);
        const bool drawn = drawLabels(QString::fromLatin1(layout), labelForm(), args);
        pv.EndDocument();
        // The success of drawLabels is reported apart from the dump, so a case can check both the
        // items and the result.
        if (ok) *ok = drawn;
        return items(lastDump(), positions).join(QStringLiteral(" | "));
    }

    void runCases(const QList<LayoutCase>& cases) {
        for (const LayoutCase& c : cases) {
            reset();
            // An empty std::function is skipped. Most cases draw with the defaults that reset
            // restored.
            if (c.setUp) c.setUp(labelForm());
            bool ok = false;
            EXPECT_EQ(draw(c.layout, c.args, c.positions, &ok), QString::fromUtf8(c.expected)) << c.what;
            EXPECT_TRUE(ok) << c.what;
        }
    }
};

// Shared setUp for the cases that hide the price on the label.
const auto noPrice = [](LabelForm& f) { f.KPLabelNoPrice = QStringLiteral("Y"); };

TEST_P(DrawnLabels, Winp35HeadsNotesSizesPricesAndFooters) {
    const QList<LayoutCase> cases = {
        {"plain", "WINP35", nine(1, "珍奶"), {}, "p1 8 12:34-12 數.1/3 | p1 12 珍奶 $50 | p1 11 [A1-012]"},
        {"take-away note", "WINP35", nine(1, "珍奶", "外帶/加珍珠"), {}, "p1 8 12:34-12 數.1/3 | p1 12 珍奶 [加珍珠] $50 | p1 11 [A1-012]"},
        {"take-away alone", "WINP35", nine(1, "珍奶", "外帶"), {}, "p1 8 12:34-12 數.1/3 | p1 12 珍奶 $50 | p1 11 [A1-012]"},
        {"caption", "WINP35", nine(1, "珍奶", "", "大"), {}, "p1 8 12:34-12 數.1/3 | p1 12 珍奶-大 $50 | p1 11 [A1-012]"},
        {"no check number", "WINP35", nine(1, "珍奶", "", "", ""), {}, "p1 8 12:34- | p1 12 珍奶 $50 | p1 11 [A1]"},
        {"check number 7", "WINP35", nine(1, "珍奶", "", "", "7"), {}, "p1 8 12:34-7 數.1/3 | p1 12 珍奶 $50 | p1 11 [A1-007]"},
        {"22 characters keep the size", "WINP35", nine(1, "一二三四五六七八九十一二三四五六七八九十一二"), {},
         "p1 8 12:34-12 數.1/3 | p1 12 一二三四五六七八九十一二三四五六七八九十一二 $50 | p1 11 [A1-012]"},
        {"23 characters one point less", "WINP35", nine(1, "一二三四五六七八九十一二三四五六七八九十一二三"), {},
         "p1 8 12:34-12 數.1/3 | p1 11 一二三四五六七八九十一二三四五六七八九十一二三 $50 | p1 11 [A1-012]"},
        {"no price", "WINP35", nine(1, "珍奶"), noPrice, "p1 8 12:34-12 數.1/3 | p1 12 珍奶 | p1 11 [A1-012]"},
        {"ProdAPP with -", "WINP35", nine(1, "珍奶"), [](LabelForm&) { ProdAPP = QStringLiteral("Y"); DateSep = QStringLiteral("-"); },
         "p1 8 12:34-12 數.1/3 | p1 12 珍奶 | p1 11 [A1-012]"},
        {"ProdAPP with /", "WINP35", nine(1, "珍奶"), [](LabelForm&) { ProdAPP = QStringLiteral("Y"); },
         "p1 8 12:34-12 數.1/3 | p1 12 珍奶 $50 | p1 11 [A1-012]"},
        {"QUNO head", "WINP35", nine(1, "珍奶", "", "", "12", 0, "外帶1"), [](LabelForm&) { CustApp = QStringLiteral("QUNO"); },
         "p1 8 12:34-12 數.1/3外帶 | p1 12 珍奶 $50 | p1 11 [外帶1-012]"},
        {"bold only for Y", "WINP35", nine(1, "珍奶"), [](LabelForm& f) { f.KPLabelFontSKT = QStringLiteral("1"); },
         "p1 8 12:34-12 數.1/3 | p1 12 珍奶 $50 | p1 11 [A1-012]"},
        {"bold Y", "WINP35", nine(1, "珍奶"), [](LabelForm& f) { f.KPLabelFontSKT = QStringLiteral("Y"); },
         "p1 8b 12:34-12 數.1/3 | p1 12b 珍奶 $50 | p1 11b [A1-012]"},
        {"counts 2.5 and a later first label", "WINP35", nine(2.5, "珍奶", "", "", "12", 4, "A1", 6), {},
         "p2 8 12:34-12 數.5/6 | p2 12 珍奶 $50 | p2 11 [A1-012] | p3 8 12:34-12 數.6/6 | p3 12 珍奶 $50 | p3 11 [A1-012]"},
        {"nothing for 0", "WINP35", nine(0, "珍奶"), {}, ""},
    };
    // Each case is reset and drawn on its own document, so a page number in expected counts from
    // the start of that case.
    runCases(cases);
    // 3.5 rounds to 4 (half to even), 2.5 to 2, -1 draws nothing.
    for (const auto& [count, labels] : QList<QPair<double, int>>{{3.5, 4}, {2.5, 2}, {-1, 0}}) {
        // A fresh document per count means the filter counts only this draw's labels, one name
        // item each.
        draw("WINP35", nine(count, "珍奶"));
        EXPECT_EQ(items(lastDump()).filter(QStringLiteral("珍奶")).size(), labels) << count;
    }
}

TEST_P(DrawnLabels, Winp35FooterTextIsReadAgainAndCutToTwentyBytes) {
    // The footer is set as a parameter between draws without a reset, so each draw reads it anew.
    // On WINP35, twelve Big5 characters (24 bytes) are cut to twenty bytes, keeping ten
    // characters.
    setParam(QStringLiteral("SlipRemark1"), QStringLiteral("歡迎光臨好味小館本店招牌"));
    EXPECT_EQ(draw("WINP35", nine(1, "珍奶")), QStringLiteral("p1 8 12:34-12 數.1/3 | p1 12 珍奶 $50 | p1 8 歡迎光臨好味小館本店"));
    setParam(QStringLiteral("SlipRemark1"), QStringLiteral("謝謝"));
    // On FU40 the short footer is not cut but followed by blanks, and the name is drawn at size 10
    // rather than 12.
    EXPECT_EQ(draw("FU40", nine(1, "珍奶")), QStringLiteral("p1 8 12:34-12 數.1/3 | p1 10 珍奶 $50 | p1 8 謝謝                  "));
}

TEST_P(DrawnLabels, SetItemLabelQuantityOrPriceByLineLength) {
    // In WINP35_NSP a short name gets a "份數:" quantity line. A 23-character name gets the price
    // instead, even with noPrice set. With ProdAPP and the "-" date separator it gets neither.
    const QList<LayoutCase> cases = {
        {"quantity line", "WINP35_NSP", nine(3, "湯", "外帶/少鹽"), {}, "p1 8 [12:34] 12  數.1/3 | p1 11 湯 [外帶/少鹽] | p1 11       份數:3 | p1 8 [A1]"},
        {"later label starts a page", "WINP35_NSP", nine(3, "湯", "", "", "", 1), {}, "p2 8 [12:34]  | p2 11 湯 | p2 11       份數:3 | p2 8 [A1]"},
        {"long line gets the price, even without price", "WINP35_NSP", nine(1, "一二三四五六七八九十一二三四五六七八九十一二三"), noPrice,
         "p1 8 [12:34] 12  數.1/3 | p1 10 一二三四五六七八九十一二三四五六七八九十一二三 $50 | p1 8 [A1]"},
        {"ProdAPP: neither", "WINP35_NSP", nine(1, "湯"), [](LabelForm&) { ProdAPP = QStringLiteral("Y"); DateSep = QStringLiteral("-"); },
         "p1 8 [12:34] 12  數.1/3 | p1 11 湯 | p1 8 [A1]"},
    };
    runCases(cases);
}

TEST_P(DrawnLabels, VariantsCutsTablesCountersAndFixedPlaces) {
    // WINP35A cuts a nine-character name to its first eight. DORIR40 draws the counter at 12
    // points for "1/100" but at 14 points for "1/99".
    const QList<LayoutCase> cases = {
        {"WINP35A cut to 8", "WINP35A", nine(1, "一二三四五六七八九", "外帶/冰"), {},
         "p1 10 好味 | p1 14b 12-1/3 | p1 11 一二三四五六七八 | p1 12 $50 | p1 9 A1 | p1 7 12/14 12:34"},
        {"DORIR40 total 100", "DORIR40", nine(1, "珍奶", "", "", "", 0, "A1", 100), {},
         "p1 10  A1 | p1 12b 1/100 | p1 11 珍奶 | p1 12 $50 | p1 7 12/14 12:34"},
        {"DORIR40 total 99", "DORIR40", nine(1, "珍奶", "", "", "", 0, "A1", 99), {},
         "p1 10  A1 | p1 14b 1/99 | p1 11 珍奶 | p1 12 $50 | p1 7 12/14 12:34"},
        {"WINP50A origin", "WINP50A", withExtra(nine(1, "珍奶"), "台灣"), {},
         "p1 10 好味 | p1 14b 12-1/3 | p1 10 [A1] | p1 11 珍奶 | p1 12 $50 | p1 9 產地:台灣 | p1 9 12/14 12:34"},
        {"WINP40", "WINP40", nine(1, "一二三四五六七八九", "加糖"), {}, "p1 7 A1 12/14 12:34-12 數1/3 | p1 12 一二三四五六七八 | p1 11 [A1]"},
        {"WINP25D", "WINP25D", nine(1, "珍奶", "/外帶"), {}, "p1 9 單號:  | p1 8 0012 | p1 9 S01 | p1 10 珍奶 | p1 7 外帶 | p1 9 $50元"},
        {"WINP25D no note", "WINP25D", nine(1, "珍奶"), {}, "p1 9 單號:  | p1 8 0012 | p1 9 S01 | p1 10 珍奶 | p1 9 $50元"},
        {"FU40", "FU40", nine(1, "一二三四五六七八九十一二三四五六七八九十一二三"), {},
         "p1 8 12:34-12 數.1/3 | p1 10 一二三四五六七八九十一二三四五六七八九十一二三 $50 | p1 11 [A1-012]"},
    };
    runCases(cases);
}

TEST_P(DrawnLabels, Winp40NoteTableWithAndWithoutPrice) {
    // WINP40 writes the note and the price in one table row, joined by "|" in the dump.
    // KPLabelNoPrice then removes the price from it entirely.
    draw("WINP40", nine(1, "珍奶", "外帶/冰"));
    EXPECT_TRUE(lastDump().contains(QStringLiteral("外帶/冰|$50"))) << lastDump().toStdString();
    labelForm().KPLabelNoPrice = QStringLiteral("Y");
    draw("WINP40", nine(1, "珍奶", "外帶/冰"));
    EXPECT_FALSE(lastDump().contains(QStringLiteral("$50"))) << lastDump().toStdString();
}

TEST_P(DrawnLabels, ShortLabelsUseTheOpenPageFirst) {
    DrawnLabelArgs a = nine(2, "A001");
    a.price = QStringLiteral("30");
    a.printCount = 5;
    // A print count of 5 still puts the first label on page 1, unlike WINP35, where a print count
    // of 4 started on page 2.
    EXPECT_EQ(draw("WIN_30S", a), QStringLiteral("p1 11  A001 | p1 11 NT 30元 | p2 11  A001 | p2 11 NT 30元"));
}

TEST_P(DrawnLabels, Qlnp40CounterAndNameSizesPricePlaceAndMenuRemark) {
    // Gives 珍奶 a menu remark. 紅茶 is never added, so its remark stays empty.
    addMenuItem(1, QStringLiteral("珍奶"), QStringLiteral("大杯700cc"));
    const QString price = QStringLiteral("p1 10@1750,900 $50");
    // Positions are asked for because QLNP40 places items at fixed points. With check number 123
    // the counter "123-1/12" is 11 points at x=1050. Without one, "1/12" is 13 points at x=1150.
    QString d = draw("QLNP40", nine(1, "一二三四五六七八九", "", "", "123", 0, "A1", 12), true);
    EXPECT_TRUE(d.contains(QStringLiteral("p1 11b@1050,30 123-1/12"))) << d.toStdString();
    EXPECT_TRUE(d.contains(QStringLiteral("p1 10@0,350 一二三四五六七八九"))) << d.toStdString();
    EXPECT_TRUE(d.contains(price)) << d.toStdString();
    // An eleven-character name drops to 9 points, against 10 for nine characters and 12 for "珍奶".
    d = draw("QLNP40", nine(1, "一二三四五六七八九十一", "", "", "", 0, "A1", 12), true);
    EXPECT_TRUE(d.contains(QStringLiteral("p1 13b@1150,30 1/12"))) << d.toStdString();
    EXPECT_TRUE(d.contains(QStringLiteral("p1 9@0,350 一二三四五六七八九十一"))) << d.toStdString();
    // Only with PrintLabelMenuRemark set does the menu remark appear, at 7 points at y=1150.
    labelForm().PrintLabelMenuRemark = QStringLiteral("Y");
    d = draw("QLNP40", nine(1, "珍奶"), true);
    EXPECT_TRUE(d.contains(QStringLiteral("p1 7@0,1150 大杯700cc"))) << d.toStdString();
    EXPECT_TRUE(d.contains(QStringLiteral("p1 12@0,350 珍奶"))) << d.toStdString();
    d = draw("QLNP40", nine(1, "紅茶"), true);
    EXPECT_FALSE(d.contains(QStringLiteral("@0,1150"))) << "an empty menu-remark line draws no text";
}

TEST_P(DrawnLabels, Rimb40SevenRemarkLinesAndTheAtRule) {
    DrawnLabelArgs a = nine(1, "便當", "", "", "");
    a.tblName = QStringLiteral("A1-1");
    // The slash-separated extra holds nine remark parts. The cells keep a7 and drop a8 and a9.
    a.extra = QStringLiteral("主菜@排骨/a2/a3/a4/a5/a6/a7/a8/a9");
    draw("RIMB40", a);
    QString cells = dumpCells(lastDump()).join(QLatin1Char(','));
    EXPECT_TRUE(cells.contains(QStringLiteral("a7"))) << cells.toStdString();
    EXPECT_FALSE(cells.contains(QStringLiteral("a8"))) << cells.toStdString();
    EXPECT_TRUE(items(lastDump()).contains(QStringLiteral("p1 12b [A1-1]")));
    // With KPPrintMenuRemark set, the first slash part of the extra leads the cells.
    labelForm().KPPrintMenuRemark = QStringLiteral("Y");
    a.extra = QStringLiteral("排骨飯/a2");
    draw("RIMB40", a);
    cells = dumpCells(lastDump()).join(QLatin1Char(','));
    EXPECT_TRUE(cells.startsWith(QStringLiteral("排骨飯"))) << cells.toStdString();
}

TEST_P(DrawnLabels, FailingLayoutKeepsDrawnLabelsAndNamesTheStep) {
    PrintView& pv = labelForm().view();
    // Several drawLabels calls share one document here. A failure must neither close it nor remove
    // labels already drawn.
    beginLabelDocument(pv, QString(), QStringLiteral("test"), true);
    EXPECT_TRUE(drawLabels(QStringLiteral("WINP35"), labelForm(), nine(1, "珍奶")));
    // A count of 40000 with a print count of 1 makes WINP35 fail. The count "x" makes RIMB40 fail.
    EXPECT_FALSE(drawLabels(QStringLiteral("WINP35"), labelForm(), nine(40000, "珍奶", "", "", "12", 1)));
    EXPECT_FALSE(drawLabels(QStringLiteral("RIMB40"), labelForm(), nine(QStringLiteral("x"), "珍奶")));
    EXPECT_TRUE(pv.isDocumentOpen());
    pv.EndDocument();
    // Three items are the head, the name and the footer of the single WINP35 label that succeeded.
    EXPECT_EQ(items(lastDump()).size(), 3);
    // errText carries each layout's step marker, so the failing step of both layouts can be told
    // apart.
    EXPECT_TRUE(errText().contains(QStringLiteral("frmL90_WINP35.01"))) << errText().toStdString();
    EXPECT_TRUE(errText().contains(QStringLiteral("frmL90_RIMB40:.30"))) << errText().toStdString();
}

TEST_P(DrawnLabels, KdsItemOutOwnsItsDocument) {
    // The second line is 紅茶 with quantity 3, price 30 and remark 去冰. Its label shows "x3" and the
    // remark in brackets; 珍奶, with quantity 1, shows neither.
    const QList<qint64> r = addRound(QStringLiteral("A1-1"), QString::fromLatin1(kTime), {{"珍奶", 1}, {"紅茶", 3, "", 30, -1, "去冰"}});
    for (const auto& [rno, expected] : QList<QPair<qint64, QString>>{
             {r[0], QStringLiteral("p1 10 2026/12/14 12:34 | p1 12 [A1]  | p1 11 珍奶")},
             {r[1], QStringLiteral("p1 10 2026/12/14 12:34 | p1 12 [A1]  | p1 11 紅茶 x3 | p1 10 [去冰]")}}) {
        RecordSet rs = requireConnection().queryStatic(QStringLiteral("SELECT * FROM ORDERI WHERE RNo = ?"), {rno});
        // An empty device name and preview mode send the output to the dump. KDSItemOut_P35 opens
        // and ends the document itself, so none is open afterwards.
        labelForm().view().setDeviceName(QString());
        labelForm().view().setPreview(true);
        EXPECT_TRUE(KDSItemOut_P35(labelForm(), rs));
        EXPECT_FALSE(labelForm().view().isDocumentOpen());
        EXPECT_EQ(items(lastDump()).join(QStringLiteral(" | ")), expected);
    }
}

QDX_SCHEMA_DB_BACKENDS(DrawnLabels);

class OrderRoundLabels : public DrawnLabels {
protected:
    // Needs a real CUPS queue and skips without one. The queue is written as txtLabelPrinter, the
    // registry value printlabel reads for its printer.
    void SetUp() override {
        DrawnLabels::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (printerName().isEmpty()) GTEST_SKIP() << "no CUPS queue";
        setRegistry(QStringLiteral("txtLabelPrinter"), printerName());
    }
    bool print(const char* type = "WINP35") {
        return printlabel(QStringLiteral("A1"), QStringLiteral("7"), QString::fromLatin1(kTime), QString::fromLatin1(type));
    }
    // Order A1-7 in area 5. Table number 0 is a take-away, whose every line is labelled.
    static KOrder order(int tblNo, const char* checkNo = "") {
        KOrder o;
        o.orderPID = QStringLiteral("A1-7");
        o.areaNo = 5;
        o.tblNo = tblNo;
        o.checkNo = QString::fromUtf8(checkNo);
        return o;
    }
    void round(std::initializer_list<KLine> lines) { addRound(QStringLiteral("A1-7"), QString::fromLatin1(kTime), lines); }
};

TEST_P(OrderRoundLabels, EmptyPrinterFailsBeforeTheDatabase) {
    // The empty printer makes printlabel fail and log before it reads the order. No order was
    // added, yet the order-read message never appears.
    setRegistry(QStringLiteral("txtLabelPrinter"), QString());
    EXPECT_FALSE(print());
    EXPECT_TRUE(logText().contains(QStringLiteral("標籤印表機設錯, 無法列印:"))) << logText().toStdString();
    EXPECT_FALSE(print()) << "no order either";
    EXPECT_FALSE(logText().contains(QStringLiteral("無法讀取點單主檔")));
}

TEST_P(OrderRoundLabels, UnitsCountsAddOnsSetPartsAndSeparators) {
    // Check number "0000000012" shows as 012 on the labels.
    addOrder(order(0, "0000000012"));
    round({{"珍奶", 3, "", 50, -1, "少冰"},
           {"珍珠", 1, "A1"},
           {"椰果", 2, "TN", 10, -1, "多"},
           {"------", 1},
           {"^紅茶", 1, "", 30},
           {"套餐湯", 2, "PT", 0},
           {"炒麵", 1, "", 80, -1, nullptr, nullptr, "K1", nullptr, nullptr, 1, "K01"}});
    ASSERT_TRUE(print());
    // Total: 3 + 2 (TN) + 1 (separator) + 1 (^紅茶) + 1 (炒麵) + one PT line = 9.
    EXPECT_EQ(dumpTexts(lastDump()),
              (QStringList{QStringLiteral("12:34-012 數.1/9"), QStringLiteral("珍奶 [少冰/珍珠 椰果-多*2 ] $50"), QStringLiteral("[A1-012]"),
                           QStringLiteral("12:34-012 數.2/9"), QStringLiteral("珍奶 [少冰/珍珠 椰果-多*2 ] $50"), QStringLiteral("[A1-012]"),
                           QStringLiteral("12:34-012 數.3/9"), QStringLiteral("珍奶 [少冰/珍珠 椰果-多*2 ] $50"), QStringLiteral("[A1-012]"),
                           QStringLiteral("12:34-012 數.4/9"), QStringLiteral("^紅茶 $30"), QStringLiteral("[A1-012]"),
                           QStringLiteral("[12:34] 012  數.5/9"), QStringLiteral("套餐湯"), QStringLiteral("      份數:2"), QStringLiteral("[A1]"),
                           QStringLiteral("12:34-012 數.6/9"), QStringLiteral("炒麵 $80"), QStringLiteral("[A1-012]")}));
    // With chkLP_K the K department goes, from the labels and the total; WINP40 labels the set part by its quantity.
    setRegistry(QStringLiteral("chkLP_K"), QStringLiteral("Y"), QStringLiteral("LP"));
    // With chkLP_K the K1 line 炒麵 is dropped, so the total falls from 9 to 8. WINP40 draws the PT
    // line 套餐湯 once per unit, two labels instead of one quantity line.
    ASSERT_TRUE(print("WINP40"));
    const QStringList texts = dumpTexts(lastDump());
    EXPECT_EQ(texts.filter(QStringLiteral("炒麵")).size(), 0);
    EXPECT_EQ(texts.filter(QStringLiteral("套餐湯")).size(), 2);
    EXPECT_TRUE(texts.contains(QStringLiteral("A1 12/14 12:34-012 數6/8"))) << texts.join(QLatin1Char('|')).toStdString();
}

TEST_P(OrderRoundLabels, DineInLabelsTakeAwayLinesAndShortCheckNumberUsesTheSequence) {
    // A dine-in table: only 紅茶, whose line is marked 外帶, gets a label, so the total is 1. The 007
    // comes from the sequence 7 that print passes, not from check number 123.
    addOrder(order(12, "123"));
    round({{"珍奶", 1, "", 50}, {"紅茶", 1, "", 30, -1, nullptr, nullptr, "K1", nullptr, nullptr, 1, "HOT", nullptr, 1, "外帶"}});
    ASSERT_TRUE(print());
    EXPECT_EQ(dumpTexts(lastDump()), (QStringList{QStringLiteral("12:34-007 數.1/1"), QStringLiteral("紅茶 $30"), QStringLiteral("[A1-007]")}));
    const QString before = lastDump();
    // The layout NONE still succeeds and ends a document: a new dump with no text items, different
    // from the previous one.
    EXPECT_TRUE(print("NONE"));
    EXPECT_TRUE(dumpTexts(lastDump()).isEmpty());
    EXPECT_NE(lastDump(), before);
}

TEST_P(OrderRoundLabels, NoLinesIsTrueWithoutADocumentAndMissingOrderIsFalse) {
    // No order exists yet, so printlabel fails and names the order in the log.
    EXPECT_FALSE(print());
    EXPECT_TRUE(logText().contains(QStringLiteral("無法讀取點單主檔:A1-7")));
    addOrder(order(0));
    const qsizetype before = dumps().size();
    // With an order but no lines the call succeeds, and the dump count shows no document was
    // drawn.
    EXPECT_TRUE(print());
    EXPECT_EQ(dumps().size(), before);
}

QDX_SCHEMA_DB_BACKENDS(OrderRoundLabels);

} // namespace
