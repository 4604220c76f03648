// The pass-station lists: selection, rows, numbers, logging, the printer
// checks and the form's life, read back through the dump on both databases.
#include "slips/kitchen/pass_list.h"

#include "common/globals.h"
#include "core/log.h"
#include "data/connection.h"
#include "data/qdx6_settings.h"
#include "slips/kitchen/kitchen_form.h"
#include "support/kitchen_fixture.h"

using namespace qdx;
using namespace qdxtest;

namespace {

class PassList : public KitchenQueueTest {
protected:
    // Builds the arguments for order A1-1 on the fixture's printer, with preview on. The order
    // time defaults to kTime, and an empty time is what
    // EmptyOrderTimeListsEveryOpenLineWithoutANumber passes to read every open line.
    PassListArgs args(const QString& time = QString::fromLatin1(kTime)) const {
        PassListArgs a;
        a.orderPID = QStringLiteral("A1-1");
        a.orderTime = time;
        a.printer = printer_;
        a.preview = true;
        return a;
    }
    // Prints the base list; the new dump, or empty when none was written.
    QString printList(const PassListArgs& a, bool expect = true) {
        // The dump count is taken before the call, so only a dump written by this call is
        // returned. For example, 3 dumps before and 4 after gives lastDump(), while 3 after gives
        // an empty string. EXPECT_EQ does not stop the test, so a wrong return value still lets
        // the caller inspect what was written.
        const int before = int(dumps().size());
        EXPECT_EQ(Print_KList(a), expect);
        return int(dumps().size()) > before ? lastDump() : QString();
    }
    // Same as printList, but for the second list, Print_KList2.
    QString printList2(const PassListArgs& a, bool expect = true) {
        const int before = int(dumps().size());
        EXPECT_EQ(Print_KList2(a), expect);
        return int(dumps().size()) > before ? lastDump() : QString();
    }
    // Body rows: cells after the column heading, sub-item rows included.
    static QStringList bodyCells(const QString& dump) { return dumpCells(dump).mid(1); }
    // Matches a whole text item of the dump, not a substring, so " <共9項>" must be an entire entry.
    static bool hasText(const QString& dump, const QString& text) { return dumpTexts(dump).contains(text); }
    // Cuts the log at the length of an earlier snapshot, which assumes the log only grows between
    // the two reads.
    QString newLog(const QString& before) const { return logText().mid(before.size()); }

