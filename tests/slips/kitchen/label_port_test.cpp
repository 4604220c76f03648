// The kitchen-port labels and the 35-mm stamps through real CUPS and the
// capture printer, on both databases: the bell job before the document,
// one page per unit, totals, add-ons, numbers and reprints, the list
// number rules, the exits, take-away mode; the "0909" stamps, reprint rows
// and the job name of PrintP35; GetA1items.
#include "slips/kitchen/label_port.h"

#include "data/connection.h"
#include "platform/settings_store.h"
#include "slips/kitchen/kitchen_numbers.h"
#include "slips/kitchen/label_form.h"
#include "support/kitchen_fixture.h"
#include "support/test_home.h"

#include <QRegularExpression>

using namespace qdx;
using namespace qdxtest;

namespace {

// Tests label printing for the kitchen port and the 35-mm stamps against a real CUPS queue whose
// jobs the capture printer records, on each schema database backend. Each test starts with
// department HOT, a default order and the bell off through chkNoBell; args builds a call for round
// A1-1 at kTime on port K1 with a port type and an optional caller's list number. Results are read
// from the captured jobs, the page texts of the last dump, the KSMark column and xxAPLOG rows.
// kPulse holds the exact five bytes a bell job must contain.
const QByteArray kPulse("\x1b\x70\x30\x32\xfa", 5);

class LabelPort : public KitchenQueueTest {
protected:
    void SetUp() override {
        KitchenQueueTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        addCode(QStringLiteral("KPTYPE"), QStringLiteral("HOT"), QStringLiteral("熱炒"));
        addOrder({});
        setRegistry(QStringLiteral("chkNoBell"), QStringLiteral("Y"));
    }
    // Port type WINP35 and an empty caller's list number are the defaults.
    LabelPortArgs args(const char* type = "WINP35", const char* kpMark = "") const {
        return {QStringLiteral("A1-1"), QString::fromLatin1(kTime), QStringLiteral("K1"), printer_, QString::fromUtf8(kpMark),
                QString::fromUtf8(type)};
    }
    QString ksMark(qint64 rno) const {
        return requireConnection().queryStatic(QStringLiteral("SELECT KSMark FROM ORDERI WHERE RNo = ?"), {rno}).text(QStringLiteral("KSMark"));
    }
    static int pages(const QString& dump) {
        static const QRegularExpression re(QStringLiteral("pages=(\\d+)"));
        // A dump with no "pages=" entry gives 0, since the empty capture converts to 0.
        return re.match(dump).captured(1).toInt();
    }
    // The texts of one page of a dump.
    static QStringList pageTexts(const QString& dump, int page) {
        QStringList out;
        // Matches lines starting "p<page> text" and keeps the quoted text at their end; the space
        // after the number keeps page 1 from matching page 10.
        const QRegularExpression re(QStringLiteral("^p%1 text .* \"(.*)\"$").arg(page));
        for (const QString& line : dump.split(QLatin1Char('\n'))) {
            const auto m = re.match(line);
            if (m.hasMatch()) out << m.captured(1);
        }
        return out;
    }
    // The log text written since before, found by its length.
    QString newLog(const QString& before) const { return logText().mid(before.size()); }

};

TEST_P(LabelPort, BellJobIsTheFivePulseBytesBeforeTheDocument) {
    addRound(QStringLiteral("A1-1"), QString::fromLatin1(kTime), {{"牛肉麵"}});
    setRegistry(QStringLiteral("chkNoBell"), QStringLiteral("N"));
    qsizetype before = capture().jobs().size();
    ASSERT_TRUE(LabelPrintKPort(args()));
    // Two jobs are expected: the bell, then the label document.
    ASSERT_TRUE(capture().waitForJobs(int(before) + 2));
    QList<QByteArray> jobs = capture().jobs();
    ASSERT_EQ(jobs.size(), before + 2);
    EXPECT_EQ(jobs[before], kPulse);
    EXPECT_TRUE(jobs[before + 1].startsWith("%PDF"));

    // Nothing to label: the bell has sounded all the same.
    requireConnection().execute(QStringLiteral("DELETE FROM ORDERI"));
    // A hidden ^ line and a return give nothing to label, yet the bell job is still sent and no
    // dump is written.
    addRound(QStringLiteral("A1-1"), QString::fromLatin1(kTime), {{"^隱藏"}, {"退菜", -1}});
    before = capture().jobs().size();
    const qsizetype dumpsBefore = dumps().size();
    EXPECT_TRUE(LabelPrintKPort(args()));
    ASSERT_TRUE(capture().waitForJobs(int(before) + 1));
    EXPECT_EQ(capture().jobs().last(), kPulse);
    EXPECT_EQ(dumps().size(), dumpsBefore) << "no document";

    // chkNoBell "Y": the document alone.
    requireConnection().execute(QStringLiteral("DELETE FROM ORDERI"));
    addRound(QStringLiteral("A1-1"), QString::fromLatin1(kTime), {{"牛肉麵"}});
    setRegistry(QStringLiteral("chkNoBell"), QStringLiteral("Y"));
    unloadLabelForm();
    before = capture().jobs().size();
    ASSERT_TRUE(LabelPrintKPort(args()));
    ASSERT_TRUE(capture().waitForJobs(int(before) + 1));
    jobs = capture().jobs();
    ASSERT_EQ(jobs.size(), before + 1);
    EXPECT_TRUE(jobs.last().startsWith("%PDF"));
    EXPECT_TRUE(errText().isEmpty()) << errText().toStdString();
}

TEST_P(LabelPort, OneLabelPerUnitWithTotalsAddOnsSeparatorsAndReprints) {
    // Three units, a PT set part of 3, 炒飯 with three add-ons (A1 ×2 with a remark, T1, AN ×2), a
    // separator and 白飯.
    const QList<qint64> r = addRound(QStringLiteral("A1-1"), QString::fromLatin1(kTime),
                                     {{"牛肉麵", 3},
                                      {"套餐湯", 3, "PT"},
                                      {"炒飯", 1},
                                      {"加蛋", 2, "A1", 15, -1, "全熟"},
                                      {"可樂", 1, "T1", 10},
                                      {"辣油", 2, "AN", 0},
                                      {"---", 1},
                                      {"白飯", 1}});
    ASSERT_TRUE(LabelPrintKPort(args()));
    EXPECT_EQ(labelForm().KPortSlipNo, 1);
    const QString dump = lastDump();
    EXPECT_TRUE(dump.contains(QStringLiteral("job=\".熱炒標籤: \""))) << dump.toStdString();
    // Labels: three units, one set part, the item with its add-ons, the
    // item after the separator. The total counts units, the set part once,
    // the AN add-on's quantity and the separator's line, not A1/T1.
    ASSERT_EQ(pages(dump), 6) << dump.toStdString();
    // The 炒飯 label folds its add-ons into one text, and its price 140 is 100 + 2 × 15 for 加蛋 + 10
    // for 可樂, the AN add-on costing 0.
    const char* items[] = {"牛肉麵  $100", "牛肉麵  $100", "牛肉麵  $100", "套餐湯x3 $100", "炒飯  [加蛋-全熟*2 可樂 辣油*2] $140", "白飯   $100"};
    for (int p = 1; p <= 6; ++p) {
        const QStringList t = pageTexts(dump, p);
        ASSERT_GE(t.size(), 2) << p;
        // Each label header is the round's time, list number 001 and page over total, e.g. 數.4/9
        // on the set part's label.
        EXPECT_EQ(t[0], QStringLiteral("12:34-001 數.%1/9").arg(p)) << p;
        EXPECT_EQ(t[1], QString::fromUtf8(items[p - 1])) << p;
    }
    // Each labeled line takes the next number in order: 0001 to 0003, then 0004 for 白飯 past the
    // separator.
    EXPECT_EQ(ksMark(r[0]), QStringLiteral("0001"));
    EXPECT_EQ(ksMark(r[1]), QStringLiteral("0002"));
    EXPECT_EQ(ksMark(r[2]), QStringLiteral("0003"));
    EXPECT_EQ(ksMark(r[3]), QString()) << "add-ons of a WIN label are not marked";
    EXPECT_EQ(ksMark(r[6]), QString()) << "separator";
    EXPECT_EQ(ksMark(r[7]), QStringLiteral("0004"));
    // A first print writes no log rows.
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM xxAPLOG")), 0);

    // A second print is a reprint: "補" + the old mark, one log row per line.
    ASSERT_TRUE(LabelPrintKPort(args("L90P35")));
    const QString again = lastDump();
    // The L90P35 type keeps the unit suffix -1 on the first label; page 4 is the set part, printed
    // as 補0002 with its time in brackets.
    EXPECT_EQ(pageTexts(again, 1).value(0), QStringLiteral("K1-補0001-1 12:34"));
    EXPECT_EQ(pageTexts(again, 4).value(0), QStringLiteral("K1-補0002 [12:34]"));
    // Four reprint rows, one for each of the four marked lines.
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM xxAPLOG WHERE ProgID = 'ZERIzerAdo' AND ActionID = ?"), {QStringLiteral("補印菜條")}), 4);
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM xxAPLOG WHERE LogMsg = ?"), {QStringLiteral("A1-1:牛肉麵(%1)").arg(r[0])}), 1);
    EXPECT_EQ(ksMark(r[0]), QStringLiteral("0001"));
    EXPECT_EQ(ksMark(r[3]), QString()) << "a reprint marks no add-on";
    EXPECT_TRUE(errText().isEmpty()) << errText().toStdString();
}

TEST_P(LabelPort, NullMarkIsNewAndUnknownPortTypeGivesEmptyPages) {
    const QList<qint64> r = addRound(QStringLiteral("A1-1"), QString::fromLatin1(kTime), {{"牛肉麵", 2}, {"炒飯", 1, "", 100, -1, nullptr, nullptr, "K1", nullptr, ""}});
    // An unknown port type still prints one page per unit, 2 + 1, but draws no text on them.
    ASSERT_TRUE(LabelPrintKPort(args("NOSUCH")));
    const QString dump = lastDump();
    EXPECT_EQ(pages(dump), 3);
    EXPECT_TRUE(dumpTexts(dump).isEmpty()) << dump.toStdString();
    EXPECT_EQ(ksMark(r[0]), QStringLiteral("0001")) << "a NULL mark counts as new";
    EXPECT_EQ(ksMark(r[1]), QStringLiteral("0002"));
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM xxAPLOG")), 0);
}

TEST_P(LabelPort, ListNumberRules) {
    const struct {
        const char* what;
        const char* kpMark;    // the caller's
        const char* oldMark;   // the round's first line's
        qint64 expected;
        bool draws;
    } cases[] = {
        {"neither: drawn", "", nullptr, 1, true},
        {"caller's mark", "5", nullptr, 5, false},
        {"round's mark", "", "7", 7, false},
        {"both: the round's stored mark", "5", "7", 7, false},
    };
    for (const auto& c : cases) {
        requireConnection().execute(QStringLiteral("DELETE FROM ORDERI"));
        // Emptying xxNo starts the number series again, so a drawn list number is 1 and the next
        // take gives 2.
        requireConnection().execute(QStringLiteral("DELETE FROM xxNo"));
        addRound(QStringLiteral("A1-1"), QString::fromLatin1(kTime), {{"牛肉麵", 1, "", 100, -1, nullptr, nullptr, "K1", c.oldMark}});
        // Setting 99 first shows the number is replaced in every case.
        labelForm().KPortSlipNo = 99;
        ASSERT_TRUE(LabelPrintKPort(args("WINL35", c.kpMark))) << c.what;
        EXPECT_EQ(labelForm().KPortSlipNo, c.expected) << c.what;
        // The label list series is keyed by the port code as it is.
        EXPECT_EQ(takeKitchenNumber(KitchenSeries::LabelList, QStringLiteral("K1")), c.draws ? 2 : 1) << c.what;
    }
}

TEST_P(LabelPort, ExitsWithTheirLogLines) {
    const QList<qint64> r = addRound(QStringLiteral("A1-1"), QString::fromLatin1(kTime), {{"牛肉麵"}});
    QString before = logText();
    LabelPortArgs a = args();
    // An empty printer name fails with its log line, after the list number has been drawn.
    a.printer.clear();
    labelForm().KPortSlipNo = 0;
    EXPECT_FALSE(LabelPrintKPort(a));
    EXPECT_TRUE(newLog(before).contains(QStringLiteral("標籤印表機設錯, 無法列印:"))) << newLog(before).toStdString();
    EXPECT_EQ(labelForm().KPortSlipNo, 1) << "the list number is drawn before the printer check";
    EXPECT_EQ(ksMark(r[0]), QString()) << "no line is marked";

    before = logText();
    // A queue that does not exist fails with a log line naming it.
    a.printer = QStringLiteral("qdx-label-none");
    EXPECT_FALSE(LabelPrintKPort(a));
    EXPECT_TRUE(newLog(before).contains(QStringLiteral("標籤印表機未安裝, 無法列印:qdx-label-none")));

    before = logText();
    a = args();
    // An order that does not exist fails with a log line naming its order PID.
    a.orderPID = QStringLiteral("Z9-9");
    EXPECT_FALSE(LabelPrintKPort(a));
    EXPECT_TRUE(newLog(before).contains(QStringLiteral("無法讀取點單主檔:Z9-9")));

    // A refused job is a failure with an error record.
    CupsQueue refusing(QStringLiteral("qdx-label-refuse-"), capture().uri());
    ASSERT_TRUE(refusing.ok());
    refusing.reject();
    a = args();
    a.printer = refusing.name();
    EXPECT_FALSE(LabelPrintKPort(a));
    EXPECT_TRUE(errText().contains(QStringLiteral("處理程序: (PrintKPort)"))) << errText().toStdString();
}

TEST_P(LabelPort, FailingLineQueryIsAFailure) {
    addRound(QStringLiteral("A1-1"), QString::fromLatin1(kTime), {{"牛肉麵"}});
    // Without ORDERI the line query fails, and both prints report it under their own procedure
    // names.
    requireConnection().execute(QStringLiteral("DROP TABLE ORDERI"));
    EXPECT_FALSE(LabelPrintKPort(args()));
    EXPECT_TRUE(errText().contains(QStringLiteral("處理程序: (PrintKPort)"))) << errText().toStdString();
    EXPECT_FALSE(PrintP35(QStringLiteral("A1-1"), QString::fromLatin1(kTime), QStringLiteral("K1"), printer_));
    EXPECT_TRUE(errText().contains(QStringLiteral("處理程序: (PrintP35)"))) << errText().toStdString();
}

TEST_P(LabelPort, TakeAwayMode) {
    // Label take-away mode: on a dine-in order only lines served as take-away are labeled.
    setParam(QStringLiteral("PrintLabelTakeOut"), QStringLiteral("Y"));
    addOrder({.orderPID = QStringLiteral("外帶-1"), .tblName = QStringLiteral("外帶")});
    KLine takeAway{"紅茶", 1};
    takeAway.servType = "外帶";
    const QList<KLine> lines = {{"牛肉麵", 2}, takeAway};
    addRound(QStringLiteral("A1-1"), QString::fromLatin1(kTime), lines);
    addRound(QStringLiteral("外帶-1"), QString::fromLatin1(kTime), lines);
    ASSERT_TRUE(LabelPrintKPort(args()));
    // Only the take-away line of A1-1 is labeled, so its header reads 1/1.
    EXPECT_EQ(pages(lastDump()), 1) << "dine-in: only the take-away line";
    EXPECT_EQ(pageTexts(lastDump(), 1).value(0), QStringLiteral("12:34-001 數.1/1"));
    LabelPortArgs a = args();
    a.orderPID = QStringLiteral("外帶-1");
    ASSERT_TRUE(LabelPrintKPort(a));
    // On the take-away order every unit is labeled: 2 + 1 = 3 pages.
    EXPECT_EQ(pages(lastDump()), 3) << "a take-away order: every line";
    EXPECT_EQ(pageTexts(lastDump(), 1).value(0), QStringLiteral("12:34-001 數.1/3"));
}

TEST_P(LabelPort, PrintP35StampsLogsReprintsAndNamesTheJob) {
    const QList<qint64> r = addRound(QStringLiteral("A1-1"), QString::fromLatin1(kTime),
                                     {{"牛肉麵"},
                                      {"加蛋", 1, "A1"},
                                      {"可樂", 1, "T1"},
                                      {"炒飯"},
                                      {"湯", 1, "", 100, -1, nullptr, nullptr, "K1", nullptr, "0909"},
                                      {"加料", 1, "A1", 10, -1, nullptr, nullptr, "K1", nullptr, "X"},
                                      {"快菜", 0}});
    // The list number 12 appears zero-padded as 0012 in the job name.
    labelForm().KPortSlipNo = 12;
    const qsizetype before = capture().jobs().size();
    ASSERT_TRUE(PrintP35(QStringLiteral("A1-1"), QString::fromLatin1(kTime), QStringLiteral("K1"), printer_));
    ASSERT_TRUE(capture().waitForJobs(int(before) + 1));
    const QString dump = lastDump();
    EXPECT_TRUE(dump.contains(QStringLiteral("job=\".出菜單號: 0012 ->A1-1\""))) << dump.toStdString();
    EXPECT_TRUE(dumpTexts(dump).isEmpty());
    // Lines without a stored mark take the stamp 0909; the 湯 line already carried 0909 and is the
    // one reprinted.
    for (int i : {0, 1, 2, 3, 6}) EXPECT_EQ(ksMark(r[i]), QStringLiteral("0909")) << i;
    // The add-on 加料 follows the reprinted 湯 line and keeps its mark X.
    EXPECT_EQ(ksMark(r[5]), QStringLiteral("X")) << "a reprinted line's add-ons keep their marks";
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM xxAPLOG WHERE ProgID = 'ZERIzerAdo' AND ActionID = ? AND LogMsg = ?"),
                    {QStringLiteral("補印標籤"), QStringLiteral("A1-1:湯(%1)").arg(r[4])}),
              1);
    // The single log row is the reprint of 湯; nothing else is logged.
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM xxAPLOG")), 1);

    QString log = logText();
    // An empty printer, a missing queue and an unknown order each fail; the missing order is
    // logged as an xxAPLOG row under PrintP35.
    EXPECT_FALSE(PrintP35(QStringLiteral("A1-1"), QString::fromLatin1(kTime), QStringLiteral("K1"), QString()));
    EXPECT_TRUE(newLog(log).contains(QStringLiteral("標籤印表機設定錯誤, 無法列印:")));
    log = logText();
    EXPECT_FALSE(PrintP35(QStringLiteral("A1-1"), QString::fromLatin1(kTime), QStringLiteral("K1"), QStringLiteral("qdx-none")));
    EXPECT_TRUE(newLog(log).contains(QStringLiteral("標籤印表機尚未安裝, 無法列印:qdx-none")));
    EXPECT_FALSE(PrintP35(QStringLiteral("Z9-9"), QString::fromLatin1(kTime), QStringLiteral("K1"), printer_));
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM xxAPLOG WHERE ActionID = 'PrintP35' AND LogMsg = ?"), {QStringLiteral("無法讀取點單主檔:Z9-9")}), 1);
    // A time with no lines prints nothing and still succeeds.
    EXPECT_TRUE(PrintP35(QStringLiteral("A1-1"), QStringLiteral("2026-12-14 09:00:00"), QStringLiteral("K1"), printer_)) << "no lines";
}

