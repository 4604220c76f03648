// The order slips through qdxcall on the embedded SQLite database: the
// print form stays loaded between the lines of one `qdxcall -` run, so a
// copy finds the title of the slip before it.
#include "support/capture_printer.h"
#include "support/test_home.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qdxtest;

// Runs qdxcall reading commands from its input against a CUPS queue that feeds the capture
// printer, with a fixed clock and a trace directory.
TEST(OrderSlipCalls, FormStateCarriesAcrossLines) {
    CapturePrinter printer;
    CupsQueue queue(QStringLiteral("qdx-ocall-"), printer.uri());
    ASSERT_TRUE(queue.ok());
    TestHome home;
    QTemporaryDir trace;
    QProcessEnvironment env = home.env();
    env.insert(QStringLiteral("QDX_TRACE_DIR"), trace.path());
    env.insert(QStringLiteral("QDX_NOW"), QStringLiteral("2026-12-14 10:00:00"));
    // One command per line, with fields split by tabs; %1 becomes the queue name saved as
    // OPrinter. The second ADD_ORDERI line, marked NI, is the 100 drink line.
    const QByteArray input = (QStringLiteral(
        "InitSchema\n"
        "InitQDX6\n"
        "SaveSetting\tQDX6\tKP\tOPrinter\t%1\n"
        "ADD_ORDERH\t\t\tA1-1\t2026/12/14\t1\t1\tA1+S\t1\t\t\t\t2\n"
        "ADD_ORDERI\t\t\tA1-1\t2026/12/14\t10:05\tA1\t1\t1\t1\t牛肉麵\t\t120\t2\t240\n"
        "ADD_ORDERI\t\t\tA1-1\t2026/12/14\t10:05\tA1\t1\t1\t2\t酒\tNI\t100\t1\t100\n"
        "PrintOrderS1\tA1-1\t10:05\tFalse\n"
        "frmTM88II.Get\tOrderSlipTitle\n"
        "frmTM88II.PrintOrderS1\tA1-1\t10:05\tFalse\tY\n"
        "frmTM88II.Get\tOrderSlipTitle\n"
        "frmTM88II.Set\tServiceRate\t10\n"
        "frmTM88II.CalcOrderService\t\tA1-1\t1\t1\tA1+S\n"
        "fmQDXPrintSlip.PrintOrderList\tA1\n"
        "frmTM88II.Unload\n"
        "frmTM88II.Get\tOrderSlipTitle\n"
        "PrintOrder_QK\tA1-1\t10:05\tFalse\n"
        "frmTM88II.Get\tOrderSlipTitle\n").arg(queue.name())).toUtf8();
    // The "-" argument makes qdxcall take the command lines from the input passed here.
    const RunResult r = runProgram(QStringLiteral("qdxcall"), {QStringLiteral("-")}, env, input);
    const QStringList out = QString::fromUtf8(r.out).split(QLatin1Char('\n'));
    // What InitQDX6 and the writers print comes first.
    const qsizetype first = out.indexOf(QStringLiteral("點單號 - 0001")) - 1;
    ASSERT_GE(first, 0) << r.out.toStdString() << r.err.toStdString();
    // The service of 24 is 10% of the 240 noodle line only, while the order amount of 340 also
    // counts the 100 line marked NI. The title read after the copy shows the form kept its state
    // between lines.
    EXPECT_EQ(out.mid(first), QStringList({
                              QStringLiteral("True"),
                              QStringLiteral("點單號 - 0001"),
                              QStringLiteral("True"),
                              QStringLiteral("點單號 - 0001"),
                              QString(),
                              QStringLiteral("True"),
                              QStringLiteral("pvService=24"),
                              QStringLiteral("pvOrderAmt=340"),
                              QStringLiteral("pvDeductAmt=0"),
                              QString(),
                              QStringLiteral("pvOrderPID=A1"),
                              QString(),
                              QStringLiteral("點單號 - 0001"),
                              QStringLiteral("True"),
                              QString(),
                              QString(),
                          }))
        << r.out.toStdString() << r.err.toStdString();
    // Three trace files and three captured jobs are expected from the run.
    EXPECT_EQ(QDir(trace.path()).entryList(QDir::Files).size(), 3);
    EXPECT_TRUE(printer.waitForJobs(3));
    EXPECT_TRUE(queue.waitIdle());
}
