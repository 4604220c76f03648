// The pass-station layouts beside the base list: the 2018 layout of edition
// MORAV, the English list and the list of edition VQ, with the base and
// second lists as golden dumps of one order, the hand-overs, the number
// series, failures told apart from "nothing to list", and qdxcall end to
// end; on both databases.
#include "slips/kitchen/pass_list.h"

#include "common/globals.h"
#include "core/log.h"
#include "data/connection.h"
#include "data/qdx6_settings.h"
#include "platform/print_view.h"
#include "slips/kitchen/kitchen_common.h"
#include "slips/kitchen/kitchen_form.h"
#include "support/dump_overlap.h"
#include "support/golden.h"
#include "support/kitchen_fixture.h"
#include "support/test_home.h"

#include <QDir>

using namespace qdx;
using namespace qdxtest;

namespace {

using ListFn = bool (*)(const PassListArgs&);

// The five layouts with the names of their golden dumps.
const struct {
    const char* golden;
    ListFn fn;
} kFiveLayouts[] = {
    {"base", Print_KList},      {"layout_2018", Print_KList_2018}, {"english", Print_KListENG},
    {"second_k", Print_KList2}, {"edition_vq", Print_KList_VQ},
};

class PassListLayouts : public KitchenQueueTest {
protected:
    PassListArgs args(const QString& pid = QStringLiteral("A1-1")) const {
        PassListArgs a;
        a.orderPID = pid;
        a.orderTime = QString::fromLatin1(kTime);
        a.printer = printer_;
        a.listKPType = QStringLiteral("K");
        a.preview = true;
        return a;
    }
    // Prints with `fn`; the new dump with the queue's name as "<queue>", or
    // empty when none was written.
    QString print(ListFn fn, const PassListArgs& a, bool expect = true) {
        const int before = int(dumps().size());
        EXPECT_EQ(fn(a), expect);
        if (int(dumps().size()) == before) return QString();
        return lastDump().replace(printer_, QStringLiteral("<queue>"));
    }
    static bool hasText(const QString& dump, const QString& text) { return dumpTexts(dump).contains(text); }
    // The dump line of the table row with these cells (empty when none).
    static QString rowLine(const QString& dump, const QString& cells) {
        for (const QString& l : dump.split(QLatin1Char('\n')))
            if (l.contains(QStringLiteral(" cells=\"") + cells + QLatin1Char('"'))) return l;
        return QString();
    }
    // A row printed black in "Arial".
    static bool blackArialRow(const QString& dump, const QString& cells) {
        const QString l = rowLine(dump, cells);
        return l.contains(QStringLiteral("font=\"Arial\"")) && !l.contains(QStringLiteral("color="));
    }
    static KLine line(const char* name, double qty = 1, const char* type = "", const char* dept = "K1") {
        KLine l{.name = name, .qty = qty, .type = type};
        l.refKPType = dept;
        return l;
    }
    // One order of every kind of row: a set with its part and add-ons, a
    // hidden set part, a hidden line, a separator, a remark, a price
    // caption, a return, a free line, a red name, the pass mark, a dessert
    // department line and add-ons at the very end.
    void addRichOrder() {
        addOrder({.remark = QStringLiteral("桌數:2")});
        addOrder({.orderPID = QStringLiteral("B2-1"), .tblName = QStringLiteral("B2"), .tblNo = 2, .remark = QStringLiteral("主:A1")});
        KLine remark = line("牛排");
        remark.remark = "七分熟";
        KLine caption = line("鮮魚(中)");
        caption.priceCap = "例";
        KLine free = line("招待湯");
        free.amt = 0;
        addRound(QStringLiteral("A1-1"), QString::fromLatin1(kTime),
                 {line("套餐", 1, "S1"), line("湯品", 1, "S2"), line("加蛋", 1, "A1"), line("加麵", 2, "A1"), line("飲料", 1, "S3"),
                  line("隱藏-."), line("------"), remark, caption, line("炒飯", -1), free, line("特急!R"), line("吹上燒肉"),
                  line("布丁", 1, "", "AK"), line("加醬", 1, "A1")});
    }
};

// Each layout over one order, compared whole with its golden dump.
TEST_P(PassListLayouts, GoldenDumpsOfTheFiveLayouts) {
    setParam(QStringLiteral("PrintKListTotal"), QStringLiteral("Y"));
    addRichOrder();
    for (const auto& l : kFiveLayouts) {
        unloadKitchenSlipForm();
        const QString dump = print(l.fn, args());
        EXPECT_TRUE(matchesGoldenText(QStringLiteral("pass_lists"), QString::fromLatin1(l.golden), dump)) << l.golden;
        EXPECT_TRUE(noRowsOverlap(dump)) << l.golden;
    }
}

// The red and black switches take no room: in every layout, over red rows,
// red remark rows, a take-away title in the red frame and a red area, each
// row starts where the one above ended.
TEST_P(PassListLayouts, RowsStandClearOfEachOtherAroundRedSwitches) {
    addArea(2, QStringLiteral("RED"));
    addRichOrder();
    addOrder({.orderPID = QStringLiteral("外帶1-1"), .tblName = QStringLiteral("外帶1")});
    addOrder({.orderPID = QStringLiteral("C3-1"), .tblName = QStringLiteral("C3"), .areaNo = 2, .tblNo = 3});
    KLine remark = line("炒麵", -1);
    remark.remark = "少辣";
    for (const char* pid : {"外帶1-1", "C3-1"})
        addRound(QString::fromUtf8(pid), QString::fromLatin1(kTime), {line("紅茶!R"), remark, line("加蛋", 1, "A1"), line("奶茶")});
    for (const auto& l : kFiveLayouts)
        for (const char* pid : {"A1-1", "外帶1-1", "C3-1"}) {
            unloadKitchenSlipForm();
            const QString dump = print(l.fn, args(QString::fromUtf8(pid)));
            ASSERT_FALSE(dump.isEmpty()) << l.golden << " " << pid;
            EXPECT_TRUE(dump.contains(QStringLiteral("font=\"8 cpi (RED)\""))) << l.golden << " " << pid;
            EXPECT_TRUE(noRowsOverlap(dump)) << l.golden << " " << pid;
        }
}

// A red switch gives back exactly the room it took, in any driver font
// size; one that itself starts a new page leaves Y at that page's top, where
// its blanks stand, not at the old page's bottom.
TEST(PassListRedSwitch, TakesNoRoomAlsoWhereItStartsAPage) {
    PrintView pv;
    pv.setPageWidth(4535);
    pv.setPageHeight(3000);
    pv.setMarginTop(100);
    pv.BeginDocument();
    for (const double size : {8.0, 12.0, 20.0}) {
        pv.setCurrentY(1000);
        redSwitchInPlace(pv, true, size, QStringLiteral("          "));
        EXPECT_DOUBLE_EQ(pv.CurrentY(), 1000) << size;
        EXPECT_EQ(pv.TextColor(), 255u) << "the colour stays for the rows after it";
        redSwitchInPlace(pv, false, size, QStringLiteral("          "));
        EXPECT_DOUBLE_EQ(pv.CurrentY(), 1000) << size;
        EXPECT_EQ(pv.TextColor(), 0u);
    }
    pv.setCurrentY(2950);
    redSwitchInPlace(pv, true, 8, QStringLiteral("  "));
    ASSERT_EQ(pv.PageCount(), 2);
    const PrintItem& blanks = pv.document().pages.at(1).items.at(0);
    EXPECT_EQ(blanks.style.fontName, kRedDriverFont);
    EXPECT_DOUBLE_EQ(pv.CurrentY(), blanks.y);
    EXPECT_DOUBLE_EQ(pv.CurrentY(), 100);
}

// Which layout prints: edition MORAV goes to the 2018 layout before the
// English list is looked at; the 2018 and VQ layouts hand over to the
// English list. The base list unloads the form after any of them; the VQ
// and English entries leave it loaded.
TEST_P(PassListLayouts, HandOversAndTheFormAfterThem) {
    addOrder({});
    addRound(QStringLiteral("A1-1"), QString::fromLatin1(kTime), {line("牛肉麵")});
    const QString base = QStringLiteral("(菜口單) A1-1");
    const QString caption2018 = QStringLiteral("(菜口單) ");
    const QString english = QStringLiteral("Table: A1-1");
    const struct {
        const char* name;
        ListFn fn;
        const char* custApp;
        const char* printEnglish;
        QString title;
        bool loadedAfter;
    } cases[] = {
        {"base", Print_KList, "", "N", base, false},
        {"base MORAV", Print_KList, "MORAV", "N", caption2018, false},
        {"base MORAV ENG", Print_KList, "MORAV", "Y", english, false},
        {"base ENG", Print_KList, "", "Y", english, false},
        {"2018 ENG", Print_KList_2018, "MORAV", "Y", english, true},
        {"VQ", Print_KList_VQ, "MORAV", "N", base, true},
        {"VQ ENG", Print_KList_VQ, "", "Y", english, true},
        {"ENG direct", Print_KListENG, "", "N", english, true},
    };
    for (const auto& c : cases) {
        unloadKitchenSlipForm();
        CustApp = QString::fromLatin1(c.custApp);
        setParam(QStringLiteral("PrintKListENG"), QString::fromLatin1(c.printEnglish));
        const QString dump = print(c.fn, args());
        EXPECT_EQ(dumpTexts(dump).value(0), c.title) << c.name << "\n" << dump.toStdString();
        EXPECT_EQ(kitchenSlipFormLoaded(), c.loadedAfter) << c.name;
        if (c.title == caption2018) EXPECT_TRUE(hasText(dump, QStringLiteral("  A1"))) << c.name;
    }
}

// The English list sets chkKListNoAmt "Y" on the loaded form: every list
// the form prints afterwards has no amounts, until the form is unloaded and
// reads the setting again.
TEST_P(PassListLayouts, EnglishListLeavesNoAmountsOnTheForm) {
    addOrder({});
    addRound(QStringLiteral("A1-1"), QString::fromLatin1(kTime), {line("牛肉麵", 2)});
    EXPECT_EQ(dumpCells(print(Print_KList_VQ, args())).value(0), QStringLiteral("      品名|數量|金額"));
    const QString english = print(Print_KListENG, args());
    EXPECT_EQ(dumpCells(english), QStringList{QStringLiteral("牛肉麵|2")}) << "no column titles, no amount";
    ASSERT_TRUE(kitchenSlipFormLoaded());
    EXPECT_EQ(kitchenSlipForm().chkKListNoAmt, QStringLiteral("Y"));
    const QString after = print(Print_KList_VQ, args());
    EXPECT_EQ(dumpCells(after), (QStringList{QStringLiteral("      品名|數量"), QStringLiteral("牛肉麵|2")}));
    // Print_KList unloads the form when it ends; the next list reads "N" again.
    print(Print_KList, args());
    EXPECT_EQ(dumpCells(print(Print_KList_VQ, args())).value(0), QStringLiteral("      品名|數量|金額"));
}

// The English list: store lines in "S" and "Y" with "LV" read as "C", the
// remark in red under its row, "[Free]", red returns with their quantity,
// "II" and "NAME" in the default order, never a number.
TEST_P(PassListLayouts, EnglishRowsAndStoreLines) {
    addOrder({});
    KLine a = line("牛肉麵");
    a.storeID = "LV1";
    a.remark = "少辣";
    KLine b = line("炒飯");
    b.storeID = "ALVB";
    b.amt = 0;
    KLine c = line("湯", -1);
    c.storeID = "BLV";
    addRound(QStringLiteral("A1-1"), QString::fromLatin1(kTime), {a, b, c});
    const struct {
        const char* mode;
        QStringList stores;
        QStringList cells;
    } cases[] = {
        {"S", {QStringLiteral("  ****** ACB ******"), QStringLiteral("  ****** BC ******"), QStringLiteral("  ****** C1 ******")},
         {QStringLiteral("炒飯[Free]|1"), QStringLiteral("湯|-1"), QStringLiteral("牛肉麵|1"), QStringLiteral(" [少辣]")}},
        {"II", {}, {QStringLiteral("牛肉麵|1"), QStringLiteral(" [少辣]"), QStringLiteral("炒飯[Free]|1"), QStringLiteral("湯|-1")}},
        {"NAME", {}, {QStringLiteral("牛肉麵|1"), QStringLiteral(" [少辣]"), QStringLiteral("炒飯[Free]|1"), QStringLiteral("湯|-1")}},
    };
    for (const auto& cs : cases) {
        setParam(QStringLiteral("KPSortByType"), QString::fromLatin1(cs.mode));
        unloadKitchenSlipForm();
        const QString dump = print(Print_KListENG, args());
        QStringList stores;
        for (const QString& t : dumpTexts(dump))
            if (t.startsWith(QStringLiteral("  ******"))) stores << t;
        EXPECT_EQ(stores, cs.stores) << cs.mode;
        EXPECT_EQ(dumpCells(dump), cs.cells) << cs.mode << "\n" << dump.toStdString();
        EXPECT_FALSE(dump.contains(QStringLiteral("單 號"))) << cs.mode;
        EXPECT_TRUE(hasText(dump, QStringLiteral(" Time: 12:30  2026/12/14"))) << dump.toStdString();
        EXPECT_TRUE(dump.contains(QStringLiteral("color=FF0000 \"          \""))) << "the remark and the return print red";
    }
}

// Edition VQ's list: the title at 17 points whatever KPListFontSizeH says,
// a take-away order in the red frame, red rows switching to "Arial".
TEST_P(PassListLayouts, VqTitleAndRedRows) {
    setParam(QStringLiteral("KPListFontSizeH"), QStringLiteral("25"));
    addOrder({});
    addOrder({.orderPID = QStringLiteral("外帶1-1"), .tblName = QStringLiteral("外帶1")});
    addRound(QStringLiteral("A1-1"), QString::fromLatin1(kTime), {line("炒飯", -1), line("牛肉麵")});
    addRound(QStringLiteral("外帶1-1"), QString::fromLatin1(kTime), {line("炒飯")});
    const QString dine = print(Print_KList_VQ, args());
    EXPECT_TRUE(dine.contains(QStringLiteral("size=17 bold=0 align=L \"(菜口單) A1-1\""))) << dine.toStdString();
    EXPECT_TRUE(rowLine(dine, QStringLiteral("炒飯|-1|退單")).endsWith(QStringLiteral("color=FF0000"))) << dine.toStdString();
    EXPECT_TRUE(blackArialRow(dine, QStringLiteral("牛肉麵|1|100"))) << dine.toStdString();
    EXPECT_TRUE(hasText(dine, QStringLiteral(" <共2項>")));
    const QString away = print(Print_KList_VQ, args(QStringLiteral("外帶1-1")));
    EXPECT_TRUE(away.contains(QStringLiteral("font=\"8 cpi (RED)\" size=17 bold=0 align=L color=FF0000 \"(菜口單) 外帶1-1\"")))
        << away.toStdString();
    // Base list under edition VQ: its own VQ path, at KPListFontSizeH.
    CustApp = QStringLiteral("VQ");
    EXPECT_TRUE(print(Print_KList, args()).contains(QStringLiteral("size=25 bold=0 align=L \"(菜口單) A1-1\"")));
}

// The 2018 layout: a take-away order has its code in the red caption and no
// table-name line; a red area turns only the title red; a remark stands on a
// red row of its own; no amount total.
TEST_P(PassListLayouts, Layout2018TitlesAndRemarkRows) {
    setParam(QStringLiteral("PrintKListTotal"), QStringLiteral("Y"));
    addArea(1, QStringLiteral("RED"));
    addOrder({});
    addOrder({.orderPID = QStringLiteral("外帶1-1"), .tblName = QStringLiteral("外帶1"), .areaNo = 2});
    KLine remark = line("牛排");
    remark.remark = "七分熟";
    addRound(QStringLiteral("A1-1"), QString::fromLatin1(kTime), {remark, line("沙拉")});
    addRound(QStringLiteral("外帶1-1"), QString::fromLatin1(kTime), {line("炒飯")});
    const QString dine = print(Print_KList_2018, args());
    EXPECT_TRUE(dine.contains(QStringLiteral("size=20 bold=1 align=L color=FF0000 \"  A1\""))) << dine.toStdString();
    EXPECT_FALSE(dine.contains(QStringLiteral("<RED>")));
    EXPECT_TRUE(blackArialRow(dine, QStringLiteral("牛排|1|100"))) << "rows start black" << dine.toStdString();
    EXPECT_TRUE(rowLine(dine, QStringLiteral("|七分熟")).contains(QStringLiteral("cols=\"<200|>3300\""))) << dine.toStdString();
    EXPECT_TRUE(rowLine(dine, QStringLiteral("|七分熟")).endsWith(QStringLiteral("color=FF0000"))) << dine.toStdString();
    EXPECT_TRUE(blackArialRow(dine, QStringLiteral("沙拉|1|100"))) << "black after the red remark row" << dine.toStdString();
    EXPECT_FALSE(dine.contains(QStringLiteral("合計:")));
    const QString away = print(Print_KList_2018, args(QStringLiteral("外帶1-1")));
    EXPECT_TRUE(away.contains(QStringLiteral("color=FF0000 \"(菜口單) 外帶1-1\""))) << away.toStdString();
    EXPECT_FALSE(hasText(away, QStringLiteral("  外帶1")));
}

// Every list with an order time takes a number: the base, 2018, English and
// VQ lists from "KL" (the English one without printing it), the second list
// from "KL2"; an empty order time takes none.
TEST_P(PassListLayouts, NumberSeries) {
    addOrder({});
    addRound(QStringLiteral("A1-1"), QString::fromLatin1(kTime), {line("牛肉麵")});
    const struct {
        ListFn fn;
        const char* time;
        const char* number;
    } steps[] = {
        {Print_KList, kTime, "0001"},     {Print_KListENG, kTime, nullptr}, {Print_KList_2018, kTime, "0003"},
        {Print_KList_VQ, kTime, "0004"},  {Print_KList2, kTime, "0001"},    {Print_KList_VQ, "", "0000"},
        {Print_KList2, "", "0000"},       {Print_KList2, kTime, "0002"},    {Print_KList, kTime, "0005"},
    };
    int i = 0;
    for (const auto& s : steps) {
        PassListArgs a = args();
        a.orderTime = QString::fromLatin1(s.time);
        const QString dump = print(s.fn, a);
        if (s.number) EXPECT_TRUE(hasText(dump, QStringLiteral(" 單 號: %1     POS: %2").arg(QString::fromLatin1(s.number), CurPOSID))) << i << dump.toStdString();
        ++i;
    }
    // No number to be had: "9999", an application-log row each, and no log
    // line from these layouts.
    if (isPostgres()) requireConnection().execute(QStringLiteral("DROP FUNCTION getnonext(VARCHAR, VARCHAR)"));
    else requireConnection().execute(QStringLiteral("DROP TABLE xxNO"));
    const QString log = logText();
    for (ListFn fn : {Print_KList_2018, Print_KListENG, Print_KList_VQ}) EXPECT_FALSE(print(fn, args()).isEmpty());
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM xxAPLOG WHERE ActionID = 'GetNextXXNo' AND LogMsg = ?"),
                    {QStringLiteral("菜口單自動跳號錯誤:20261214")}),
              3);
    EXPECT_FALSE(logText().mid(log.size()).contains(QStringLiteral("菜口單自動跳號錯誤")));
    EXPECT_TRUE(hasText(print(Print_KList_VQ, args()), QStringLiteral(" 單 號: 9999     POS: ") + CurPOSID));
}

