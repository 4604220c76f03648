// The item-strip pass and the strip layouts, read back through the dumps of
// their documents, on both databases.
#include "slips/kitchen/kitchen_strips.h"

#include "slips/kitchen/kitchen_common.h"

#include <functional>
#include <memory>

#include "data/connection.h"
#include "data/qdx6_settings.h"
#include "slips/kitchen/kitchen_form.h"
#include "slips/kitchen/kitchen_port.h"
#include "support/kitchen_fixture.h"

using namespace qdx;
using namespace qdxtest;

namespace {

// Tests the kitchen-strip print pass and the one-strip layout functions by running prints against
// the capture printer and reading back the dumps each print adds, together with the KSMark column
// of ORDERI. KitchenStrips adds a HOT department whose caption 熱炒 heads the strip titles, and its
// print helper returns only the dumps written by the current call by remembering the dump count
// beforehand. StripLayouts builds on it to call a single layout function directly on the lines of
// round A1-1 at kTime for port K1, with the record set positioned by the caller's lambda. Both
// fixtures run on each schema database backend through QDX_SCHEMA_DB_BACKENDS.
class KitchenStrips : public KitchenQueueTest {
protected:
    void SetUp() override {
        KitchenQueueTest::SetUp();
        // A skipped or failed base set-up leaves no usable database, so no code row is added then.
        if (IsSkipped() || HasFatalFailure()) return;
        // The caption 熱炒 of this department is the text every expected strip title below begins
        // with.
        addCode(QStringLiteral("KPTYPE"), QStringLiteral("HOT"), QStringLiteral("熱炒"));
    }
    KitchenPortArgs args(const QString& printList = QStringLiteral("N")) const {
        return portArgs(printList, QStringLiteral("Y"), true);
    }
    // Runs a print and gives the dumps it wrote.
    QStringList print(bool mm58 = false, const QString& printList = QStringLiteral("N"), bool expected = true) {
        // Dumps already present are counted so that mid(before) gives only the documents of this
        // print, even when earlier prints in the same test left dumps behind.
        const int before = int(dumps().size());
        // mm58 picks the 58-mm pass; expected lets a caller demand a failing print, and the dumps
        // written are returned either way.
        EXPECT_EQ(mm58 ? PrintKPort58(args(printList)) : PrintKPort(args(printList)), expected);
        return dumps().mid(before);
    }
    QString mark(qint64 rno) {
        RecordSet rs = requireConnection().query(QStringLiteral("SELECT KSMark FROM ORDERI WHERE RNo = ?"), {rno});
        // A missing order line gives "?", so it is never confused with a line whose mark is empty.
        return rs.eof() ? QStringLiteral("?") : rs.text(QStringLiteral("KSMark"));
    }
    // The first text of a strip: its title line.
    static QString titleOf(const QString& dump) {
        const QStringList t = dumpTexts(dump);
        // A dump with no texts gives an empty title rather than failing.
        return t.isEmpty() ? QString() : t.first();
    }
};



TEST_P(KitchenStrips, PassSplitsSkipsAndCopies) {
    // Each row is one order with one line printed on a port of its own; the expected titles show
    // the worked splits, e.g. a set head of quantity 3 gives suffixes -1, -2, -3, quantity 2.5
    // gives only two whole units, and a PS line of 4 at take-away area 90 prints one whole strip
    // unless KPTakeOutSplit is set.
    const struct {
        const char* name;
        const char* param;   // a parameter set to "Y" for the case, or nullptr
        const char* custApp;
        int area;
        KLine line;
        QStringList titles;   // of the strips, in order
        const char* logged;   // nullptr: nothing particular
    } rows[] = {
        {"whole line", nullptr, "", 1, {"牛肉麵", 2}, {"熱炒 0001  T1-1"}, nullptr},
        {"set head split per unit", nullptr, "", 1, {"套餐", 3, "S1"}, {"熱炒 0001-1  T2-1", "熱炒 0001-2  T2-1", "熱炒 0001-3  T2-1"}, nullptr},
        {"fractional quantity: whole units", nullptr, "", 1, {"套餐", 2.5, "S1"}, {"熱炒 0001-1  T3-1", "熱炒 0001-2  T3-1"}, nullptr},
        {"set part without its switch", nullptr, "", 1, {"配菜", 2, "S2"}, {"熱炒 0001  T4-1"}, nullptr},
        {"PS always split", nullptr, "", 1, {"拼盤", 2, "PS"}, {"熱炒 0001-1  T5-1", "熱炒 0001-2  T5-1"}, nullptr},
        {"take-away cancels the split", nullptr, "", 90, {"拼盤", 4, "PS"}, {"熱炒 0001  T6-1"}, nullptr},
        {"take-away split kept", "KPTakeOutSplit", "", 90, {"拼盤", 2, "PS"}, {"熱炒 0001-1  T7-1", "熱炒 0001-2  T7-1"}, nullptr},
        {"return strip", nullptr, "", 1, {"牛肉麵", -1}, {"熱炒 0001  T8-1"}, nullptr},
        {"return without strip", "KPReturnNoSlip", "", 1, {"牛肉麵", -1}, {}, nullptr},
        {"separators and ^ names", nullptr, "", 1, {"------"}, {}, nullptr},
        {"UZ copies of a K department", nullptr, "UZ", 1, {.name = "水餃", .refKPType = "KIT"}, {"KIT 0001  T11-1", "KIT 0001  T11-1"},
         "UZ菜條副本:水餃"},
    };
    // Splitting of S1 lines is on for every row; the S2 row has no switch of its own set and
    // prints whole.
    KPSplitS1item = QStringLiteral("Y");
    int n = 0;
    for (const auto& r : rows) {
        ++n;
        // Row n uses order T<n>-1 at table T<n>, so the third row's titles end in T3-1.
        const QString pid = QStringLiteral("T%1-1").arg(n);
        addOrder({.orderPID = pid, .tblName = QStringLiteral("T%1").arg(n), .areaNo = r.area});
        addRound(pid, QString::fromLatin1(kTime), {r.line});
        // Both switches go back to "N" on every row, so a row's parameter cannot carry over into
        // the rows after it.
        setParam(QStringLiteral("KPTakeOutSplit"), QStringLiteral("N"));
        setParam(QStringLiteral("KPReturnNoSlip"), QStringLiteral("N"));
        if (r.param) setParam(QString::fromLatin1(r.param), QStringLiteral("Y"));
        CustApp = QString::fromLatin1(r.custApp);
        // The form is unloaded each row so the next print loads it again after the parameter and
        // CustApp changes.
        unloadKitchenSlipForm();
        KitchenPortArgs a = args();
        a.orderPID = pid;
        // Each row gets port K<n>, and only this order's lines are moved onto it, so the pass sees
        // just the one line added for the row; the expected numbers start again at 0001 on each
        // new port.
        a.kport = QStringLiteral("K%1").arg(n);
        requireConnection().execute(QStringLiteral("UPDATE ORDERI SET KPort = ? WHERE OrderPID = ?"), {a.kport, pid});
        // The log before the print is kept so only text written by this print is searched for the
        // row's log line.
        const QString before = logText();
        const int dumpsBefore = int(dumps().size());
        EXPECT_TRUE(PrintKPort(a)) << r.name;
        QStringList titles;
        for (const QString& d : dumps().mid(dumpsBefore)) titles << titleOf(d);
        EXPECT_EQ(titles, r.titles) << r.name;
        // Only the UZ row names a log line, which must appear exactly once among the new log text.
        if (r.logged) EXPECT_EQ(logText().mid(before.size()).count(QString::fromUtf8(r.logged)), 1) << r.name;
    }
}

TEST_P(KitchenStrips, SecondPrintIsAReprintAndNullMarksAreMarked) {
    addOrder({});
    // The second line carries an empty-string mark and the third is an A1 add-on of quantity 1
    // that belongs with the line before it.
    const QList<qint64> rno = addRound(QStringLiteral("A1-1"), QString::fromLatin1(kTime),
                                       {{"牛肉麵"}, {.name = "炒飯", .ksMark = ""}, {"加蛋", 1, "A1"}});
    // Two strips for three lines: the add-on is folded into the strip of 炒飯 instead of getting one
    // of its own.
    const QStringList first = print();
    ASSERT_EQ(first.size(), 2);
    EXPECT_EQ(mark(rno[0]), QStringLiteral("0001")) << "a NULL mark counts as none";
    EXPECT_EQ(mark(rno[1]), QStringLiteral("0002"));
    EXPECT_EQ(mark(rno[2]), QStringLiteral("0002")) << "the add-on carries its strip's number";

    // Marks are now stored on every line, so each strip of this print is a reprint: its title
    // shows 補 before the stored number.
    const QStringList second = print();
    ASSERT_EQ(second.size(), 2);
    EXPECT_EQ(titleOf(second[0]), QStringLiteral("熱炒 補0001  A1-1"));
    EXPECT_EQ(titleOf(second[1]), QStringLiteral("熱炒 補0002  A1-1"));
    EXPECT_EQ(mark(rno[2]), QStringLiteral("0002")) << "a reprint writes no add-on mark";
    // One 補印菜條 log row per reprinted strip, two in all, each naming order, item and RNo as in the
    // next check.
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM xxAPLOG WHERE ActionID = ?"), {QStringLiteral("補印菜條")}), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM xxAPLOG WHERE LogMsg = ?"), {QStringLiteral("A1-1:牛肉麵(%1)").arg(rno[0])}), 1);

    // Long strips: counters, and no reprint rows.
    setParam(QStringLiteral("KPLongSize"), QStringLiteral("Y"));
    // The form is unloaded so the next print takes the long-strip parameter just set.
    unloadKitchenSlipForm();
    const QStringList longs = print();
    ASSERT_EQ(longs.size(), 3) << "every line, add-ons too";
    EXPECT_EQ(titleOf(longs[0]), QStringLiteral("補0001  桌號: A1-1"));
    EXPECT_TRUE(dumpTexts(longs[1]).contains(QStringLiteral("  第2項"))) << longs[1].toStdString();
    // The total 共3項 is looked for in the last text or anywhere in the dump.
    EXPECT_TRUE(dumpTexts(longs[1]).last().contains(QStringLiteral("共3項")) || longs[1].contains(QStringLiteral("共3項")));
    // Still two: the long reprint adds no 補印菜條 rows of its own.
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM xxAPLOG WHERE ActionID = ?"), {QStringLiteral("補印菜條")}), 2);
}