    // By default a line has quantity 1, no item type and department K1, which the base list prints
    // in the tests below.
    static KLine line(const char* name, double qty = 1, const char* type = "", const char* dept = "K1") {
        KLine l{.name = name, .qty = qty, .type = type};
        l.refKPType = dept;
        return l;
    }
};

// One round of mixed lines pins each row form. S1 and S2 lines are rows, with S2 prefixed by "-".
// A1 add-ons fold into a sub-item row after the line they follow, with a quantity above 1 written
// as "*2". The "-." and "------" lines, the "^" and ".." lines, and the AKX and HOT departments
// give no rows.
TEST_P(PassList, RowsOfAnOrder) {
    // This setting adds the closing 合計 row after the body.
    setParam(QStringLiteral("PrintKListTotal"), QStringLiteral("Y"));
    addOrder({});
    // A return with a zero amount shows 招待 in the amount column, where a return with the default
    // amount (炒飯) shows 退單.
    KLine freeReturn = line("招待湯", -1);
    freeReturn.amt = 0;
    KLine remark = line("牛排");
    remark.remark = "七分熟";
    KLine caption = line("鮮魚(中)");
    caption.priceCap = "例";
    // Department AK is listed, while the AKX line in the same round is not.
    KLine dessert = line("布丁", 1, "", "AK");
    addRound(QStringLiteral("A1-1"), QString::fromLatin1(kTime),
             {line("套餐", 1, "S1"), line("湯品", 1, "S2"), line("加蛋", 1, "A1"), line("加麵", 2, "A1"), line("飲料", 1, "S3"),
              line("隱藏-."), line("------"), remark, caption, line("炒飯", -1), freeReturn, line("特急!R"),
              line("甜點部門外", 1, "", "AKX"), line("熱炒", 1, "", "HOT"), line("^說明"), line("雙點.."), dessert,
              line("加醬", 1, "A1")});
    const QString dump = printList(args());
    ASSERT_FALSE(dump.isEmpty());
    // Cell 0 is the column heading; bodyCells drops it.
    EXPECT_EQ(dumpCells(dump).value(0), QStringLiteral("      品名|數量|金額"));
    EXPECT_EQ(bodyCells(dump), (QStringList{
                                   QStringLiteral("套餐|1|100"),
                                   QStringLiteral("-湯品|1|100"),
                                   QStringLiteral("|-加蛋 加麵*2 "),
                                   QStringLiteral("牛排[七分熟]|1|100"),
                                   QStringLiteral("鮮魚(中)|1|100"),
                                   QStringLiteral("炒飯|-1|退單"),
                                   QStringLiteral("招待湯|-1|招待"),
                                   QStringLiteral("特急!R|1|100"),
                                   QStringLiteral("布丁|1|100"),
                                   QStringLiteral("|-加醬 "),
                                   QStringLiteral("合計:|") + QStringLiteral("500"),
                               }))
        << dump.toStdString();
    // S3 counts, "-." and "------" do not; add-ons are no rows of their own.
    EXPECT_TRUE(hasText(dump, QStringLiteral(" <共9項>"))) << dump.toStdString();
    // This one check covers both the return and the "!R" line, and only proves the colour appears
    // somewhere in the dump.
    EXPECT_TRUE(dump.contains(QStringLiteral("color=FF0000"))) << "returns and !R print red";
    EXPECT_TRUE(hasText(dump, QStringLiteral("(菜口單) A1-1")));
    // The job name carries the list title, the printer, the table and the order time.
    EXPECT_TRUE(dump.startsWith(QStringLiteral("document job=\"[菜口單][出單機_%1][桌次_A1-1] 時間: %2\"")
                                    .arg(printer_, QString::fromLatin1(kTime))))
        << dump.left(200).toStdString();
}

// The chkKListNoAmt registry value drops the amount column. A free line with a remark gets [招待]
// appended after its own remark.
TEST_P(PassList, ListWithoutAmountsAndFreeLines) {
    setRegistry(QStringLiteral("chkKListNoAmt"), QStringLiteral("Y"));
    addOrder({});
    KLine free = line("小菜");
    free.amt = 0;
    free.remark = "免費";
    addRound(QStringLiteral("A1-1"), QString::fromLatin1(kTime), {line("牛肉麵", 2), free});
    const QString dump = printList(args());
    EXPECT_EQ(dumpCells(dump).value(0), QStringLiteral("      品名|數量"));
    EXPECT_EQ(bodyCells(dump), (QStringList{QStringLiteral("牛肉麵|2"), QStringLiteral("小菜 [免費][招待]|1")}));
}

// With an empty order time, the open lines of every round and department are listed, and the slip
// number shows as 0000.
TEST_P(PassList, EmptyOrderTimeListsEveryOpenLineWithoutANumber) {
    addOrder({});
    addRound(QStringLiteral("A1-1"), QString::fromLatin1(kTime), {line("牛肉麵"), line("熱炒", 1, "", "HOT")});
    addRound(QStringLiteral("A1-1"), QStringLiteral("2026-12-14 12:40:00"), {line("^說明")});
    const QString dump = printList(args(QString()));
    QStringList rows = bodyCells(dump);
    // The rows are sorted because the test does not pin the order across rounds.
    rows.sort();
    EXPECT_EQ(rows, (QStringList{QStringLiteral("^說明|1|100"), QStringLiteral("熱炒|1|100"), QStringLiteral("牛肉麵|1|100")}))
        << "every department, \"^\" lines too";
    EXPECT_TRUE(hasText(dump, QStringLiteral(" 單 號: 0000     POS: ") + CurPOSID)) << dump.toStdString();
    // No number was drawn: the next list with an order time is the first.
    const QString numbered = printList(args());
    EXPECT_TRUE(hasText(numbered, QStringLiteral(" 單 號: 0001     POS: ") + CurPOSID)) << numbered.toStdString();
}

// The base list and the second list each count their own series from 0001. Once the number source
// is removed, both show 9999.
TEST_P(PassList, TwoSeriesAndTheNumberingFailure) {
    addOrder({});
    addRound(QStringLiteral("A1-1"), QString::fromLatin1(kTime), {line("牛肉麵")});
    PassListArgs second = args();
    // A listKPType makes this a Print_KList2 argument set with its own series.
    second.listKPType = QStringLiteral("K");
    EXPECT_TRUE(hasText(printList(args()), QStringLiteral(" 單 號: 0001     POS: ") + CurPOSID));
    EXPECT_TRUE(hasText(printList(args()), QStringLiteral(" 單 號: 0002     POS: ") + CurPOSID));
    EXPECT_TRUE(hasText(printList2(second), QStringLiteral(" 單 號: 0001     POS: ") + CurPOSID));

    // The number source differs by backend: the getnonext function on Postgres, the xxNO table
    // otherwise.
    if (isPostgres()) requireConnection().execute(QStringLiteral("DROP FUNCTION getnonext(VARCHAR, VARCHAR)"));
    else requireConnection().execute(QStringLiteral("DROP TABLE xxNO"));
    const QString before = logText();
    EXPECT_TRUE(hasText(printList(args()), QStringLiteral(" 單 號: 9999     POS: ") + CurPOSID));
    EXPECT_TRUE(newLog(before).contains(QStringLiteral("菜口單自動跳號錯誤:20261214")));
    const QString afterFirst = logText();
    EXPECT_TRUE(hasText(printList2(second), QStringLiteral(" 單 號: 9999     POS: ") + CurPOSID));
    // The second failure writes no text log line, yet the xxAPLOG check below finds two rows, one
    // for each failed draw.
    EXPECT_FALSE(newLog(afterFirst).contains(QStringLiteral("菜口單自動跳號錯誤"))) << "the second list logs no line";
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM xxAPLOG WHERE ActionID = 'GetNextXXNo' AND LogMsg = ?"),
                    {QStringLiteral("菜口單自動跳號錯誤:20261214")}),
              2);
}