// A failing query or print job: False with an error record under the
// layout's name; an order with nothing to list: False without one.
TEST_P(PassListLayouts, FailuresToldApartFromNothingToList) {
    addOrder({});
    addRound(QStringLiteral("A1-1"), QString::fromLatin1(kTime), {line("熱炒", 1, "", "HOT")});
    const struct {
        ListFn fn;
        const char* record;
    } layouts[] = {
        {Print_KList, "(Print_KList00/"},  {Print_KList_2018, "(Print_KList_2018"}, {Print_KListENG, "(frmTMSlip_Print_KListENG)"},
        {Print_KList2, "(Print_KList2)"},  {Print_KList_VQ, "(Print_KList_VQ)"},
    };
    for (const auto& l : layouts) {
        const QString before = errText();
        EXPECT_TRUE(print(l.fn, args(), false).isEmpty()) << l.record;
        EXPECT_EQ(errText(), before) << l.record << ": nothing to list is no error";
    }
    // A queue that takes no jobs: the drawn list is not sent.
    CupsQueue refusing(QStringLiteral("qdx-passlist-"), capture().uri());
    ASSERT_TRUE(refusing.ok());
    refusing.reject();
    addRound(QStringLiteral("A1-1"), QString::fromLatin1(kTime), {line("牛肉麵")});
    for (const auto& l : layouts) {
        PassListArgs a = args();
        a.printer = refusing.name();
        a.preview = false;
        const QString before = errText();
        EXPECT_FALSE(l.fn(a)) << l.record;
        EXPECT_TRUE(errText().mid(before.size()).contains(QStringLiteral("not accepting jobs"))) << l.record << errText().toStdString();
    }
    // A query that fails after the header was read.
    requireConnection().execute(QStringLiteral("DROP TABLE ORDERI"));
    for (const auto& l : layouts) {
        const QString before = errText();
        EXPECT_TRUE(print(l.fn, args(), false).isEmpty()) << l.record;
        EXPECT_TRUE(errText().mid(before.size()).contains(QString::fromUtf8(l.record))) << l.record << errText().toStdString();
    }
}