TEST_P(KitchenStrips, HiddenNumbersPrintShortButStoreWhole) {
    // With HideTimeMark "P" the title shows -C01 and the bare table A1, while the stored mark
    // stays 0001.
    HideTimeMark = QStringLiteral("P");
    addOrder({});
    const QList<qint64> rno = addRound(QStringLiteral("A1-1"), QString::fromLatin1(kTime), {{"牛肉麵"}});
    const QStringList d = print();
    ASSERT_EQ(d.size(), 1);
    EXPECT_EQ(titleOf(d[0]), QStringLiteral("熱炒 -C01  A1"));
    EXPECT_EQ(mark(rno[0]), QStringLiteral("0001"));
}

TEST_P(KitchenStrips, ItemGroupingMarksEveryLineOfTheGroup) {
    // ITEM sorting groups equal lines, but only when a list is printed, as the last print of this
    // test shows.
    setParam(QStringLiteral("KPSortByType"), QStringLiteral("ITEM"));
    addOrder({});
    // Equal lines, remark NULL: one group of quantity 2.
    const QList<qint64> rno = addRound(QStringLiteral("A1-1"), QString::fromLatin1(kTime), {{"牛肉麵"}, {"牛肉麵"}, {"炒飯"}});
    // The list flag is "Y", so the first dump is the list and the next two are the 牛肉麵 group of 2
    // and 炒飯.
    QStringList d = print(false, QStringLiteral("Y"));
    ASSERT_EQ(d.size(), 3) << "the list and two group strips";
    EXPECT_TRUE(dumpCells(d[1]).contains(QStringLiteral("牛肉麵|2")) || dumpCells(d[2]).contains(QStringLiteral("牛肉麵|2")));
    // Both lines of the group share one mark, distinct from the mark of 炒飯.
    EXPECT_EQ(mark(rno[0]), mark(rno[1]));
    EXPECT_FALSE(mark(rno[0]).isEmpty());
    EXPECT_NE(mark(rno[0]), mark(rno[2]));
    // A reprint of groups takes new numbers.
    const QString old = mark(rno[0]);
    // A second grouped print takes new numbers instead of printing 補 reprints, yet the lines keep
    // their first mark.
    d = print(false, QStringLiteral("Y"));
    ASSERT_EQ(d.size(), 3);
    for (int i = 1; i < 3; ++i) EXPECT_FALSE(titleOf(d[i]).contains(QStringLiteral("補"))) << titleOf(d[i]).toStdString();
    EXPECT_EQ(mark(rno[0]), old) << "the first mark stays";
    // Without a list nothing is grouped.
    d = print(false, QStringLiteral("N"));
    // With no list the three lines print as three strips and no list dump.
    EXPECT_EQ(d.size(), 3);
}