// The prefix is matched as a plain leading string. "K" takes K1, K2 and K% but not AK, and "%" and
// "_K" match nothing, so SQL wildcards are not honoured.
TEST_P(PassList, SecondListTakesItsPrefixLiterally) {
    addOrder({});
    addRound(QStringLiteral("A1-1"), QString::fromLatin1(kTime),
             {line("熱湯", 1, "", "K1"), line("冷盤", 1, "", "K2"), line("布丁", 1, "", "AK"), line("冰品", 1, "", "AK2"),
              line("百分", 1, "", "K%")});
    // An empty row list means the call must return false and write no dump.
    const struct {
        const char* prefix;
        QStringList rows;
    } cases[] = {
        {"K", {QStringLiteral("熱湯|1|100"), QStringLiteral("冷盤|1|100"), QStringLiteral("百分|1|100")}},
        {"AK", {QStringLiteral("布丁|1|100"), QStringLiteral("冰品|1|100")}},
        {"K%", {QStringLiteral("百分|1|100")}},
        {"%", {}},
        {"_K", {}},
    };
    for (const auto& c : cases) {
        PassListArgs a = args();
        a.listKPType = QString::fromLatin1(c.prefix);
        const QString dump = printList2(a, !c.rows.isEmpty());
        EXPECT_EQ(bodyCells(dump), c.rows) << c.prefix;
        // Both the heading text and the job name carry the prefix in brackets.
        if (!dump.isEmpty()) {
            EXPECT_TRUE(hasText(dump, QStringLiteral("[菜口-%1] A1-1").arg(a.listKPType))) << c.prefix;
            EXPECT_TRUE(dump.startsWith(QStringLiteral("document job=\"[菜口單-%1][出單機_").arg(a.listKPType))) << c.prefix;
        }
    }
}

// The start line holds the POS ID, order, time and printer. A round with only a HOT line logs
// 沒有K部門點單, and the call returns false.
TEST_P(PassList, LogLinesAndNothingToList) {
    addOrder({});
    addRound(QStringLiteral("A1-1"), QString::fromLatin1(kTime), {line("熱炒", 1, "", "HOT")});
    const QString before = logText();
    EXPECT_TRUE(printList(args(), false).isEmpty());
    const QString log = newLog(before);
    EXPECT_TRUE(log.contains(CurPOSID + QStringLiteral("菜口單:A1-1/") + QString::fromLatin1(kTime) + QLatin1Char('/') + printer_));
    EXPECT_TRUE(log.contains(QStringLiteral("沒有K部門點單:A1-1/") + QString::fromLatin1(kTime)));

    // Adding a K1 line to the same round makes the list print and log the OK line.
    addRound(QStringLiteral("A1-1"), QString::fromLatin1(kTime), {line("牛肉麵")});
    const QString beforeOk = logText();
    EXPECT_FALSE(printList(args()).isEmpty());
    EXPECT_TRUE(newLog(beforeOk).contains(CurPOSID + QStringLiteral("菜口單OK:A1-1/") + QString::fromLatin1(kTime)));

    // The second list: its own start line, no other.
    PassListArgs second = args();
    // No line's department starts with Z, so the second list refuses, but it logs only its own
    // start line.
    second.listKPType = QStringLiteral("Z");
    const QString before2 = logText();
    EXPECT_TRUE(printList2(second, false).isEmpty());
    EXPECT_TRUE(newLog(before2).contains(QStringLiteral("菜口KList2:A1-1/")));
    EXPECT_FALSE(newLog(before2).contains(QStringLiteral("沒有K部門點單")));
}