// The lists through qdxcall, printed to the CUPS queue.
TEST_P(PassListLayouts, QdxcallPrintsTheLists) {
    QProcessEnvironment env = qdxcallEnvironment();
    addOrder({});
    addRound(QStringLiteral("A1-1"), QString::fromLatin1(kTime), {line("牛肉麵"), line("布丁", 1, "", "AK")});
    QTemporaryDir trace;
    env.insert(QStringLiteral("QDX_TRACE_DIR"), trace.path());
    const QString input = QStringLiteral("frmTMSlip.Print_KList\tA1-1\t%1\t%2\n"
                                         "frmTMSlip.Print_KList2\tA1-1\t%1\t%2\tAK\n"
                                         "frmTMSlip.Print_KList_2018\tA1-1\t%1\t%2\n"
                                         "frmTMSlip.Print_KListENG\tA1-1\t%1\t%2\n"
                                         "frmTMSlip.Print_KList_VQ\tA1-1\t%1\t%2\n"
                                         "frmTMSlip.Print_KList_VQ\tZ9-9\t%1\t%2\n")
                              .arg(QString::fromLatin1(kTime), printer_);
    const RunResult r = runProgram(QStringLiteral("qdxcall"), {QStringLiteral("-")}, env, input.toUtf8());
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList out = QString::fromUtf8(r.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_EQ(out, (QStringList{QStringLiteral("True"), QStringLiteral("True"), QStringLiteral("True"), QStringLiteral("True"),
                                QStringLiteral("True"), QStringLiteral("False")}))
        << r.out.toStdString() << r.err.toStdString();
    QStringList titles;
    const QFileInfoList files = QDir(trace.path()).entryInfoList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
    for (const QFileInfo& f : files) {
        QFile file(f.filePath());
        if (file.open(QIODevice::ReadOnly)) titles << dumpTexts(QString::fromUtf8(file.readAll())).value(0);
    }
    EXPECT_EQ(titles, (QStringList{QStringLiteral("(菜口單) A1-1"), QStringLiteral("[菜口-AK] A1-1"), QStringLiteral("(菜口單) "),
                                   QStringLiteral("Table: A1-1"), QStringLiteral("(菜口單) A1-1")}));
    EXPECT_TRUE(capture().waitForJobs(5)) << "five jobs reached the printer";
}

} // namespace

QDX_SCHEMA_DB_BACKENDS(PassListLayouts);