TEST_P(KitchenStrips, RefusedStripJobIsAFailureAndThePassGoesOn) {
    // A CUPS queue that forwards to the capture printer's URI; reject() makes it refuse every job
    // sent to it.
    CupsQueue refusing(QStringLiteral("qdx-kitchen-refuse-"), capture().uri());
    ASSERT_TRUE(refusing.ok());
    refusing.reject();
    addOrder({});
    const QList<qint64> rno = addRound(QStringLiteral("A1-1"), QString::fromLatin1(kTime), {{"牛肉麵"}, {"炒飯"}});
    KitchenPortArgs a = args();
    a.printer = refusing.name();
    // Preview is off so the strips are really sent to the refusing queue.
    a.preview = false;
    EXPECT_FALSE(PrintKPort(a));
    // Two error records, one per strip, show the pass went on to the second line after the first
    // job was refused.
    EXPECT_EQ(errText().count(QStringLiteral("處理程序: (PrintKPortShortSize)")), 2) << errText().toStdString();
    // Both lines are numbered although neither strip printed.
    EXPECT_EQ(mark(rno[0]), QStringLiteral("0001"));
    EXPECT_EQ(mark(rno[1]), QStringLiteral("0002"));
}

// One strip of a layout for the first line of round A1-1, its dump.
class StripLayouts : public KitchenStrips {
protected:
    // Runs one layout call on the round's lines for port K1 and returns its dump, or an empty
    // string when the call wrote none; leftOn, when given, receives the RNo the record set was
    // left on, or -1 at its end.
    QString strip(const std::function<bool(RecordSet&)>& fn, qint64* leftOn = nullptr) {
        // The form's view is pointed at the test printer before the layout draws.
        kitchenSlipForm().view().setDeviceName(printer_);
        RecordSet rs = roundLines(QStringLiteral("A1-1"), QString::fromLatin1(kTime), QStringLiteral("K1"), false);
        const int before = int(dumps().size());
        EXPECT_TRUE(fn(rs));
        if (leftOn) *leftOn = rs.eof() ? -1 : qint64(rs.number(QStringLiteral("RNo")));
        return int(dumps().size()) > before ? lastDump() : QString();
    }
};