// An empty printer is refused with a message box. The OPrinter2 registry value fills in for the
// base list only. The layout cases below all print on that fallback printer.
TEST_P(PassList, PrinterChecksAndLayoutDispatch) {
    addOrder({});
    addRound(QStringLiteral("A1-1"), QString::fromLatin1(kTime), {line("牛肉麵")});
    PassListArgs noPrinter = args();
    noPrinter.printer.clear();
    EXPECT_TRUE(printList(noPrinter, false).isEmpty());
    EXPECT_EQ(MsgText, QStringLiteral("沒有安裝印表機:"));
    // OPrinter2 stands in for a missing printer.
    setRegistry(QStringLiteral("OPrinter2"), printer_);
    EXPECT_FALSE(printList(noPrinter).isEmpty());
    // The second list has no fallback.
    noPrinter.listKPType = QStringLiteral("K");
    // OPrinter2 is still set here, yet the second list refuses with its own message.
    EXPECT_TRUE(printList2(noPrinter, false).isEmpty());
    EXPECT_EQ(MsgText, QStringLiteral("沒有安裝副菜口印表機:"));

    // The layouts that take over get the printer chosen here.
    noPrinter.listKPType.clear();
    const struct {
        const char* custApp;
        const char* english;
        const char* title;
    } cases[] = {{"MORAV", "Y", "Table: A1-1"}, {"MORAV", "N", "(菜口單) "}, {"", "Y", "Table: A1-1"}};
    for (const auto& c : cases) {
        CustApp = QString::fromLatin1(c.custApp);
        setParam(QStringLiteral("PrintKListENG"), QString::fromLatin1(c.english));
        const QString dump = printList(noPrinter);
        EXPECT_EQ(dumpTexts(dump).value(0), QString::fromUtf8(c.title)) << c.custApp << c.english;
        EXPECT_TRUE(dump.startsWith(QStringLiteral("document job=\"[菜口單][出單機_%1]").arg(printer_))) << c.custApp << c.english;
    }
}

// The form is unloaded after each print, so a font size changed between two prints is read again.
// It is also unloaded after a refusal for a missing order.
TEST_P(PassList, FormIsUnloadedSoAChangedSettingTakesEffect) {
    addOrder({});
    addRound(QStringLiteral("A1-1"), QString::fromLatin1(kTime), {line("牛肉麵")});
    setParam(QStringLiteral("KPListFontSizeH"), QStringLiteral("17"));
    EXPECT_TRUE(printList(args()).contains(QStringLiteral("size=17 bold=0 align=L \"(菜口單) A1-1\"")));
    EXPECT_FALSE(kitchenSlipFormLoaded());
    setParam(QStringLiteral("KPListFontSizeH"), QStringLiteral("20"));
    const QString dump = printList(args());
    EXPECT_TRUE(dump.contains(QStringLiteral("size=20 bold=0 align=L \"(菜口單) A1-1\""))) << dump.toStdString();
    PassListArgs missing = args();
    missing.orderPID = QStringLiteral("NONE-1");
    EXPECT_TRUE(printList(missing, false).isEmpty());
    EXPECT_FALSE(kitchenSlipFormLoaded()) << "unloaded on a refused list too";
}

