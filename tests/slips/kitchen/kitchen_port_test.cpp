// The exits of the kitchen-port print with their log lines and results, the
// delay hold-back, take-away and the joined tables, on both databases.
#include "slips/kitchen/kitchen_port.h"

#include "data/connection.h"
#include "data/qdx6_settings.h"
#include "slips/kitchen/kitchen_form.h"
#include "support/kitchen_fixture.h"

using namespace qdx;
using namespace qdxtest;

namespace {

// Print fixture with a KPTYPE code HOT. The strip pass is swapped for a lambda that records each
// job's line count and reports success. Tests can count strip calls this way without printing
// strips.
class KitchenPortPrint : public KitchenQueueTest {
protected:
    void SetUp() override {
        KitchenQueueTest::SetUp();
        // When the base setup skipped or failed there is no usable database, so the extra setup
        // must not run.
        if (IsSkipped() || HasFatalFailure()) return;
        addCode(QStringLiteral("KPTYPE"), QStringLiteral("HOT"), QStringLiteral("熱炒"));
        // The strip pass is another module's: count its calls.
        kitchenRoutes().stripPass = [this](KitchenSlipForm&, KitchenPortJob& job) {
            stripCalls_ << job.lineCount;
            return true;
        };
    }
    // By default only the list prints (printList "Y", printItem "N"). The port, printer and order
    // come from portArgs unless the test overrides them.
    KitchenPortArgs args(const QString& printList = QStringLiteral("Y"), const QString& printItem = QStringLiteral("N")) const {
        return portArgs(printList, printItem, true);
    }
    // This relies on the log only ever growing, so the text past the snapshot's length is what a
    // call wrote.
    QString newLog(const QString& before) const { return logText().mid(before.size()); }