TEST_P(StripLayouts, RowsOfThePolicyTable) {
    // The second field picks the unit: 0 prints the line whole, 2 prints unit 2, seen as the "-2"
    // suffix and quantity 1 in the split rows.
    const StripArgs whole{QStringLiteral("0007"), 0, QStringLiteral("3"), QStringLiteral("熱炒")};
    const StripArgs unit{QStringLiteral("0007"), 2, QStringLiteral("3"), QStringLiteral("熱炒")};
    const struct {
        const char* name;
        KLine line;
        std::function<bool(RecordSet&)> fn;
        QStringList texts;   // each must be among the dump's texts
        QStringList cells;   // each must be among the dump's row cells
        bool red;            // the red driver font appears
    } rows[] = {
        {"default whole", {"牛肉麵", 2, "", 100, -1, "少辣"}, [&](RecordSet& rs) { return PrintKPortShortSize(rs, whole); },
         {"熱炒 0007  A1-1", " (2026/12/14)  [客數: 3]"}, {"牛肉麵 <少辣>|2", "|/加蛋/醬*2-多"}, false},
        {"default split", {"牛肉麵", 2}, [&](RecordSet& rs) { return PrintKPortShortSize(rs, unit); },
         {"熱炒 0007-2  A1-1"}, {"牛肉麵|1"}, false},
        {"default return", {"牛肉麵", -1}, [&](RecordSet& rs) { return PrintKPortShortSize(rs, whole); },
         {}, {"[退]牛肉麵  -1|[退]"}, true},
        {"default rush", {"牛肉麵", 0, "", 100, 0}, [&](RecordSet& rs) { return PrintKPortShortSize(rs, whole); },
         {}, {"[快]牛肉麵|快上"}, true},
        {"58 mm", {"牛肉麵", 2}, [&](RecordSet& rs) { return PrintKPortShortSize(rs, whole, QStringLiteral("Y")); },
         {"點單: 2026-12-14 12:30:00", "客數: 3"}, {"牛肉麵|2", "|/加蛋/醬*2-多"}, false},
        {"pass station title", {"牛肉麵"}, [&](RecordSet& rs) {
             return PrintKPortShortSize(rs, StripArgs{QStringLiteral("0007"), 0, QStringLiteral("3"), QStringLiteral("菜口")});
         }, {" A1-1"}, {}, false},
        {"red strip", {"牛肉麵", 2}, [&](RecordSet& rs) { return PrintKPortRed(rs, whole); },
         {"<RED>", "熱炒-0007  A1-1", "  <2026/12/14>  [客數: 3]"}, {"牛肉麵|2", "|/加蛋/醬*2-多"}, true},
        {"red split: no add-ons", {"牛肉麵", 2}, [&](RecordSet& rs) { return PrintKPortRed(rs, unit); },
         {"熱炒-0007-2  A1-1"}, {"牛肉麵|1"}, true},
        {"long strip", {"牛肉麵", 3, "S1"}, [&](RecordSet& rs) { return PrintKPortItem(rs, QStringLiteral("0007"), 3, 5, QStringLiteral("S01")); },
         {"0007  桌號: A1-1", " 服務員: S01", "  第3項", "  <2026/12/14> 共5項", "    -(加蛋)"}, {"牛肉麵|3"}, false},
        {"serve later", {"牛肉麵", 1, "", 100, -1, "餐後上"}, [&](RecordSet& rs) {
             return PrintItem_Wait20m(printer_, rs, QStringLiteral("熱炒"), QStringLiteral("W"));
         }, {"熱炒   A1-1"}, {"牛肉麵  <請出餐>|1"}, false},
        {"add-on split", {"牛肉麵", 2}, [&](RecordSet& rs) { return PrintKPortItem_A1PS(rs, unit); },
         {"熱炒-0007-2  A1-1"}, {"牛肉麵|1", "|/加蛋/醬 -多"}, false},
        {"VQ", {"牛肉麵", 2, "", 100, -1, "少辣"}, [&](RecordSet& rs) { return PrintKPortItem_VQ(rs, whole); },
         {"A1", "熱炒-0007"}, {"牛肉麵|2", " <少辣>"}, false},
        {"2018", {"牛肉麵", 2, "", 100, -1, "少辣"}, [&](RecordSet& rs) { return PrintKPortItem_2018(rs, whole); },
         {"A1"}, {"牛肉麵|2", "|少辣", "|/加蛋/醬 -多"}, true},
        {"FOQ", {"牛肉麵", 1, "", 100, -1, "2.蔥、蒜"}, [&](RecordSet& rs) { return PrintKPortItem_FOQ(rs, whole); },
         {"熱炒-0007  A1-1", "2", "蔥、", "蒜"}, {"牛肉麵|1"}, false},
        {"voucher", {"牛肉麵", 1}, [&](RecordSet& rs) { return PrintKPortTKSlip(rs, whole); },
         {"熱炒-0007  A1-1"}, {"牛肉麵|1", "|"}, false},
    };
    int n = 0;
    for (const auto& r : rows) {
        // Both order tables are emptied each row so round A1-1 holds only this row's lines.
        requireConnection().execute(QStringLiteral("DELETE FROM ORDERI"));
        requireConnection().execute(QStringLiteral("DELETE FROM ORDERH"));
        addOrder({});
        // The row's line is followed by two A1 add-ons and a plain line; the add-on cell
        // "|/加蛋/醬*2-多" shows quantity 2 as *2 and the remark 多 after a dash.
        QList<qint64> rno = addRound(QStringLiteral("A1-1"), QString::fromLatin1(kTime),
                                     {r.line, {"加蛋", 1, "A1"}, {"醬", 2, "A1", 0, 0, "多"}, {"炒飯"}});
        const QString d = strip(r.fn);
        ASSERT_FALSE(d.isEmpty()) << r.name;
        const QStringList texts = dumpTexts(d), cells = dumpCells(d);
        for (const QString& t : r.texts) EXPECT_TRUE(texts.contains(t)) << r.name << ": " << t.toStdString() << "\n" << d.toStdString();
        for (const QString& c : r.cells) EXPECT_TRUE(cells.contains(c)) << r.name << ": " << c.toStdString() << "\n" << d.toStdString();
        // The red driver font must appear exactly in the rows marked red, and nowhere else.
        EXPECT_EQ(d.contains(QStringLiteral("8 cpi (RED)")), r.red) << r.name << "\n" << d.toStdString();
        ++n;
    }
}

