// The item list, token slips, table-change notice and test pages of the
// kitchen form, read back through the dump, on both databases.
#include "slips/kitchen/item_list.h"
#include "slips/kitchen/kitchen_notices.h"

#include "core/clock.h"
#include "data/connection.h"
#include "data/qdx6_settings.h"
#include "slips/kitchen/kitchen_form.h"
#include "support/kitchen_fixture.h"

using namespace qdx;
using namespace qdxtest;

namespace {

// No KPTYPE codes are added here, so item-list titles use the port id, as in "K1出菜單-0001".
class KitchenNotices : public KitchenQueueTest {
protected:
    ItemListArgs itemArgs(const QString& kport = QStringLiteral("K1")) const {
        ItemListArgs a;
        a.orderPID = QStringLiteral("A1-1");
        a.orderTime = QString::fromLatin1(kTime);
        a.kport = kport;
        a.printer = printer_;
        // "Y" prints the list. "N" only draws the number and sets the title.
        a.printList = QStringLiteral("Y");
        a.preview = true;
        return a;
    }
    static bool hasText(const QString& dump, const QString& text) { return dumpTexts(dump).contains(text); }
    // Bells: a "C" written in the control font.
    static qsizetype bells(const QString& dump) {
        qsizetype n = 0;
        for (const QString& l : dump.split(QLatin1Char('\n')))
            if (l.contains(QStringLiteral("font=\"control\"")) && l.endsWith(QStringLiteral("\"C\""))) ++n;
        return n;
    }
};

TEST_P(KitchenNotices, ItemListRowsAndCounts) {
    addOrder({});
    KLine rush{.name = "催菜", .qty = 0, .price = 0};
    KLine remark{.name = "牛肉麵", .qty = 2};
    remark.remark = "少辣";
    KLine caption{.name = "鮮魚", .priceCap = "大"};
    addRound(QStringLiteral("A1-1"), QString::fromLatin1(kTime),
             {{.name = "套餐", .type = "S1"}, {.name = "湯", .type = "S2"}, {.name = "加蛋", .type = "A1"}, remark, caption,
              {.name = "炒飯", .qty = -2}, rush, {.name = "^說明"}});
    setRegistry(QStringLiteral("chkNoBell"), QStringLiteral("Y"));
    ASSERT_TRUE(PrintListItem(itemArgs()));
    const QString dump = lastDump();
    EXPECT_EQ(dumpCells(dump), (QStringList{QStringLiteral("A1. 套餐|1"), QStringLiteral("A1.  -湯|1"),
                                            QStringLiteral("A1.  -(加蛋)|1"), QStringLiteral("A1. 牛肉麵 <少辣>|2"),
                                            QStringLiteral("A1. 鮮魚-大|1"), QStringLiteral("炒飯 退2份|退"),
                                            QStringLiteral("催菜 0份|快"), QStringLiteral("A1. ^說明|1")}))
        << dump.toStdString();
    // Items: not set parts or add-ons; lines: all but those of quantity 0 or below.
    EXPECT_TRUE(hasText(dump, QStringLiteral("總項次: 6 總數: 6"))) << dump.toStdString();
    EXPECT_EQ(dump.count(QStringLiteral("\"  ..<<通知>>.. \"")), 2);
    EXPECT_EQ(bells(dump), 1) << "the bell rings whatever chkNoBell says";
    EXPECT_EQ(kitchenSlipForm().ListTitle, QStringLiteral("K1出菜單-0001"));
    // The job name is the title followed by " ->A1-1".
    EXPECT_TRUE(dump.startsWith(QStringLiteral("document job=\"K1出菜單-0001 ->A1-1\""))) << dump.left(120).toStdString();
}

TEST_P(KitchenNotices, ItemListNumbersMarksAndEarlyEnds) {
    addOrder({});
    addRound(QStringLiteral("A1-1"), QString::fromLatin1(kTime), {{.name = "牛肉麵", .kport = "KITCHEN5"}});
    // The K2 round carries KPMark 0012, so its print is a reprint under that mark.
    addRound(QStringLiteral("A1-1"), QString::fromLatin1(kTime), {{.name = "炒飯", .kport = "K2", .kpMark = "0012"}});
    // "N" draws the number and sets the title, printing nothing.
    ItemListArgs quiet = itemArgs(QStringLiteral("KITCHEN5"));
    quiet.printList = QStringLiteral("N");
    const int before = int(dumps().size());
    EXPECT_TRUE(PrintListItem(quiet));
    EXPECT_EQ(int(dumps().size()), before);
    // The quiet call wrote no dump but still drew number 1. The next call therefore gets 0002.
    EXPECT_EQ(kitchenSlipForm().KPortSlipNo, 1);
    EXPECT_TRUE(PrintListItem(itemArgs(QStringLiteral("KITCHEN5"))));
    EXPECT_EQ(kitchenSlipForm().ListTitle, QStringLiteral("KITCHEN5出菜單-0002"));
    // A marked round is a reprint under its mark.
    EXPECT_TRUE(PrintListItem(itemArgs(QStringLiteral("K2"))));
    EXPECT_EQ(kitchenSlipForm().ListTitle, QStringLiteral("K2補印單-0012"));
    // The reprint sets KPortSlipNo to the mark, 12.
    EXPECT_EQ(kitchenSlipForm().KPortSlipNo, 12);

    const struct {
        const char* name;
        const char* orderPID;
        const char* kport;
        bool noPrinter;
        const char* log;
    } ends[] = {
        {"no printer", "A1-1", "K1", true, "廚房印表機設定錯誤(pvPrinter), 無法列印:"},
        {"no header", "ZZ-1", "K1", false, "無法讀取點單主檔:ZZ-1"},
        {"no lines", "A1-1", "K9", false, "無法讀取點單明細檔:A1-1/"},
    };
    for (const auto& e : ends) {
        ItemListArgs a = itemArgs(QString::fromLatin1(e.kport));
        a.orderPID = QString::fromUtf8(e.orderPID);
        if (e.noPrinter) a.printer.clear();
        // Only the log text added after the call is searched, so messages from earlier calls
        // cannot satisfy the check.
        const QString log = logText();
        EXPECT_FALSE(PrintListItem(a)) << e.name;
        EXPECT_TRUE(logText().mid(log.size()).contains(QString::fromUtf8(e.log))) << e.name;
    }
}

TEST_P(KitchenNotices, TokenSlipsOnePerWholeUnit) {
    addOrder({});
    // Only the K1 and K2 lines are counted: 2 + 3 - 1 + 0.5 = 4.5, giving four slips. The AK, HOT,
    // 補單 and "^說明" lines add none.
    addRound(QStringLiteral("A1-1"), QString::fromLatin1(kTime),
             {{.name = "牛肉麵", .qty = 2, .refKPType = "K1"},
              {.name = "炒飯", .qty = 3, .refKPType = "K2"},
              {.name = "退湯", .qty = -1, .refKPType = "K1"},
              {.name = "半份", .qty = 0.5, .refKPType = "K1"},
              {.name = "布丁", .qty = 4, .refKPType = "AK"},
              {.name = "熱炒", .qty = 4, .refKPType = "HOT"},
              {.name = "補", .qty = 4, .kport = "補單", .refKPType = "K1"},
              {.name = "^說明", .qty = 4, .refKPType = "K1"}});
    const struct {
        const char* orderPID;
        const char* table;
        int slips;
    } cases[] = {{"A1-1", "A1", 4}, {"NODASH", "NODASH", 0}};
    for (const auto& c : cases) {
        const int before = int(dumps().size());
        EXPECT_TRUE(PrintKListRonVis(QString::fromLatin1(c.orderPID), QString::fromLatin1(kTime), printer_)) << c.orderPID;
        ASSERT_EQ(int(dumps().size()) - before, c.slips) << "2 + 3 - 1 + 0.5 = 4.5 units: four slips";
        for (const QString& d : dumps().mid(before))
            EXPECT_EQ(dumpTexts(d), QStringList{QStringLiteral("    ") + QString::fromLatin1(c.table)});
    }
    addOrder({.orderPID = QStringLiteral("B2"), .tblName = QStringLiteral("B2")});
    addRound(QStringLiteral("B2"), QString::fromLatin1(kTime), {{.name = "牛肉麵", .refKPType = "K1"}});
    EXPECT_TRUE(PrintKListRonVis(QStringLiteral("B2"), QString::fromLatin1(kTime), printer_));
    EXPECT_EQ(dumpTexts(lastDump()), QStringList{QStringLiteral("    B2")}) << "no \"-\": the whole id";
}

TEST_P(KitchenNotices, TableChangeNoticeAndTestPages) {
    ASSERT_TRUE(PrintChgNote(printer_, QStringLiteral("A1"), QStringLiteral("B2"), QStringLiteral("兩位")));
    const QString note = lastDump();
    // The notice lists the old table, "轉到:" with the new one, the note, the current time and a
    // bell.
    EXPECT_EQ(dumpTexts(note), (QStringList{QStringLiteral("    <換桌通知>"), QStringLiteral(" A1."), QStringLiteral("     轉到: B2"),
                                            QStringLiteral("兩位"), QStringLiteral("[") + Now().toString(QStringLiteral("yyyy/MM/dd HH:mm")) + QStringLiteral("]"), QStringLiteral("C")}))
        << note.toStdString();
    // "CPrinter" is no queue here; the notice is drawn all the same, without the bell.
    const int drawn = int(dumps().size());
    // A name that is no queue still draws the notice, but without the bell.
    PrintChgNote(QStringLiteral("CPrinter"), QStringLiteral("A1"), QStringLiteral("B2"), QString());
    ASSERT_EQ(int(dumps().size()), drawn + 1);
    EXPECT_EQ(bells(lastDump()), 0);

    setRegistry(QStringLiteral("chkNoBell"), QStringLiteral("Y"));
    const struct {
        const char* name;
        bool win7;
        std::optional<double> qty;
        const char* job;
        const char* row;
    } pages[] = {
        {"TestPrint", false, std::nullopt, ".測試單號: 0101", "一二三四五六七八九_品項-價別|101"},
        {"TestPrint 7", false, 7, ".測試單號: 0007", "一二三四五六七八九_品項-價別|7"},
        {"TestPrintWin7", true, std::nullopt, ".測試單號: 0101", "一二三四五_品項-口味備註(WIN7)|101"},
    };
    for (const auto& p : pages) {
        EXPECT_TRUE(p.win7 ? TestPrintWin7(printer_, p.qty) : TestPrint(printer_, p.qty)) << p.name;
        const QString dump = lastDump();
        EXPECT_TRUE(dump.startsWith(QStringLiteral("document job=\"%1\"").arg(QString::fromUtf8(p.job)))) << p.name;
        EXPECT_EQ(dumpCells(dump).value(0), QString::fromUtf8(p.row)) << p.name;
        // Only the non-Win7 pages have the "口味/備註" row.
        EXPECT_EQ(dumpCells(dump).contains(QStringLiteral("口味/備註|")), !p.win7) << p.name;
        EXPECT_EQ(bells(dump), 1) << p.name << ": always the bell";
    }
    EXPECT_TRUE(Test_L90P35(printer_));
    const QString label = lastDump();
    // The label test page spans three pages, numbered 0001 to 0003.
    for (const char* t : {"0001桌號:測試桌-1", "0002:測試桌-1", "0003:測試桌-1", "Font(12): 六七八九十"})
        EXPECT_TRUE(hasText(label, QString::fromUtf8(t))) << t;
    EXPECT_TRUE(label.contains(QStringLiteral(" pages=3 "))) << label.toStdString();
    const int before = int(dumps().size());
    // The upper-case printer name does not match, so the call returns false and draws nothing.
    EXPECT_FALSE(Test_L90P35(printer_.toUpper())) << "names compare exactly";
    EXPECT_EQ(int(dumps().size()), before);
}

} // namespace

// Runs every test of the fixture on each database backend.
QDX_SCHEMA_DB_BACKENDS(KitchenNotices);