// The remark line joins this order's remark with the tables whose remark points at A1 ("主:A1" on
// B2). Area 1 with RED adds a coloured <RED> tag. A pass box draws the first item name's leading
// characters in size 30.
TEST_P(PassList, HeaderRemarkAreaAndPassBox) {
    addOrder({.remark = QStringLiteral("桌數:2")});
    addOrder({.orderPID = QStringLiteral("B2-1"), .tblName = QStringLiteral("B2"), .tblNo = 2, .remark = QStringLiteral("主:A1")});
    addArea(1, QStringLiteral("RED"));
    addRound(QStringLiteral("A1-1"), QString::fromLatin1(kTime), {line("吹上燒肉")});
    const QString dump = printList(args());
    EXPECT_TRUE(hasText(dump, QStringLiteral("   .桌數:2/B2."))) << dump.toStdString();
    EXPECT_TRUE(dump.contains(QStringLiteral("font=\"8 cpi (RED)\" size=8 bold=0 align=L color=FF0000 \"<RED>\""))) << dump.toStdString();
    EXPECT_TRUE(dump.contains(QStringLiteral("box x=2800 y=10 x2=3600 y2=1500")));
    // The first character sits at y=-120 and the second at y=650, a step of 770 inside the box's
    // 10..1500 height.
    EXPECT_TRUE(dump.contains(QStringLiteral("textbox x=2900 y=-120 w=500 h=1000 font=\"8 cpi (RED)\" size=30 bold=0 align=L color=FF0000 \"吹\"")));
    EXPECT_TRUE(dump.contains(QStringLiteral("textbox x=2900 y=650 w=500 h=1000 font=\"8 cpi (RED)\" size=30 bold=0 align=L color=FF0000 \"上\"")))
        << dump.toStdString();
    // The order time shows as its clock time.
    EXPECT_TRUE(hasText(dump, QStringLiteral(" 點 單: 12:30    人員: U01"))) << dump.toStdString();
}

// KPPrintMenuRemark makes the list read MENUITEM, so dropping that table fails the list part-way.
// No dump is kept, the error names Print_KList, and the form is unloaded.
TEST_P(PassList, AFailureHalfWayDiscardsTheDocument) {
    setParam(QStringLiteral("KPPrintMenuRemark"), QStringLiteral("Y"));
    addOrder({});
    addRound(QStringLiteral("A1-1"), QString::fromLatin1(kTime), {line("牛肉麵")});
    requireConnection().execute(QStringLiteral("DROP TABLE MENUITEM"));
    EXPECT_TRUE(printList(args(), false).isEmpty()) << "nothing half printed";
    EXPECT_TRUE(errText().contains(QStringLiteral("處理程序: (Print_KList"))) << errText().toStdString();
    EXPECT_FALSE(kitchenSlipFormLoaded());
}

// Two 牛肉麵 lines from store C and one 炒飯 from store B. Modes Y, NAME and II merge equal names into
// one row (qty 2, amount 200) with 炒飯 first. S keeps the lines apart but sorted. An empty mode
// keeps entry order unmerged.
TEST_P(PassList, SortModesAndStoreGroups) {
    addOrder({});
    KLine a = line("牛肉麵");
    a.storeID = "C";
    KLine b = line("牛肉麵");
    b.storeID = "C";
    KLine c = line("炒飯");
    c.storeID = "B";
    addRound(QStringLiteral("A1-1"), QString::fromLatin1(kTime), {a, b, c});
    const struct {
        const char* mode;
        QStringList rows;
    } cases[] = {
        {"Y", {QStringLiteral("炒飯|1|100"), QStringLiteral("牛肉麵|2|200")}},
        {"S", {QStringLiteral("炒飯|1|100"), QStringLiteral("牛肉麵|1|100"), QStringLiteral("牛肉麵|1|100")}},
        {"NAME", {QStringLiteral("炒飯|1|100"), QStringLiteral("牛肉麵|2|200")}},
        {"II", {QStringLiteral("炒飯|1|100"), QStringLiteral("牛肉麵|2|200")}},
        {"", {QStringLiteral("牛肉麵|1|100"), QStringLiteral("牛肉麵|1|100"), QStringLiteral("炒飯|1|100")}},
    };
    for (const auto& cs : cases) {
        setParam(QStringLiteral("KPSortByType"), QString::fromLatin1(cs.mode));
        // The parameter is reset on each pass, so each case prints the same round again.
        EXPECT_EQ(bodyCells(printList(args())), cs.rows) << cs.mode;
    }
}

} // namespace

// Runs every PassList test on each database backend.
QDX_SCHEMA_DB_BACKENDS(PassList);