    // One entry per strip-pass call, holding the job's line count.
    QList<qint64> stripCalls_;
};

// The rows are run in order against one database. B1-1's round holds only a ^-named line and a K2
// line, so port K1 finds nothing to print but still succeeds. An empty or uninstalled printer
// fails before the order is read, on the ESC route as on the other. An unknown order Z9-9 fails
// with the header message.
TEST_P(KitchenPortPrint, ExitsWithTheirLogLinesAndResults) {
    addOrder({});
    addOrder({.orderPID = QStringLiteral("B1-1"), .tblName = QStringLiteral("B1")});
    addRound(QStringLiteral("A1-1"), QString::fromLatin1(kTime), {{"牛肉麵"}});
    addRound(QStringLiteral("B1-1"), QString::fromLatin1(kTime), {{"^隱藏"}, {"炒飯", 1, "", 100, -1, nullptr, nullptr, "K2"}});
    const struct {
        const char* name;
        QString printer;
        QString orderPID;
        const char* esc;
        bool result;
        const char* logged;   // nullptr: nothing particular
        bool printed;
    } rows[] = {
        {"empty printer", QString(), QStringLiteral("A1-1"), "N", false, "廚房印表機設定錯誤(pvPrinter), 無法列印:", false},
        {"printer not installed", QStringLiteral("qdx-no-such"), QStringLiteral("A1-1"), "N", false,
         "廚房印表機尚未安裝(pvPrinter), 無法列印:qdx-no-such", false},
        {"ESC route, printer not installed", QStringLiteral("qdx-no-such"), QStringLiteral("A1-1"), "Y", false,
         "廚房印表機尚未安裝(pvPrinter), 無法列印:qdx-no-such", false},
        {"ESC route, no open header", printer_, QStringLiteral("Z9-9"), "Y", false, "無法讀取點單主檔:Z9-9", false},
        {"no open header", printer_, QStringLiteral("Z9-9"), "N", false, "無法讀取點單主檔:Z9-9", false},
        {"only other ports and ^ names", printer_, QStringLiteral("B1-1"), "N", true, nullptr, false},
        {"printed", printer_, QStringLiteral("A1-1"), "N", true, nullptr, true},
    };
    for (const auto& r : rows) {
        setParam(QStringLiteral("KPPrintESC"), QString::fromLatin1(r.esc));
        // The slip form is unloaded so that each row starts from a fresh form after KPPrintESC
        // changes.
        unloadKitchenSlipForm();
        KitchenPortArgs a = args();
        a.printer = r.printer;
        a.orderPID = r.orderPID;
        const QString before = logText();
        // dumps() holds the captured print jobs, so its growth is the number of slips printed by
        // the call.
        const int dumpsBefore = int(dumps().size());
        EXPECT_EQ(PrintKPort(a), r.result) << r.name;
        if (r.logged) EXPECT_TRUE(newLog(before).contains(QString::fromUtf8(r.logged))) << r.name << "\n" << newLog(before).toStdString();
        EXPECT_EQ(int(dumps().size()) - dumpsBefore, r.printed ? 1 : 0) << r.name;
    }
    // Only one xxNO row exists for code K1. The failing rows and the empty B1-1 round added no
    // counter row.
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM xxNO WHERE NoCode = 'K1'")), 1) << "only the printed round took a number";
}

// With KPDelay "TO", a StoreID of "@15" holds the round back; "@0" and a plain "15" do not. A held
// round logs 延單處理 with order, time, port and printer. It prints nothing and writes one KPDelayLog
// row.
TEST_P(KitchenPortPrint, DelayedOrdersAreHeldBackUnderTheFixedClock) {
    setParam(QStringLiteral("KPDelay"), QStringLiteral("TO"));
    KPDelay = QStringLiteral("TO");
    const struct {
        const char* storeID;
        bool held;
    } rows[] = {{"@15", true}, {"@0", false}, {"15", false}};
    int n = 0;
    for (const auto& r : rows) {
        const QString pid = QStringLiteral("D%1-1").arg(++n);
        addOrder({.orderPID = pid, .tblName = QStringLiteral("D%1").arg(n), .storeID = QString::fromLatin1(r.storeID)});
        addRound(pid, QString::fromLatin1(kTime), {{"牛肉麵"}});
        KitchenPortArgs a = args(QStringLiteral("Y"), QStringLiteral("Y"));
        a.orderPID = pid;
        const QString before = logText();
        const int dumpsBefore = int(dumps().size());
        EXPECT_TRUE(PrintKPort(a)) << r.storeID;
        const QString log = newLog(before);
        // Every case logs its StoreID exactly once, whether or not the round is held.
        EXPECT_EQ(log.count(QStringLiteral("KPDelay:") + QString::fromLatin1(r.storeID) + QStringLiteral("\r\n")), 1) << r.storeID;
        EXPECT_EQ(log.contains(QStringLiteral("延單處理:") + pid + QLatin1Char('/') + QString::fromLatin1(kTime) +
                               QStringLiteral("/K1/") + printer_),
                  r.held)
            << r.storeID;
        EXPECT_EQ(int(dumps().size()) - dumpsBefore, r.held ? 0 : 1) << r.storeID;
        EXPECT_EQ(count(QStringLiteral("SELECT * FROM KPDelayLog WHERE OrderPID = ?"), {pid}), r.held ? 1 : 0) << r.storeID;
    }
    // 12:34:56 plus 15 minutes.
    RecordSet rs = requireConnection().query(QStringLiteral("SELECT * FROM KPDelayLog"));
    ASSERT_FALSE(rs.eof());
    // DoTime is the fixed 12:34:56 plus 15 minutes, as yyMMdd_hhmm: 261214_1249.
    EXPECT_EQ(rs.text(QStringLiteral("DoTime")), QStringLiteral("261214_1249"));
    EXPECT_EQ(rs.text(QStringLiteral("DoFlag")), QString());
    EXPECT_EQ(rs.text(QStringLiteral("KPortType")), QStringLiteral("EPSONTM"));
    EXPECT_EQ(rs.text(QStringLiteral("KPortPrinter")), printer_);
    EXPECT_EQ(rs.text(QStringLiteral("PrintList")), QStringLiteral("Y"));
    EXPECT_EQ(rs.text(QStringLiteral("PrintItem")), QStringLiteral("Y"));
    EXPECT_TRUE(rs.isNull(QStringLiteral("OPDate")));
    // The two printed rounds each ran the strip pass once, because printItem is "Y". The held one
    // ran none.
    EXPECT_EQ(stripCalls_.size(), 2) << "held-back rounds reach no strips";
}

// With KPNoTakeOut "Y", take-away orders print no list. Take-away is area 90, an order starting
// with 外帶, or one starting with "(". "外12-1" in area 89 is not take-away and prints.
TEST_P(KitchenPortPrint, TakeAwayOrdersAndTheirSwitches) {
    setParam(QStringLiteral("KPNoTakeOut"), QStringLiteral("Y"));
    const struct {
        const char* pid;
        int area;
        bool takeAway;
    } rows[] = {{"T90-1", 90, true}, {"外帶12-1", 89, true}, {"外12-1", 89, false}, {"(外3-1", 1, true}};
    for (const auto& r : rows) {
        const QString pid = QString::fromUtf8(r.pid);
        addOrder({.orderPID = pid, .tblName = pid.section(QLatin1Char('-'), 0, 0), .areaNo = r.area});
        addRound(pid, QString::fromLatin1(kTime), {{"牛肉麵"}});
        KitchenPortArgs a = args();
        a.orderPID = pid;
        const int dumpsBefore = int(dumps().size());
        EXPECT_TRUE(PrintKPort(a)) << r.pid;
        EXPECT_EQ(int(dumps().size()) - dumpsBefore, r.takeAway ? 0 : 1) << r.pid;
    }

    // TakeOutNoSlip: the list prints, the strips do not.
    setParam(QStringLiteral("KPNoTakeOut"), QStringLiteral("N"));
    // TakeOutNoSlip "Y" lets the take-away list print again but stops its strips, so the strip
    // pass is never called.
    setParam(QStringLiteral("TakeOutNoSlip"), QStringLiteral("Y"));
    unloadKitchenSlipForm();
    KitchenPortArgs a = args(QStringLiteral("Y"), QStringLiteral("Y"));
    a.orderPID = QStringLiteral("T90-1");
    const int dumpsBefore = int(dumps().size());
    EXPECT_TRUE(PrintKPort(a));
    EXPECT_EQ(int(dumps().size()) - dumpsBefore, 1);
    EXPECT_TRUE(stripCalls_.isEmpty());
}

// Order 12 is the main table. Orders 16 and 15 point to it with "主:12". Order 17 also points to it
// but has a seven-character check number, so it is left out. Area-then-table order puts 15 (area
// 1) before 16 (area 2), which gives "桌數:3/15/16". chkPrintKPremark "Y" prints that remark in
// brackets on the list.
TEST_P(KitchenPortPrint, TableCountRemarkNamesTheJoinedTables) {
    addOrder({.orderPID = QStringLiteral("12-1"), .tblName = QStringLiteral("12"), .areaNo = 1, .tblNo = 12,
              .remark = QStringLiteral("桌數:3")});
    // Joined tables, listed in area and table order; a check number longer
    // than 6 characters is a settled order's and is left out.
    addOrder({.orderPID = QStringLiteral("16-1"), .tblName = QStringLiteral("16"), .areaNo = 2, .tblNo = 1,
              .remark = QStringLiteral("主:12")});
    addOrder({.orderPID = QStringLiteral("15-1"), .tblName = QStringLiteral("15"), .areaNo = 1, .tblNo = 15,
              .remark = QStringLiteral("主:12"), .checkNo = QStringLiteral("C00001")});
    addOrder({.orderPID = QStringLiteral("17-1"), .tblName = QStringLiteral("17"), .areaNo = 1, .tblNo = 17,
              .remark = QStringLiteral("主:12"), .checkNo = QStringLiteral("C000001")});
    addRound(QStringLiteral("12-1"), QString::fromLatin1(kTime), {{"牛肉麵"}});
    setRegistry(QStringLiteral("chkPrintKPremark"), QStringLiteral("Y"));
    KitchenPortArgs a = args();
    a.orderPID = QStringLiteral("12-1");
    EXPECT_TRUE(PrintKPort(a));
    EXPECT_EQ(kitchenSlipForm().OrderHRemark, QStringLiteral("桌數:3/15/16"));
    EXPECT_TRUE(dumpTexts(lastDump()).contains(QStringLiteral("   [桌數:3/15/16]"))) << lastDump().toStdString();
}

// With the list off and strips on, nothing is dumped, but the strip pass gets one job with both
// lines. The list number is still taken (KPortSlipNo 1).
TEST_P(KitchenPortPrint, StripsOnlyThroughTheStripRoute) {
    addOrder({});
    addRound(QStringLiteral("A1-1"), QString::fromLatin1(kTime), {{"牛肉麵"}, {"炒飯"}});
    const int dumpsBefore = int(dumps().size());
    EXPECT_TRUE(PrintKPort(args(QStringLiteral("N"), QStringLiteral("Y"))));
    EXPECT_EQ(int(dumps().size()), dumpsBefore) << "no list";
    EXPECT_EQ(stripCalls_, QList<qint64>{2});
    EXPECT_EQ(kitchenSlipForm().KPortSlipNo, 1) << "the number is taken whether or not the list prints";

    // The built route: one strip a line.
    resetKitchenRoutes();
    const int stripsBefore = int(dumps().size());
    EXPECT_TRUE(PrintKPort(args(QStringLiteral("N"), QStringLiteral("Y"))));
    EXPECT_EQ(int(dumps().size()) - stripsBefore, 2);
}

// Dropping ORDERI makes the line query fail. PrintKPort then returns false, and the error names
// the procedure.
TEST_P(KitchenPortPrint, AFailingLineQueryIsNotSuccess) {
    addOrder({});
    requireConnection().execute(QStringLiteral("DROP TABLE ORDERI"));
    EXPECT_FALSE(PrintKPort(args()));
    EXPECT_TRUE(errText().contains(QStringLiteral("處理程序: (PrintKPort)"))) << errText().toStdString();
}

// CustApp "NUV" sets the list title and KPRemarkLine "Y", so 少辣 prints as a row of its own.
// Clearing CustApp without unloading the form leaves KPRemarkLine at "Y" for the second print.
TEST_P(KitchenPortPrint, EditionOverridesStayForTheFormsLife) {
    addOrder({});
    addRound(QStringLiteral("A1-1"), QString::fromLatin1(kTime), {{"牛肉麵", 1, "", 100, -1, "少辣"}});
    CustApp = QStringLiteral("NUV");
    EXPECT_TRUE(PrintKPort(args()));
    EXPECT_EQ(kitchenSlipForm().ListTitle, QStringLiteral("單號: C0001"));
    EXPECT_EQ(kitchenSlipForm().KPRemarkLine, QStringLiteral("Y"));
    EXPECT_TRUE(dumpCells(lastDump()).contains(QStringLiteral("|[少辣]"))) << "the remark on a row of its own";
    CustApp.clear();
    EXPECT_TRUE(PrintKPort(args()));
    EXPECT_EQ(kitchenSlipForm().KPRemarkLine, QStringLiteral("Y"));
}

// Instantiates every KitchenPortPrint test once per schema database backend.
QDX_SCHEMA_DB_BACKENDS(KitchenPortPrint);

} // namespace
