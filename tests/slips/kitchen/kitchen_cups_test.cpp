// The kitchen-port print through real CUPS to the capture printer, and end
// to end through qdxcall, on both databases.
#include "slips/kitchen/kitchen_port.h"

#include "core/cp950.h"
#include "data/connection.h"
#include "slips/kitchen/kitchen_common.h"
#include "slips/kitchen/kitchen_form.h"
#include "support/kitchen_fixture.h"
#include "support/test_home.h"

#include <cups/cups.h>

using namespace qdx;
using namespace qdxtest;

namespace {

// Each test starts from one order and one round for table A1-1 with two lines, 牛肉麵 and 炒飯 with 2,
// under the kitchen type HOT, whose text 熱炒 later heads the slip title.
class KitchenCups : public KitchenQueueTest {
protected:
    void SetUp() override {
        KitchenQueueTest::SetUp();
        // Rows are written only when the base set-up neither skipped the test nor failed fatally,
        // so they only go into a fixture that is ready for them.
        if (IsSkipped() || HasFatalFailure()) return;
        addCode(QStringLiteral("KPTYPE"), QStringLiteral("HOT"), QStringLiteral("熱炒"));
        addOrder({});
        addRound(QStringLiteral("A1-1"), QString::fromLatin1(kTime), {{"牛肉麵"}, {"炒飯", 2}});
    }
    // Every test here uses the same arguments: "Y" and "N" for the two flags that KitchenEsc::args
    // calls list and item, so one call gives one list job and no strip jobs.
    KitchenPortArgs args() const {
        return portArgs(QStringLiteral("Y"), QStringLiteral("N"), false);
    }
};

TEST_P(KitchenCups, OneCallPrintsOneJob) {
    // The capture printer keeps jobs across tests, so the count is taken first and only jobs after
    // it are judged.
    const qsizetype before = capture().jobs().size();
    EXPECT_TRUE(PrintKPort(args()));
    ASSERT_TRUE(capture().waitForJobs(int(before) + 1));
    // The count must be exactly one more, so a second job that arrived with the first also fails.
    EXPECT_EQ(capture().jobs().size(), before + 1);
    EXPECT_TRUE(capture().jobs().last().startsWith("%PDF")) << "drawn items only: one PDF job";
    EXPECT_TRUE(errText().isEmpty()) << errText().toStdString();
}

TEST_P(KitchenCups, RefusedJobAndUnknownPrinterAreFailures) {
    CupsQueue refusing(QStringLiteral("qdx-kitchen-refuse-"), capture().uri());
    ASSERT_TRUE(refusing.ok());
    // The queue exists but refuses jobs, so the failure comes from CUPS when the job is submitted,
    // and its reason is copied into the error text beside the routine name.
    refusing.reject();
    KitchenPortArgs a = args();
    a.printer = refusing.name();
    EXPECT_FALSE(PrintKPort(a));
    EXPECT_TRUE(errText().contains(QStringLiteral("處理程序: (PrintKPort)"))) << errText().toStdString();
    EXPECT_TRUE(errText().contains(QStringLiteral("not accepting jobs"))) << errText().toStdString();

    // A name with no queue behind it goes to the log text, with the printer's name at the end,
    // rather than to the error text.
    a.printer = QStringLiteral("qdx-kitchen-none");
    EXPECT_FALSE(PrintKPort(a));
    EXPECT_TRUE(logText().contains(QStringLiteral("廚房印表機尚未安裝(pvPrinter), 無法列印:qdx-kitchen-none")));
}

TEST_P(KitchenCups, AnUnreachablePrintServiceKeepsTheKitchenMessageAndIsSaidOnce) {
    // Port 1 on the loopback address is a server CUPS cannot reach. The default server is restored
    // right after the call and before any check, so later code in the process uses the normal
    // server again.
    cupsSetServer("127.0.0.1:1");
    const bool printed = PrintKPort(args());
    cupsSetServer(nullptr);
    EXPECT_FALSE(printed);
    EXPECT_TRUE(logText().contains(QStringLiteral("廚房印表機尚未安裝(pvPrinter), 無法列印:") + printerName())) << logText().toStdString();
    // The unreachable-service line appears exactly once even though the print fails, while the log
    // still carries the kitchen message with the printer's name.
    EXPECT_EQ(errText().count(QStringLiteral("The print service (CUPS) is not reachable at 127.0.0.1:1")), 1) << errText().toStdString();
}

// A per-printer log name that would reach outside the current folder is
// refused; the print itself goes on.
TEST_P(KitchenCups, PrinterLogNamesStayInTheCurrentFolder) {
    // The five names are a parent step, a forward slash, a backslash, two dots inside a name and
    // an embedded NUL character.
    for (const QString& bad : {QStringLiteral("../x"), QStringLiteral("a/b"), QStringLiteral("a\\b"), QStringLiteral("a..b"),
                               QStringLiteral("a") + QChar(0) + QStringLiteral("b")}) {
        EXPECT_FALSE(logPrinterJob(bad, QStringLiteral("job"), QStringLiteral("PrintKPort"))) << bad.toStdString();
    }
    EXPECT_EQ(errText().count(QStringLiteral("處理程序: (PrintKPort)")), 5);
    EXPECT_TRUE(logPrinterJob(QStringLiteral("K1"), QStringLiteral("job"), QStringLiteral("PrintKPort")));
    // A plain name is written to <name>.log in the current folder, and each entry ends in CR LF.
    EXPECT_TRUE(fileText(QStringLiteral("K1.log")).endsWith(QStringLiteral("job\r\n")));
}

TEST_P(KitchenCups, QdxcallRunsAKitchenPortPrintEndToEnd) {
    // A child program on the same database: its GCNT and the day's settings.
    QProcessEnvironment env = qdxcallEnvironment(QStringLiteral("測試店"));
    // The parameter is stored before the child starts, so the child's form loads it and the first
    // Get answers Y.
    setParam(QStringLiteral("LogMode"), QStringLiteral("Y"));
    const qsizetype before = capture().jobs().size();
    const QString p = printerName();
    const QString input = QStringLiteral("frmTMSlip.Get\tLogMode\n"
                                         "frmTMSlip.PrintKPort\tA1-1\t%1\tK1\t%2\tY\tN\n"
                                         "frmTMSlip.Get\tListTitle\n"
                                         "frmTMSlip.Set\tKPortFORM\tORDER\n"
                                         "frmTMSlip.Get\tKPortFORM\n"
                                         "frmTMSlip.Get\tLeftOffset\n"
                                         "frmTMSlip.Unload\n"
                                         "frmTMSlip.Get\tKPortFORM\n"
                                         "frmTMSlip.IsPrinterInstalled\t%2\n")
                              .arg(QString::fromLatin1(kTime), p);
    const RunResult r = runProgram(QStringLiteral("qdxcall"), {QStringLiteral("-")}, env, input.toUtf8());
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList out = QString::fromUtf8(r.out).split(QLatin1Char('\n'));
    // There is one output line per command, and PrintKPort gives two. In order: Y; True and
    // KPortSlipNo=1; the title; an empty line for Set; ORDER; 90, the LeftOffset default; an empty
    // line for Unload; an empty KPortFORM, back to its default after the reload; and True for the
    // installed printer.
    const QStringList expected = {QStringLiteral("Y"),
                                  QStringLiteral("True"),
                                  QStringLiteral("KPortSlipNo=1"),
                                  QStringLiteral("熱炒出菜單-0001"),
                                  QString(),
                                  QStringLiteral("ORDER"),
                                  QStringLiteral("90"),
                                  QString(),
                                  QString(),
                                  QStringLiteral("True")};
    // Only the leading lines are compared, since splitting output that ends in a newline leaves a
    // trailing empty entry.
    EXPECT_EQ(out.mid(0, expected.size()), expected) << r.out.toStdString() << r.err.toStdString();
    ASSERT_TRUE(capture().waitForJobs(int(before) + 1));
    EXPECT_TRUE(fileText(p + QStringLiteral(".log")).contains(QStringLiteral("總單號:0001")));

    // An unknown value name and a Set on a load-time setting both end qdxcall with exit code 1.
    const RunResult unknown = runProgram(QStringLiteral("qdxcall"), {QStringLiteral("frmTMSlip.Get"), QStringLiteral("NoSuch")}, env);
    EXPECT_EQ(unknown.exitCode, 1);
    const RunResult notPublic =
        runProgram(QStringLiteral("qdxcall"), {QStringLiteral("frmTMSlip.Set"), QStringLiteral("LogMode"), QStringLiteral("N")}, env);
    EXPECT_EQ(notPublic.exitCode, 1);
}

QDX_SCHEMA_DB_BACKENDS(KitchenCups);

} // namespace