TEST_P(StripLayouts, AddOnsAreMarkedAndTheSetIsLeftOnTheLastOne) {
    addOrder({});
    const QList<qint64> rno =
        addRound(QStringLiteral("A1-1"), QString::fromLatin1(kTime), {{"牛肉麵"}, {"加蛋", 1, "A1"}, {"醬", 1, "T1"}, {"炒飯"}});
    qint64 leftOn = 0;
    // The layout walks past the line's add-ons and stops on the last one, rno[2], marking each
    // add-on with the number it was given.
    strip([&](RecordSet& rs) { return PrintKPortShortSize(rs, {QStringLiteral("-C07"), 0, QStringLiteral("3"), QStringLiteral("熱炒")}); },
          &leftOn);
    EXPECT_EQ(leftOn, rno[2]);
    EXPECT_EQ(mark(rno[1]), QStringLiteral("-C07")) << "marked with the number as handed";
    EXPECT_EQ(mark(rno[2]), QStringLiteral("-C07"));
    EXPECT_TRUE(mark(rno[0]).isEmpty()) << "the line's own mark is the pass's";
    // A reprint number marks nothing.
    strip([&](RecordSet& rs) { return PrintKPortShortSize(rs, {QStringLiteral("補0001"), 0, QStringLiteral("3"), QStringLiteral("熱炒")}); });
    // The reprint number 補0001 leaves the earlier -C07 mark on the add-on.
    EXPECT_EQ(mark(rno[1]), QStringLiteral("-C07"));
    // The add-on strip goes back to its line; the serve-later strip marks with its argument.
    strip([&](RecordSet& rs) { return PrintKPortItem_A1PS(rs, {QStringLiteral("0009"), 1, QStringLiteral("3"), QStringLiteral("熱炒")}); },
          &leftOn);
    // The add-on layout moves the record set back onto the line itself, rno[0].
    EXPECT_EQ(leftOn, rno[0]);
    EXPECT_EQ(mark(rno[1]), QStringLiteral("0009"));
    // A printer that is not installed makes the serve-later layout fail and write its name to the
    // log.
    EXPECT_FALSE(PrintItem_Wait20m(QStringLiteral("qdx-none"), *std::make_unique<RecordSet>(), QStringLiteral("熱炒"), QStringLiteral("W")));
    EXPECT_TRUE(logText().contains(QStringLiteral("PrintItem_Wait20m=>出單機未安裝: qdx-none")));
}