TEST_P(LabelPort, GetA1itemsCollectsStampsAndLeavesTheSetOnTheLastAddOn) {
    const QList<qint64> r = addRound(QStringLiteral("A1-1"), QString::fromLatin1(kTime),
                                     {{"牛肉麵"}, {"加蛋", 2, "A1", 10, -1, "全熟"}, {"可樂", 1, "TN"}, {"炒飯"}});
    RecordSet rs = labelStampLines(QStringLiteral("A1-1"), QString::fromLatin1(kTime), QStringLiteral("K1"));
    // The add-ons after 牛肉麵 are joined as /name*quantity-remark, the quantity shown only above 1,
    // and the record set is left on the last add-on, r[2].
    EXPECT_EQ(GetA1items(rs, QStringLiteral("0909")), QStringLiteral("/加蛋*2-全熟/可樂"));
    EXPECT_EQ(rs.text(QStringLiteral("RNo")).toLongLong(), r[2]);
    EXPECT_EQ(ksMark(r[1]), QStringLiteral("0909"));
    EXPECT_EQ(ksMark(r[2]), QStringLiteral("0909"));
    rs.moveNext();
    // From 炒飯 there are no add-ons after it: the result is empty and the record set stays on r[3].
    EXPECT_EQ(GetA1items(rs, QStringLiteral("0909")), QString()) << "last line";
    EXPECT_EQ(rs.text(QStringLiteral("RNo")).toLongLong(), r[3]);
    rs.moveFirst();
    // Marks are cleared so the check below shows that 補印 stamps nothing rather than leaving an old
    // value.
    requireConnection().execute(QStringLiteral("UPDATE ORDERI SET KSMark = NULL"));
    EXPECT_EQ(GetA1items(rs, QStringLiteral("補印")), QStringLiteral("/加蛋*2-全熟/可樂"));
    EXPECT_EQ(ksMark(r[1]), QString()) << "a reprint stamps nothing";
}

