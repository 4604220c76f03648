// The packing and short slips through qdxcall on the embedded SQLite
// database; the grid of the delivery slip comes from a tab-separated file.
#include "support/capture_printer.h"
#include "support/test_home.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qdxtest;

// Feeds qdxcall one routine per line on standard input ("-") and checks two things: the answers it
// writes back, and the dump files each drawn slip leaves in the trace directory.
TEST(PackingSlipCalls, EveryRoutineByItsName) {
    CapturePrinter printer;
    CupsQueue queue(QStringLiteral("qdx-pcall-"), printer.uri());
    ASSERT_TRUE(queue.ok());
    TestHome home;
    // The trace directory holds both the per-slip *.txt dumps and grid.tsv. Because the grid file
    // has a different extension, the later listing counts only the dumps.
    QTemporaryDir trace;
    const QString gridFile = trace.path() + QStringLiteral("/grid.tsv");
    {
        QFile f(gridFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The first line is the heading and the second the one item row, both split by tabs into
        // eleven columns. The last cell "大@|少冰" carries a "|" that must come through as part of
        // the remark.
        f.write(QStringLiteral("No\t品名\t\t數量\t金額\t單價\t\t類\t\t\t備註\r\n"
                               "1\t珍奶\t大\t2\t90\t45\t\t\t\t\t大@|少冰\r\n").toUtf8());
    }
    QProcessEnvironment env = home.env();
    env.insert(QStringLiteral("QDX_TRACE_DIR"), trace.path());
    env.insert(QStringLiteral("QDX_NOW"), QStringLiteral("2026-12-14 10:00:00"));
    // InitSchema and InitQDX6 come first so the settings and order tables exist before SaveSetting
    // and the ADD_ORDER rows use them. %1 becomes the CUPS queue name and %2 the grid path. Empty
    // fields between tabs are passed as empty arguments.
    const QByteArray input = (QStringLiteral(
        "InitSchema\n"
        "InitQDX6\n"
        "SaveSetting\tQDX6\tKP\tPackPrinter\t%1\n"
        "SaveSetting\tQDX6\tKP\tToGoPrinter\t%1\n"
        "ADD_ORDERH\t\t\t外帶1-1\t2026/12/14\t90\t1\t外帶1\t1\t\t\t\t2\n"
        "ADD_ORDERI\t\t\t外帶1-1\t2026/12/14\t10:05\t外帶1\t1\t1\t1\t紅茶\t\t30\t1\t30\n"
        "frmTM88II.PrintPack\t外帶1\t1\t10:05\tFalse\n"
        "PrintPackMimo\tW1\t外帶1\t%1\t\t%2\n"
        "PrintPackMimo_58mm\tW1\t外帶1\t%1\t\t%2\n"
        "PrintToGo\t外帶1\t1\t10:05\n"
        "PrintCallNo\t%1\tC404\n"
        "PrintSeatNote\tA1\t1\t\tV1\t王\t金卡\n").arg(queue.name(), gridFile)).toUtf8();
    const RunResult r = runProgram(QStringLiteral("qdxcall"), {QStringLiteral("-")}, env, input);
    QStringList out = QString::fromUtf8(r.out).split(QLatin1Char('\n'));
    // The last six calls answer, in order, True (PrintPack), empty (both Mimo slips), True
    // (PrintToGo), True (PrintCallNo) and False (PrintSeatNote). The final newline leaves an empty
    // seventh piece, hence at least seven lines.
    ASSERT_GE(out.size(), 7) << r.out.toStdString() << r.err.toStdString();
    // No order printer: the seating note is refused.
    EXPECT_EQ(out.mid(out.size() - 7), QStringList({QStringLiteral("True"), QString(), QString(), QStringLiteral("True"),
                                                     QStringLiteral("True"), QStringLiteral("False"), QString()}))
        << r.out.toStdString() << r.err.toStdString();
    QStringList dumps;
    // Sorting by name keeps the dumps in a fixed order, and only .txt files are read.
    for (const QString& name : QDir(trace.path()).entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
        QFile f(trace.path() + QLatin1Char('/') + name);
        if (f.open(QIODevice::ReadOnly)) dumps << QString::fromUtf8(f.readAll());
    }
    // Five dumps come from PrintPack, both Mimo slips, PrintToGo and PrintCallNo; the refused
    // seating note draws nothing.
    ASSERT_EQ(dumps.size(), 5) << r.err.toStdString();
    // The remark cell keeps its "|": cells are split at tabs only.
    EXPECT_TRUE(dumps.join(QString()).contains(QStringLiteral("cells=\" -> 大@|少冰\""))) << qPrintable(dumps.join(QString()));
    EXPECT_TRUE(r.err.contains("未設定點單印表機"));
    // Waits until the capture printer has all five jobs and the queue is idle before either goes
    // out of scope.
    EXPECT_TRUE(printer.waitForJobs(5));
    EXPECT_TRUE(queue.waitIdle());
}