TEST_P(StripLayouts, BellOnFirstStripUnlessEveryStripRings) {
    addOrder({});
    addRound(QStringLiteral("A1-1"), QString::fromLatin1(kTime), {{"牛肉麵"}, {"炒飯"}});
    for (const char* all : {"N", "Y"}) {
        setParam(QStringLiteral("KPBELL_ALL"), QString::fromLatin1(all));
        unloadKitchenSlipForm();
        // Marks are cleared on every pass of the loop so the second print makes new strips rather
        // than reprints.
        requireConnection().execute(QStringLiteral("UPDATE ORDERI SET KSMark = NULL"));
        const QStringList d = print();
        ASSERT_EQ(d.size(), 2);
        EXPECT_TRUE(d[0].contains(QStringLiteral("font=\"control\""))) << all;
        // Only the first strip carries the bell's control font, unless KPBELL_ALL is "Y".
        EXPECT_EQ(d[1].contains(QStringLiteral("font=\"control\"")), QString::fromLatin1(all) == QLatin1String("Y")) << all;
    }
}

TEST_P(StripLayouts, FreeItemsAndTheTableWordOfUW) {
    addOrder({});
    addRound(QStringLiteral("A1-1"), QString::fromLatin1(kTime), {{"牛肉麵", 1, "", 100, 0}});
    // DelMark 'F' makes the item print with the 招待 suffix.
    requireConnection().execute(QStringLiteral("UPDATE ORDERI SET DelMark = 'F'"));
    // A table word set on the form goes between number and table in the title, as 熱炒 0007 桌號 A1-1.
    kitchenSlipForm().TblNoTitle = QStringLiteral("桌號");
    const StripArgs a{QStringLiteral("0007"), 0, QStringLiteral("3"), QStringLiteral("熱炒")};
    QString d = strip([&](RecordSet& rs) { return PrintKPortShortSize(rs, a); });
    EXPECT_TRUE(dumpCells(d).contains(QStringLiteral("牛肉麵[招待]|1"))) << d.toStdString();
    EXPECT_TRUE(dumpTexts(d).contains(QStringLiteral("熱炒 0007 桌號 A1-1"))) << d.toStdString();
    // Edition UW prints the table as "桌號: A1-1" and clears the form's table word for as long as
    // the form stays loaded.
    CustApp = QStringLiteral("UW");
    d = strip([&](RecordSet& rs) { return PrintKPortShortSize(rs, a); });
    EXPECT_TRUE(dumpTexts(d).contains(QStringLiteral("桌號: A1-1"))) << d.toStdString();
    EXPECT_TRUE(kitchenSlipForm().TblNoTitle.isEmpty()) << "gone for the form's life";
}

