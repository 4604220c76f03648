// The kitchen print as ESC/POS through the printer: the list job and the
// strip jobs byte for byte through real CUPS and the capture printer, the
// route's cases on both databases, and the item-text rules.
#include "slips/kitchen/kitchen_esc.h"

#include "core/cp950.h"
#include "data/connection.h"
#include "data/qdx6_settings.h"
#include "slips/kitchen/kitchen_form.h"
#include "slips/kitchen/kitchen_port.h"
#include "support/kitchen_fixture.h"

using namespace qdx;
using namespace qdxtest;

namespace {

// The bytes the printer should get, written out by hand.
QByteArray T(const QString& s) { return toCp950(s).raw(); }
// L ends a line with one newline byte after the text's CP950 bytes; T adds none, for text that a
// control sequence follows directly.
QByteArray L(const QString& s) { return T(s) + '\n'; }
const QByteArray kInit("\x1b\x40", 2), kLeft("\x1b\x61\x00", 3);
const QByteArray kWide("\x1b\x21\x20\x1c\x21\x04", 6), kBig("\x1b\x21\x30\x1c\x21\x0c", 6), kNormal("\x1b\x21\x00\x1c\x21\x00", 6);
const QByteArray kSp70("\x1b\x33\x46", 3), kSp20("\x1b\x33\x14", 3), kSp80("\x1b\x33\x50", 3);
const QByteArray kFeed("\x1b\x64\x01", 3), kCut("\x1b\x69\x01", 3);
const QByteArray kRule = QByteArray(42, '-') + '\n';

// `rows`: the item lines and their remark lines; `count`: the items.
QByteArray listJob(const QString& title, const QString& guest, const QList<QByteArray>& rows, int count, bool cut) {
    // The list job in print order: the title line in << >>, then the table and guest line in kBig,
    // then fixed staff and time lines, then the column head and a rule, and last the rows in
    // kWide.
    QByteArray b = kInit + kLeft + kWide + kSp70 + L(QStringLiteral(" <<") + title + QStringLiteral(">>")) + kBig +
                   L(QStringLiteral("桌次: [A1-1]  ") + guest) + kNormal + kSp70 + L(QStringLiteral(" ")) +
                   L(QStringLiteral("點單人員: ")) + L(QStringLiteral("點單時間: 2026-     印單:12:34")) + kSp20 +
                   L(QStringLiteral("               品名 x數量 ")) + kRule + kSp80 + kWide;
    // Rows go in as given, so each carries its own newline, and remark lines sit between the item
    // lines they belong to.
    for (const QByteArray& r : rows) b += r;
    // count is the number of items, not rows: the first test passes six rows, one of them the
    // remark ->不要蔥, with a count of 5.
    b += kNormal + kRule + kSp20 + T(QStringLiteral("  <本次點單共%1項>").arg(count)) + kSp70 +
         L(QStringLiteral("  <2026/12/14>")) + kFeed;
    if (cut) b += kCut;
    return b;
}

QByteArray stripJob(const QString& title, const QByteArray& itemRows, const QString& remark, bool cut) {
    // A strip holds the table in kBig, a blank line, the times and the title, a rule, the item
    // rows in kBig, an optional remark, a rule, the date, the feed and an optional cut.
    QByteArray b = kInit + kLeft + kBig + L(QStringLiteral("     [A1-1]")) + kNormal + "\n" + kSp70 +
                   L(QStringLiteral(" 點單時間:2026-          印單時間:12:34:56")) + L(QStringLiteral(" 出菜單號:") + title) +
                   kRule + kBig + itemRows;
    if (!remark.isEmpty()) b += L(QStringLiteral(" <") + remark + QStringLiteral(">"));
    b += kNormal + kRule + L(QStringLiteral("  <2026/12/14>")) + kFeed;
    if (cut) b += kCut;
    return b;
}

// A first strip row: 20 characters filled to 40 bytes.
QByteArray row40(const QString& s) {
    QByteArray b = T(s);
    // Padding counts bytes, not characters: 牛肉麵 x1 is 6 + 3 = 9 CP950 bytes and gets 31 spaces,
    // while 20 Chinese characters are 40 bytes and get none.
    return b + QByteArray(40 - b.size(), ' ') + '\n';
}

class KitchenEsc : public KitchenQueueTest {
protected:
    // Every test sets KPPrintESC and chkPrintKPortCust to Y; each test adds its own order and
    // rows.
    void SetUp() override {
        KitchenQueueTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        addCode(QStringLiteral("KPTYPE"), QStringLiteral("HOT"), QStringLiteral("熱炒"));
        setParam(QStringLiteral("KPPrintESC"), QStringLiteral("Y"));
        setRegistry(QStringLiteral("chkPrintKPortCust"), QStringLiteral("Y"));
    }
    KitchenPortArgs args(const char* list = "Y", const char* item = "Y") const {
        return portArgs(QString::fromLatin1(list), QString::fromLatin1(item), false);
    }
    // Runs the print and gives the jobs it sent.
    QList<QByteArray> print(const KitchenPortArgs& a, int expectedJobs, bool result = true) {
        const qsizetype before = capture().jobs().size();
        EXPECT_EQ(PrintKPort(a), result);
        if (expectedJobs > 0) EXPECT_TRUE(capture().waitForJobs(int(before) + expectedJobs));
        return capture().jobs().mid(before);
    }
    // Gives one text line per ORDERI row, ordered by RNo, with KPMark, KSMark and Remark. Equal
    // text before and after a print shows the route wrote no marks.
    QString dbState() const {
        QString s;
        RecordSet rs = requireConnection().queryStatic(
            QStringLiteral("SELECT RNo, KPMark, KSMark, Remark FROM ORDERI ORDER BY RNo"));
        for (; !rs.eof(); rs.moveNext())
            s += rs.text(QStringLiteral("RNo")) + QLatin1Char('|') + rs.text(QStringLiteral("KPMark")) + QLatin1Char('|') +
                 rs.text(QStringLiteral("KSMark")) + QLatin1Char('|') + rs.text(QStringLiteral("Remark")) + QLatin1Char('\n');
        return s;
    }
};

TEST_P(KitchenEsc, ListAndStripsByteForByteWithAndWithoutCut) {
    const QString long45 = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrs");
    const QString chinese20 = QStringLiteral("一二三四五六七八九十一二三四五六七八九十");
    addOrder({});
    // Five items: one with the remark 不要蔥, an A1 line printed as (加辣), a quantity of -2, a
    // 45-letter name, and a name of exactly 20 Chinese characters.
    addRound(QStringLiteral("A1-1"), QString::fromLatin1(kTime),
             {{"牛肉麵", 1, "", 100, -1, "不要蔥"}, {"加辣", 1, "A1"}, {"炒飯", -2}, {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrs"},
              {"一二三四五六七八九十一二三四五六七八九十"}});
    for (const bool cut : {false, true}) {
        SCOPED_TRACE(cut ? "cut" : "no cut");
        setParam(QStringLiteral("KPESC_CUT"), cut ? QStringLiteral("Y") : QStringLiteral("N"));
        // Settings are read when the form loads, so the form is unloaded after KPESC_CUT changes.
        unloadKitchenSlipForm();
        const QString title = cut ? QStringLiteral("熱炒補印單-0001") : QStringLiteral("熱炒出菜單-0001");
        // Marking every row as already printed under 0001 turns the second pass into a reprint:
        // the title becomes 熱炒補印單-0001 and the number is reused.
        if (cut) requireConnection().execute(QStringLiteral("UPDATE ORDERI SET KPMark = '0001'"));
        // Six jobs: one list and one strip per item; the remark gets no strip of its own.
        const QList<QByteArray> jobs = print(args(), 6);
        ASSERT_EQ(jobs.size(), 6);
        EXPECT_EQ(jobs[0], listJob(title, QStringLiteral("3位"),
                                   {L(QStringLiteral("牛肉麵 x1")), L(QStringLiteral("  ->不要蔥")), L(QStringLiteral(" (加辣)  x1")),
                                    L(QStringLiteral("炒飯 x-2")), L(long45 + QStringLiteral(" x1")), L(chinese20 + QStringLiteral(" x1"))},
                                   5, cut))
            << jobs[0].toHex(' ').toStdString();
        EXPECT_EQ(jobs[1], stripJob(title, row40(QStringLiteral("牛肉麵 x1")), QStringLiteral("不要蔥"), cut));
        EXPECT_EQ(jobs[2], stripJob(title, row40(QStringLiteral(" (加辣)  x1")), QString(), cut));
        // A negative quantity reads x-2 on the list but [退] 炒飯 -2份! on its strip.
        EXPECT_EQ(jobs[3], stripJob(title, row40(QStringLiteral("[退] 炒飯 -2份!")), QString(), cut));
        // A 45-letter name gives two strip rows of 20 letters each, with the first padded to 40
        // bytes; the quantity does not appear.
        EXPECT_EQ(jobs[4], stripJob(title, row40(long45.left(20)) + L(long45.mid(20, 20)), QString(), cut));
        EXPECT_EQ(jobs[5], stripJob(title, row40(chinese20) + L(QStringLiteral(" x1")), QString(), cut))
            << "20 Chinese characters fill the first row exactly";
    }
    EXPECT_TRUE(errText().isEmpty()) << errText().toStdString();
    EXPECT_TRUE(fileText(printerName() + QStringLiteral(".log")).isEmpty()) << "the route keeps no job log";
}

TEST_P(KitchenEsc, JobNamesAndFormState) {
    addOrder({});
    addRound(QStringLiteral("A1-1"), QString::fromLatin1(kTime), {{"牛肉麵"}});
    KitchenSlipForm& form = kitchenSlipForm();
    QStringList names;
    // The hook runs at the end of each job, so names gets the list job's name first and then the
    // strip's.
    form.view().onEndDocument = [&](PrintView& pv) { names << pv.JobName(); };
    print(args(), 2);
    EXPECT_EQ(names, (QStringList{QStringLiteral("[出單機_%1][部門_熱炒][桌次_A1-1] 總單號:0001").arg(printerName()),
                                  QStringLiteral("[出單機_%1][部門_熱炒][桌次_A1-1] 菜條號: 熱炒出菜單-0001").arg(printerName())}));
    EXPECT_EQ(form.KPortSlipNo, 1);
    EXPECT_EQ(form.ListTitle, QStringLiteral("熱炒出菜單-0001"));
    EXPECT_TRUE(form.BellDone);
}

// What each case prints (list job, strip jobs), its title, and that the
// database is left as it was.
TEST_P(KitchenEsc, RouteCases) {
    // Each case builds one order with two lines. It then checks the job count, the list title when
    // one is given, whether an xxNO row was drawn, and that ORDERI is unchanged.
    struct Case {
        const char* name;
        KOrder order;
        const char* list;
        const char* item;
        const char* kpMark;
        const char* refKPType;
        const char* hideTimeMark;
        const char* noTakeOut;
        const char* takeOutNoSlip;
        int jobs;
        const char* title;   // nullptr: no title checked
        bool numberDrawn;
    };
    // Three orders: a take-away order marked by its (外 prefix, an order in area 90, and an updated
    // order, which the add-on round case prints as 熱炒加點單.
    KOrder takeAway;
    takeAway.orderPID = QStringLiteral("(外1-1");
    KOrder area90;
    area90.areaNo = 90;
    KOrder added;
    added.updated = true;
    // A KPMark of 0012 makes a reprint: the title reuses 0012 and no number is drawn. AK as the
    // reference type names the slip AK instead of 熱炒, and HideTimeMark P turns 0012 into C12 under
    // 出菜單. With both flags N nothing prints, yet a number is still drawn.
    const Case cases[] = {
        {"list and strips", {}, "Y", "Y", nullptr, "HOT", "N", "N", "N", 3, "熱炒出菜單-0001", true},
        {"add-on round", added, "Y", "N", nullptr, "HOT", "N", "N", "N", 1, "熱炒加點單-0001", true},
        {"list only", {}, "Y", "N", nullptr, "HOT", "N", "N", "N", 1, nullptr, true},
        {"neither: a number all the same", {}, "N", "N", nullptr, "HOT", "N", "N", "N", 0, nullptr, true},
        {"reprint", {}, "Y", "N", "0012", "HOT", "N", "N", "N", 1, "熱炒補印單-0012", false},
        {"reprint AK", {}, "Y", "N", "0012", "AK", "N", "N", "N", 1, "AK出菜單-0012", false},
        {"reprint hidden time P", {}, "Y", "N", "0012", "HOT", "P", "N", "N", 1, "熱炒出菜單-C12", false},
        {"take-away (外 not printed", takeAway, "Y", "Y", nullptr, "HOT", "N", "Y", "N", 0, nullptr, false},
        {"area 90 not printed", area90, "Y", "Y", nullptr, "HOT", "N", "Y", "N", 0, nullptr, false},
        {"take-away list without strips", takeAway, "Y", "Y", nullptr, "HOT", "N", "N", "Y", 1, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the orders and xxNO each round lets every case start from slip number 0001 and
        // count only its own drawn number.
        requireConnection().execute(QStringLiteral("DELETE FROM ORDERI"));
        requireConnection().execute(QStringLiteral("DELETE FROM ORDERH"));
        requireConnection().execute(QStringLiteral("DELETE FROM xxNO"));
        addOrder(c.order);
        KLine line{"牛肉麵"};
        line.kpMark = c.kpMark;
        line.ksMark = "0099";   // strips ignore it: no reprint mark
        line.refKPType = c.refKPType;
        KLine second{"炒飯", 2};
        second.kpMark = c.kpMark;
        second.refKPType = c.refKPType;
        addRound(c.order.orderPID, QString::fromLatin1(kTime), {line, second});
        setParam(QStringLiteral("KPNoTakeOut"), QString::fromLatin1(c.noTakeOut));
        setParam(QStringLiteral("TakeOutNoSlip"), QString::fromLatin1(c.takeOutNoSlip));
        // HideTimeMark is a global, so it is set per case and reset to N after the loop for later
        // tests.
        HideTimeMark = QString::fromLatin1(c.hideTimeMark);
        // The form is unloaded so the case's KPNoTakeOut and TakeOutNoSlip take effect at the next
        // load.
        unloadKitchenSlipForm();
        const QString before = dbState();
        KitchenPortArgs a = args(c.list, c.item);
        // The order's own PID is printed, so the take-away cases print the (外1-1 order.
        a.orderPID = c.order.orderPID;
        const QList<QByteArray> jobs = print(a, c.jobs);
        EXPECT_EQ(jobs.size(), c.jobs);
        if (c.title) EXPECT_EQ(kitchenSlipForm().ListTitle, QString::fromUtf8(c.title));
        EXPECT_EQ(count(QStringLiteral("SELECT * FROM xxNO")), c.numberDrawn ? 1 : 0);
        EXPECT_EQ(dbState(), before) << "the route writes no marks";
        if (c.jobs == 3) EXPECT_TRUE(jobs[1].contains(T(QStringLiteral("牛肉麵 x1")))) << "a stripped line gets its strip again";
    }
    HideTimeMark = QStringLiteral("N");
}

TEST_P(KitchenEsc, NoLinesPrintsNothingAndDrawsNoNumber) {
    addOrder({});
    // A name starting with ^ and a line carrying K2 leave nothing to print. Unlike the case with
    // both flags N, no number is drawn either.
    addRound(QStringLiteral("A1-1"), QString::fromLatin1(kTime), {{"^隱藏"}, {"炒飯", 1, "", 100, -1, nullptr, nullptr, "K2"}});
    EXPECT_TRUE(print(args(), 0).isEmpty());
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM xxNO")), 0);
}

TEST_P(KitchenEsc, SortModesGroupTheListAndStripsStayPerLine) {
    addOrder({});
    addRound(QStringLiteral("A1-1"), QString::fromLatin1(kTime), {{"炒飯"}, {"牛肉麵"}, {"炒飯"}});
    // With KPSortByType G, the two 炒飯 lines merge into one x2 row and the list counts 2 items.
    // Each line still keeps its own strip, so 3 strips plus the list make 4 jobs.
    setParam(QStringLiteral("KPSortByType"), QStringLiteral("G"));
    unloadKitchenSlipForm();
    const QList<QByteArray> jobs = print(args(), 4);
    ASSERT_EQ(jobs.size(), 4);
    EXPECT_TRUE(jobs[0].contains(L(QStringLiteral("炒飯 x2")))) << "grouped on the list";
    EXPECT_TRUE(jobs[0].contains(T(QStringLiteral("<本次點單共2項>"))));
    EXPECT_TRUE(jobs[1].contains(T(QStringLiteral("炒飯 x1"))));
    EXPECT_TRUE(jobs[2].contains(T(QStringLiteral("牛肉麵 x1"))));
}

TEST_P(KitchenEsc, RefusedJobIsAFailureWithARecord) {
    addOrder({});
    addRound(QStringLiteral("A1-1"), QString::fromLatin1(kTime), {{"牛肉麵"}});
    CupsQueue refusing(QStringLiteral("qdx-kitchen-esc-refuse-"), capture().uri());
    ASSERT_TRUE(refusing.ok());
    refusing.reject();
    KitchenPortArgs a = args();
    a.printer = refusing.name();
    // The list and the strips go out as separate jobs, and each refusal is recorded under its own
    // routine name, ESCKPort and ESCKPortItem.
    EXPECT_FALSE(PrintKPort(a));
    EXPECT_TRUE(errText().contains(QStringLiteral("(ESCKPort)"))) << errText().toStdString();
    EXPECT_TRUE(errText().contains(QStringLiteral("(ESCKPortItem)"))) << errText().toStdString();
}

TEST(KitchenEscText, ItemTextRules) {
    const struct {
        const char* name;
        const char* type;
        const char* cap;
        double qty;
        bool strip;
        const char* text;
    } rows[] = {
        {"牛肉麵", "", "", 2, false, "牛肉麵 x2"},
        {"牛肉麵", "", "大", 1.5, false, "牛肉麵-大 x1.5"},
        {"湯", "S2", "", 1, true, " -湯 x1"},
        {"辣", "TN", "", 1, false, " (辣)  x1"},
        {"炒飯", "", "", -1, false, "炒飯 x-1"},
        {"炒飯", "", "小", -2, true, "[退] 炒飯-小 -2份!"},
    };
    // Per the rows: a size joins the name with a dash, and quantities show as written (2, 1.5). An
    // S2 strip line is indented behind a dash, and a TN line is bracketed with two spaces before
    // x. A negative quantity on a strip becomes [退] name -N份!.
    for (const auto& r : rows)
        EXPECT_EQ(escItemText(QString::fromUtf8(r.name), QString::fromUtf8(r.type), QString::fromUtf8(r.cap), r.qty, r.strip),
                  QString::fromUtf8(r.text));
}

QDX_SCHEMA_DB_BACKENDS(KitchenEsc);

} // namespace