TEST_P(LabelPort, QdxcallRunsTheLabelFormEndToEnd) {
    const QList<qint64> r = addRound(QStringLiteral("A1-1"), QString::fromLatin1(kTime), {{"牛肉麵", 2}, {"加蛋", 1, "A1", 10}});
    QProcessEnvironment env = qdxcallEnvironment(QStringLiteral("測試店"));
    setParam(QStringLiteral("KPLabelNoPrice"), QStringLiteral("y"));
    const QString t = QString::fromLatin1(kTime);
    // One tab-separated command per line goes to qdxcall on standard input; %1 is the round time,
    // %2 the printer and %3 the RNo of 牛肉麵.
    const QString input = QStringLiteral("frmL90.Get\tKPLabelNoPrice\n"
                                         "frmL90.PrintKPort\tA1-1\t%1\tK1\t%2\t\tL90P35\n"
                                         "frmL90.Get\tKPortSlipNo\n"
                                         "frmL90.Set\tKPortSlipNo\t12\n"
                                         "frmL90.PrintP35\tA1-1\t%1\tK1\t%2\n"
                                         "frmL90.GetA1items\tA1-1\t%1\tK1\t%3\t補印\n"
                                         "PrintItem_P35\tA1-1\t%1\t%3\t0007\t0\t3\tK1\t1\t1\tL90P35\n"
                                         "frmL90.IsPrinterInstalled\t%2\n"
                                         "frmL90.Unload\n"
                                         "frmL90.Get\tKPortSlipNo\n")
                              .arg(t, printer_)
                              .arg(r[0]);
    const RunResult run = runProgram(QStringLiteral("qdxcall"), {QStringLiteral("-")}, env, input.toUtf8());
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList out = QString::fromUtf8(run.out).split(QLatin1Char('\n'));
    // Ten commands give twelve lines: PrintKPort also reports the KPortSlipNo it set, GetA1items
    // also reports the RNo it stopped on, Set and Unload print empty lines, and after Unload
    // KPortSlipNo reads 0.
    const QStringList expected = {QStringLiteral("Y"),
                                  QStringLiteral("True"),
                                  QStringLiteral("KPortSlipNo=1"),
                                  QStringLiteral("1"),
                                  QString(),
                                  QStringLiteral("True"),
                                  QStringLiteral("/加蛋"),
                                  QStringLiteral("RNo=%1").arg(r[1]),
                                  QStringLiteral("True"),
                                  QStringLiteral("True"),
                                  QString(),
                                  QStringLiteral("0")};
    EXPECT_EQ(out.mid(0, expected.size()), expected) << run.out.toStdString() << run.err.toStdString();
    EXPECT_EQ(ksMark(r[0]), QStringLiteral("0001"));
    // The last document is the PrintItem_P35 label, drawn with the number 0007 it was given.
    EXPECT_TRUE(dumpTexts(lastDump()).contains(QStringLiteral("K1-0007 [12:34]"))) << lastDump().toStdString();
}

QDX_SCHEMA_DB_BACKENDS(LabelPort);

} // namespace