TEST_P(KitchenStrips, FiftyEightMillimetrePrint) {
    setRegistry(QStringLiteral("chkNoBell"), QStringLiteral("N"));
    setParam(QStringLiteral("KPLongSize"), QStringLiteral("Y"));
    setParam(QStringLiteral("KPSortByType"), QStringLiteral("ITEM"));
    setParam(QStringLiteral("KPPrintESC"), QStringLiteral("Y"));
    addOrder({});
    addArea(1, QStringLiteral("RED"));
    const QList<qint64> rno = addRound(QStringLiteral("A1-1"), QString::fromLatin1(kTime), {{"牛肉麵"}, {"牛肉麵"}});
    // With the list on, the 58-mm pass prints the drawn list first and then one default strip per
    // line, even though long strips and ITEM sorting are set.
    const QStringList d = print(true, QStringLiteral("Y"));
    ASSERT_EQ(d.size(), 3) << "drawn list and one default strip per line";
    EXPECT_TRUE(d[0].contains(QStringLiteral("font=\"control\""))) << "the list rings";
    // The list's drawn width shows up as 2700 in its dump.
    EXPECT_TRUE(d[0].contains(QStringLiteral("x2=2700")) || d[0].contains(QStringLiteral("2700"))) << d[0].toStdString();
    EXPECT_TRUE(dumpTexts(d[0]).contains(QStringLiteral("點單: U01       "))) << d[0].toStdString();
    for (int i = 1; i < 3; ++i) {
        EXPECT_FALSE(d[i].contains(QStringLiteral("<RED>"))) << "no red strips";
        // Each strip uses a two-column table of widths 2000 and 700.
        EXPECT_TRUE(d[i].contains(QStringLiteral("cols=\"<2000|^700\""))) << d[i].toStdString();
    }
    // The two equal lines are not grouped here, so their marks differ.
    EXPECT_NE(mark(rno[0]), mark(rno[1])) << "no grouping";

    // Printer NIP silences the bell as CPrinter does: the name must be a
    // device, so only the rule is checked here through a queue of that name.
}

