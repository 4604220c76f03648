// The 80-mm list slip: its titles and numbers, and its document read back
// through the dump, on both databases.
#include "slips/kitchen/kitchen_list.h"

#include "data/connection.h"
#include "data/qdx6_settings.h"
#include "slips/kitchen/kitchen_form.h"
#include "slips/kitchen/kitchen_port.h"
#include "support/kitchen_fixture.h"

using namespace qdx;
using namespace qdxtest;

namespace {

// Fixture for the 80-mm list through PrintKPort, with the same two KPTYPE codes as the 58-mm
// tests.
class KitchenList : public KitchenQueueTest {
protected:
    void SetUp() override {
        KitchenQueueTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        addCode(QStringLiteral("KPTYPE"), QStringLiteral("HOT"), QStringLiteral("熱炒"));
        addCode(QStringLiteral("KPTYPE"), QStringLiteral("AK"), QStringLiteral("甜點"));
    }
    // Prints the list of round A1-1 for port K1 (preview: the document stays
    // in the control and in the dump) and gives the dump.
    QString printList(const QString& noSort = QString()) {
        KitchenPortArgs a = portArgs(QStringLiteral("Y"), QStringLiteral("N"), true);
        // noSort stays empty except in SortModes, where "Y" cancels the type sort.
        a.noSort = noSort;
        const int before = int(dumps().size());
        EXPECT_TRUE(PrintKPort(a));
        // Each call must write exactly one document, so lastDump is the one this call wrote.
        EXPECT_EQ(int(dumps().size()), before + 1);
        return lastDump();
    }
    // The body rows: the cells of every table row after the column header.
    QStringList bodyCells(const QString& dump) {
        QStringList cells = dumpCells(dump);
        return cells.mid(1);
    }
};

TEST_P(KitchenList, TitlesAndNumbers) {
    // Unlike the 58-mm titles, a new list reads "出菜單" and an unknown department, ZZ, uses its code
    // as the caption. HideTimeMark P hides the number on new lists (4) and shows "-C12" only on a
    // reprint.
    checkListTitles(
        {
            {"new list", "N", false, nullptr, "HOT", "熱炒出菜單-0001", 1},
            {"add-on round", "N", true, nullptr, "HOT", "熱炒加點單-0002", 2},
            {"reprint", "N", false, "0012", "HOT", "熱炒補印單-0012", 12},
            {"reprint of AK", "N", false, "0012", "AK", "甜點出菜單-0012", 12},
            {"reprint of an unknown department", "N", false, "0012", "ZZ", "ZZ補印單-0012", 12},
            {"new, HideTimeMark Y", "Y", false, nullptr, "HOT", "熱炒出菜單", 3},
            {"new, HideTimeMark P", "P", false, nullptr, "HOT", "熱炒出菜單", 4},
            {"reprint, HideTimeMark Y", "Y", false, "0012", "HOT", "熱炒出菜單", 12},
            {"reprint, HideTimeMark P", "P", false, "0012", "HOT", "熱炒出菜單-C12", 12},
        },
        [this](const QString& pid) {
            // The second port argument is passed empty here instead of "N".
            EXPECT_TRUE(PrintKPort(portArgs(QStringLiteral("Y"), QString(), true, pid)));
            return lastDump();
        },
        QStringLiteral("     "));
}

TEST_P(KitchenList, AReturnIsAnnouncedInRedAndCountsNegative) {
    addOrder({});
    // A quantity of -2 makes a return row.
    addRound(QStringLiteral("A1-1"), QString::fromLatin1(kTime), {{"牛肉麵", -2}});
    const QString dump = printList();
    EXPECT_EQ(bodyCells(dump), QStringList{QStringLiteral("牛肉麵 退2份|退")});
    EXPECT_TRUE(dump.contains(QStringLiteral("font=\"8 cpi (RED)\" size=12 bold=0 align=L color=FF0000 \"  ..<<通知>>.. \"")))
        << dump.toStdString();
    // The footer: "[共-2項]" in 12 bytes, "人數: 3" right-aligned in 12.
    EXPECT_TRUE(dumpTexts(dump).contains(QStringLiteral("[共-2項]         人數: 3"))) << dump.toStdString();
}

TEST_P(KitchenList, QuantityFirstFormPutsTheCaptionInFront) {
    // KPAlertQty Y puts the quantity column first.
    setParam(QStringLiteral("KPAlertQty"), QStringLiteral("Y"));
    addOrder({});
    addRound(QStringLiteral("A1-1"), QString::fromLatin1(kTime),
             {{"商業套餐", 2, "S1", 100, -1, nullptr, "SET"}, {"牛肉麵", 1, "", 100, -1, "少辣"}, {"炒飯", -1}, {"催菜", 0, "", 0}});
    const QString dump = printList();
    EXPECT_EQ(dumpCells(dump).value(0), QStringLiteral("數量|        品名"));
    // A set with caption SET prints as "SET*商業套餐" with "2 *". The remark goes in angle brackets,
    // and return and rush rows put "退!" and "快!" in the quantity cell.
    EXPECT_EQ(bodyCells(dump), (QStringList{QStringLiteral("2 *|SET*商業套餐"), QStringLiteral("1|牛肉麵 <少辣>"),
                                            QStringLiteral("退!|炒飯 退1份"), QStringLiteral("快!|催菜 0份")}));
}

TEST_P(KitchenList, AddOnsAreCollectedUnderTheirRow) {
    addOrder({});
    addRound(QStringLiteral("A1-1"), QString::fromLatin1(kTime),
             {{"牛肉麵"}, {"加蛋", 2, "A1", 10, -1, "半熟"}, {"小辣", 1, "T1", 0}, {"炒飯"},
              // An add-on after a row that is not listed comes as a row of its own.
              {"滷肉飯", 1, "", 100, -1, "^稍後"}, {"加滷蛋", 1, "A1", 10}});
    // Set after the round is added but before the print. With KPFire, 滷肉飯 and its "^稍後" remark are
    // left out, so its add-on prints as a row of its own, " -(加滷蛋)|1".
    setParam(QStringLiteral("KPFire"), QStringLiteral("Y"));
    const QString dump = printList();
    EXPECT_EQ(bodyCells(dump), (QStringList{QStringLiteral("牛肉麵|1"), QStringLiteral("|-加蛋*2-半熟 小辣 |"),
                                            QStringLiteral("炒飯|1"), QStringLiteral(" -(加滷蛋)|1")}))
        << dump.toStdString();
    // The footer counts 牛肉麵 1 + 炒飯 1 = 2.
    EXPECT_TRUE(dumpTexts(dump).contains(QStringLiteral("[共2項]          人數: 3"))) << "add-ons are not counted";

    // One add-on a row.
    setParam(QStringLiteral("KPSlipA1Line"), QStringLiteral("Y"));
    // The form is unloaded so the new setting is read before printing again.
    unloadKitchenSlipForm();
    const QString oneByOne = printList();
    EXPECT_EQ(bodyCells(oneByOne).mid(0, 3), (QStringList{QStringLiteral("牛肉麵|1"), QStringLiteral("|-加蛋*2-半熟 |"),
                                                          QStringLiteral("|-小辣 |")}));
    EXPECT_TRUE(oneByOne.contains(QStringLiteral("cols=\"<200|<3100|<350\" cells=\"|-小辣 |\""))) << oneByOne.toStdString();
}

TEST_P(KitchenList, SeparatorsAndPageBreak) {
    addOrder({});
    // The dash-only lines are not body rows. Between them they give a second page and a rule that
    // starts at x=100.
    addRound(QStringLiteral("A1-1"), QString::fromLatin1(kTime), {{"牛肉麵"}, {"------"}, {"炒飯"}, {"---"}, {"湯"}});
    const QString dump = printList();
    EXPECT_TRUE(dump.contains(QStringLiteral(" pages=2 "))) << dump.left(200).toStdString();
    const QStringList texts = dumpTexts(dump);
    EXPECT_TRUE(texts.contains(QStringLiteral("      (續次頁)")));
    // The second page repeats the title and the order id with "(續)".
    EXPECT_TRUE(texts.contains(QStringLiteral("熱炒出菜單-0001  A1-1 (續)")));
    EXPECT_EQ(bodyCells(dump), (QStringList{QStringLiteral("牛肉麵|1"), QStringLiteral("炒飯|1"), QStringLiteral("湯|1")}));
    EXPECT_TRUE(dump.contains(QStringLiteral("\np2 row"))) << "the rest on the second page";
    EXPECT_TRUE(dump.contains(QStringLiteral("line x=100 "))) << "the separator starts 100 twips in";
}

// The same lines as in the 58-mm SortModes, without 麵線.
TEST_P(KitchenList, SortModes) {
    addOrder({});
    addRound(QStringLiteral("A1-1"), QString::fromLatin1(kTime),
             {{"炒飯", 1, "", 100, -1, nullptr, nullptr, "K1", nullptr, nullptr, 3, "HOT", "B"},
              {"牛肉麵", 1, "", 100, -1, nullptr, nullptr, "K1", nullptr, nullptr, 2, "HOT", "A"},
              {"炒飯", 2, "", 100, -1, nullptr, nullptr, "K1", nullptr, nullptr, 3, "HOT", "B"},
              {"湯", 1, "", 50, -1, nullptr, nullptr, "K1", nullptr, nullptr, 1, "HOT", "B"}});
    const struct {
        const char* mode;
        const char* noSort;
        QStringList rows;
    } cases[] = {
        {"", "", {"炒飯|1", "牛肉麵|1", "炒飯|2", "湯|1"}},
        {"T", "", {"湯|1", "牛肉麵|1", "炒飯|1", "炒飯|2"}},
        {"T", "Y", {"炒飯|1", "牛肉麵|1", "炒飯|2", "湯|1"}},
        {"Y", "", {"牛肉麵|1", "湯|1", "炒飯|3"}},
        {"G", "", {"牛肉麵|1", "湯|1", "炒飯|3"}},
        {"NAME", "", {"湯|1", "炒飯|3", "牛肉麵|1"}},
        {"II", "", {"湯|1", "炒飯|3", "牛肉麵|1"}},
    };
    for (const auto& c : cases) {
        setParam(QStringLiteral("KPSortByType"), QString::fromLatin1(c.mode));
        unloadKitchenSlipForm();
        const QString dump = printList(QString::fromLatin1(c.noSort));
        EXPECT_EQ(bodyCells(dump), c.rows) << "mode " << c.mode << " noSort " << c.noSort;
    }
}

TEST_P(KitchenList, OrderFormAndRowRules) {
    setRegistry(QStringLiteral("KPortFORM"), QStringLiteral("Y"));
    // KPItemRed2 Y turns a quantity above 1 red on the 80-mm list, unlike the 58-mm list.
    setParam(QStringLiteral("KPItemRed2"), QStringLiteral("Y"));
    addOrder({});
    addRound(QStringLiteral("A1-1"), QString::fromLatin1(kTime),
             {{"牛肉麵", 2, "", 100, -1, "少辣"}, {"龍蝦", 1, "", 800, -1, nullptr, "時價"}, {"招待湯", 1, "", 50, 0},
              {"套餐", 1, "S1"}, {"沙拉", 1, "S2", 0}});
    const QString dump = printList();
    EXPECT_EQ(dumpCells(dump).value(0), QStringLiteral("      品名|數量|金額"));
    // The caption 時價 is followed by the price in brackets: "龍蝦-時價(800)", amount 1 × 800.
    EXPECT_EQ(bodyCells(dump), (QStringList{QStringLiteral("牛肉麵 -[少辣]|2|200"), QStringLiteral("龍蝦-時價(800)|1|800"),
                                            QStringLiteral("招待湯[招]|1|0"), QStringLiteral("套餐|1|100"),
                                            QStringLiteral(" -沙拉|1|0")}));
    // A quantity above 1 with KPItemRed2: red on before the row, black after.
    const qsizetype redOn = dump.indexOf(QStringLiteral("font=\"8 cpi (RED)\" size=12"));
    const qsizetype row = dump.indexOf(QStringLiteral("cells=\"牛肉麵"));
    const qsizetype redOff = dump.indexOf(QStringLiteral("font=\"8 cpi\" size=12"));
    EXPECT_TRUE(redOn >= 0 && redOn < row && row < redOff) << dump.toStdString();
    // The bell is a "C" written in the control font.
    EXPECT_TRUE(dumpTexts(dump).contains(QStringLiteral("C"))) << "the bell";
    EXPECT_TRUE(dump.contains(QStringLiteral("font=\"control\""))) << "the bell's driver font";
}

TEST_P(KitchenList, RedTitlesByAreaAndDepartment) {
    // A red area: the "<RED>" line in the red driver font before the title.
    addArea(1, QStringLiteral("RED"));
    addOrder({});
    addRound(QStringLiteral("A1-1"), QString::fromLatin1(kTime), {{"牛肉麵"}});
    const QString area = printList();
    EXPECT_TRUE(area.contains(QStringLiteral("font=\"8 cpi (RED)\" size=8 bold=0 align=L color=FF0000 \"<RED>\""))) << area.toStdString();

    // A red department: the title between a red and a black switch, no <RED> line.
    requireConnection().execute(QStringLiteral("UPDATE TBLAREA SET Remark = ''"));
    requireConnection().execute(QStringLiteral("UPDATE xxCODE SET Remark = 'RED' WHERE Code = 'HOT'"));
    const QString dept = printList();
    EXPECT_FALSE(dept.contains(QStringLiteral("<RED>")));
    const qsizetype on = dept.indexOf(QStringLiteral("font=\"8 cpi (RED)\" size=8"));
    // This is the second print of the test, so its number is 0002.
    const qsizetype title = dept.indexOf(QStringLiteral("熱炒出菜單-0002"));
    const qsizetype off = dept.indexOf(QStringLiteral("font=\"8 cpi\" size=8"));
    EXPECT_TRUE(on >= 0 && on < title && title < off) << dept.toStdString();
    // The red title line is the printer name, five blanks and then the title.
    EXPECT_TRUE(dept.contains(QStringLiteral("color=FF0000 \"") + printer_ + QStringLiteral("     熱炒出菜單-0002\"")));
}

TEST_P(KitchenList, LogModeWritesTheJobNameIntoThePrintersLog) {
    // LogMode Y appends a line to "<printer>.log" for each printed list.
    setParam(QStringLiteral("LogMode"), QStringLiteral("Y"));
    addOrder({});
    addRound(QStringLiteral("A1-1"), QString::fromLatin1(kTime), {{"牛肉麵"}});
    printList();
    const QString log = fileText(printer_ + QStringLiteral(".log"));
    // The line ends with printer, department, table and list number, and then CRLF.
    EXPECT_TRUE(log.endsWith(QStringLiteral(" => [出單機_%1][部門_熱炒][桌次_A1-1] 總單號:0001\r\n").arg(printer_)))
        << log.toStdString();
    // The time stamp is the fixture's clock.
    EXPECT_TRUE(log.startsWith(QStringLiteral("2026-12-14 12:34:56")));
}

// Runs every test of the fixture on each database backend.
QDX_SCHEMA_DB_BACKENDS(KitchenList);

} // namespace