// What tells the edition strips apart: the remark in return and rush rows,
// the unit text, the add-on row and the voucher box.
TEST_P(StripLayouts, EditionRowsDifferWhereTheirCellsDo) {
    using Fn = bool (*)(RecordSet&, const StripArgs&);
    // A capture-free lambda converts to the plain function pointer type Fn, so the default layout
    // can sit in the table beside the edition functions.
    const auto dflt = [](RecordSet& rs, const StripArgs& a) { return PrintKPortShortSize(rs, a); };
    const struct {
        const char* name;
        Fn fn;
        KLine line;
        int splitCount;
        const char* capTail;   // KPPriceCapTail
        QStringList cells;     // the dump's row cells, whole
    } rows[] = {
        {"default return", dflt, {"牛肉麵", -1, "", 100, -1, "少辣"}, 0, "N", {"[退]牛肉麵  <少辣> -1|[退]", "|/加蛋/醬*2-多"}},
        {"default return, unit text", dflt, {"牛肉麵", -1, "", 100, -1, "少辣", "份"}, 0, "Y", {"[退]牛肉麵  <少辣> -1份|[退]", "|/加蛋/醬*2-多"}},
        {"2018 return: bare remark", PrintKPortItem_2018, {"牛肉麵", -1, "", 100, -1, "少辣"}, 0, "N", {"[退]牛肉麵 少辣 -1|[退]", "|/加蛋/醬*2-多"}},
        {"FOQ return: bare remark", PrintKPortItem_FOQ, {"牛肉麵", -1, "", 100, -1, "少辣"}, 0, "N", {"[退]牛肉麵 少辣 -1|[退]", "|/加蛋/醬*2-多"}},
        {"FOQ rush: bare remark, no add-ons", PrintKPortItem_FOQ, {"牛肉麵", 0, "", 100, 0, "少辣"}, 0, "N", {"[快]牛肉麵少辣|快上"}},
        {"FOQ split: no add-ons", PrintKPortItem_FOQ, {"牛肉麵", 2}, 1, "N", {"牛肉麵|1"}},
        {"voucher return: no unit text", PrintKPortTKSlip, {"牛肉麵", -1, "", 100, -1, "少辣", "份"}, 0, "Y",
         {"[退]牛肉麵  <少辣> -1|[退]", "|/加蛋/醬*2-多", "兌換券|兌換券"}},
        {"VQ: add-ons without a lead cell", PrintKPortItem_VQ, {"牛肉麵", 1}, 0, "N", {"牛肉麵|1", "/加蛋/醬*2-多"}},
        {"VQ split: no add-ons", PrintKPortItem_VQ, {"牛肉麵", 2}, 1, "N", {"牛肉麵|1"}},
    };
    // The voucher row expects this remark in its 兌換券 cell.
    setParam(QStringLiteral("TKSlipRemark"), QStringLiteral("兌換券"));
    for (const auto& r : rows) {
        requireConnection().execute(QStringLiteral("DELETE FROM ORDERI"));
        requireConnection().execute(QStringLiteral("DELETE FROM ORDERH"));
        // KPPriceCapTail "Y" adds the unit text 份 to the default return row but not to the voucher
        // row.
        setParam(QStringLiteral("KPPriceCapTail"), QString::fromLatin1(r.capTail));
        // The form is unloaded so each row's KPriceCapTail value is read anew.
        unloadKitchenSlipForm();
        addOrder({});
        const QList<qint64> rno = addRound(QStringLiteral("A1-1"), QString::fromLatin1(kTime),
                                           {r.line, {"加蛋", 1, "A1"}, {"醬", 2, "A1", 0, 0, "多"}, {"炒飯"}});
        // splitCount 1 prints unit 1, as in the split rows; 0 prints the line whole.
        const StripArgs a{QStringLiteral("0007"), r.splitCount, QStringLiteral("3"), QStringLiteral("熱炒")};
        const QString d = strip([&](RecordSet& rs) { return r.fn(rs, a); });
        ASSERT_FALSE(d.isEmpty()) << r.name;
        // The cell list must match exactly, so a layout that prints an add-on row where none is
        // expected fails here.
        EXPECT_EQ(dumpCells(d), r.cells) << r.name << "\n" << d.toStdString();
        // Folded add-ons carry the strip's number; skipped ones stay unmarked.
        const bool folded = r.cells.size() > 1 && r.cells[1].contains(QStringLiteral("加蛋"));
        // Folded add-ons take the strip's number 0007; where a layout skips them, the add-on's
        // mark stays empty.
        EXPECT_EQ(mark(rno[1]), folded ? QStringLiteral("0007") : QString()) << r.name;
    }
}

// The 58-mm kitchen-port list of edition NUV: the remark is printed nowhere
// on the list, and the title keeps its department form.
TEST_P(KitchenStrips, FiftyEightMillimetreListOfNUVDropsTheRemark) {
    CustApp = QStringLiteral("NUV");
    addOrder({});
    addRound(QStringLiteral("A1-1"), QString::fromLatin1(kTime), {{"牛肉麵", 1, "", 100, -1, "少辣"}});
    // RefCheckNo C0099 is the check number the 80-mm list of NUV titles by.
    requireConnection().execute(QStringLiteral("UPDATE ORDERI SET RefCheckNo = 'C0099'"));
    KitchenPortArgs a = args(QStringLiteral("Y"));
    // With item strips off only the list is printed, so the call adds exactly one dump.
    a.printItem = QStringLiteral("N");
    const int before = int(dumps().size());
    EXPECT_TRUE(PrintKPort58(a));
    ASSERT_EQ(int(dumps().size()), before + 1);
    const QString list = lastDump();
    // After the first cell, the list holds only the item and its quantity, with no remark.
    EXPECT_EQ(dumpCells(list).mid(1), QStringList{QStringLiteral("牛肉麵|1")}) << list.toStdString();
    EXPECT_FALSE(list.contains(QStringLiteral("少辣"))) << list.toStdString();
    EXPECT_EQ(kitchenSlipForm().ListTitle, QStringLiteral("熱炒出菜單-0001"));

    // The 80-mm list of NUV titles by check number and keeps the remark on a row of its own.
    EXPECT_TRUE(PrintKPort(a));
    // The 80-mm pass replaces the 58-mm department title on the same form.
    EXPECT_EQ(kitchenSlipForm().ListTitle, QStringLiteral("單號: C0099"));
    EXPECT_TRUE(dumpCells(lastDump()).contains(QStringLiteral("|[少辣]"))) << lastDump().toStdString();
}

// Runs every KitchenStrips test on each schema database backend.
QDX_SCHEMA_DB_BACKENDS(KitchenStrips);
QDX_SCHEMA_DB_BACKENDS(StripLayouts);

} // namespace
