// A run under a file-size limit (ulimit -f, set in the child as a shell
// sets it): a write past the limit fails as a write to a full disk does,
// and the run goes on as it does on a full disk, never ended halfway by
// SIGXFSZ. A log line that would cross the limit is not written at all,
// and a copy into a BAK on another file system that crosses it leaves
// nothing there.
#include "support/capture_printer.h"
#include "support/full_disk.h"
#include "support/test_home.h"
#include "support/test_pty.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

using namespace qdxtest;

namespace {

const QByteArray kSlip = "<CENTER>\r\nA\r\n";
constexpr char kNow[] = "2026-03-04 05:06:07";

// Runs one of the built programs under a file-size limit of `bytes`, with
// SIGXFSZ at its default action, as a shell with "ulimit -f" starts it.
RunResult runLimited(const QString& program, const QStringList& args, const QProcessEnvironment& env, rlim_t bytes) {
    QProcess p;
    p.setChildProcessModifier([bytes] {
        ::signal(SIGXFSZ, SIG_DFL);
        const struct rlimit limit {bytes, bytes};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    });
    return runProcess(p, QStringLiteral(QDX_BIN_DIR "/") + program, args, env);
}

} // namespace

// The drawn road: the printer has the whole job when the "PrintOrder OK"
// line would take the log past the limit. The line is not written (no
// torn line), its failure is recorded, and the slip, printed, moves into
// BAK: one job, and nothing left to print again.
TEST(FileSizeLimit, ALogLineThatWouldCrossItIsRecordedAndTheDrawnSlipMovesIntoBak) {
    CapturePrinter printer;
    CupsQueue queue(QStringLiteral("qdx-fsize-"), printer.uri());
    ASSERT_TRUE(queue.ok());
    int jobs = 0;
    for (const char* program : {"qdxprintslip", "qdxprintslip-qt"}) {
        SCOPED_TRACE(program);
        TestHome home;
        queue.drawnAsPdf();
        QProcessEnvironment env = home.env();
        env.insert(QStringLiteral("QDX_NOW"), QString::fromLatin1(kNow));
        ASSERT_TRUE(learnSlipFaces(home.write(QStringLiteral("spool/W.txt"), kSlip), queue, printer, env, ++jobs));
        const QString log = home.prog() + QStringLiteral("/QDXPrintSlip.log");
        const QString err = home.prog() + QStringLiteral("/QDXPrintSlip.Err");
        const QString slip = home.path(QStringLiteral("spool/A0001.txt"));
        const QString inBak = home.prog() + QStringLiteral("/BAK/A0001.txt");

        // The lines of a run without a limit, up to its "PrintOrder OK".
        QFile::remove(log);
        home.write(QStringLiteral("spool/A0001.txt"), kSlip);
        ASSERT_EQ(runProgram(QLatin1String(program), {slip, queue.name()}, env).exitCode, 0);
        ASSERT_TRUE(printer.waitForJobs(++jobs));
        const QByteArray unlimited = readAll(log);
        const qsizetype okLine = unlimited.indexOf(QByteArray(kNow) + " => PrintOrder OK");
        ASSERT_GT(okLine, 0) << unlimited.constData();
        QFile::remove(inBak);
        QFile::remove(err);

        // Older lines take the log up to a few bytes short of the limit.
        const QByteArray older = linesOfSize(64).repeated(1000);
        home.write(QStringLiteral("prog/QDXPrintSlip.log"), older);
        home.write(QStringLiteral("spool/A0001.txt"), kSlip);
        const RunResult r = runLimited(QLatin1String(program), {slip, queue.name()}, env, older.size() + okLine + 10);
        EXPECT_EQ(r.exitCode, 0) << "printed and moved, as on a full disk: " << r.err.constData();
        EXPECT_TRUE(printer.waitForJobs(++jobs));
        EXPECT_TRUE(queue.waitIdle());
        EXPECT_EQ(printer.jobs().size(), jobs) << "printed once";
        EXPECT_FALSE(QFile::exists(slip)) << "nothing left to print again";
        EXPECT_EQ(readAll(inBak), kSlip);
        EXPECT_EQ(readAll(log), older + unlimited.left(okLine)) << "no torn line";
        const QByteArray record = readAll(err);
        EXPECT_TRUE(record.contains("(WriteLog)")) << record.constData();
    }
}

// The serial road with BAK on another file system: the slip went whole to
// the port, and its copy into BAK crosses the limit. The copy is removed
// (no ".part" stays), the failure is recorded, the run ends 4 and the
// slip stays where it was.
TEST(FileSizeLimit, ACopyIntoBakThatWouldCrossItFailsAsOnAFullDisk) {
    const struct {
        const char* name;
        const char* program;
        const char* call;
    } rows[] = {
        {"the plain program", "qdxprintslip", nullptr},
        {"the Qt program", "qdxprintslip-qt", nullptr},
        {"qdxcall PrintByESC", "qdxcall", "PrintByESC"},
    };
    // Past the limit: the slip is 40 lines of 100 bytes.
    QByteArray slipBytes = "<CENTER>\r\n";
    for (int i = 0; i < 40; ++i) slipBytes += "LINE" + QByteArray::number(i).rightJustified(2, '0') + QByteArray(92, '.') + "\r\n";
    constexpr rlim_t kLimit = 2048;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TestHome home;
        SmallTmpfs bak(home.prog() + QStringLiteral("/BAK"), 1024 * 1024);
        if (!bak.mounted()) GTEST_SKIP() << qPrintable(bak.whyNot());
        TestPty com1({.nonBlockingMaster = true});
        home.mapPort(QStringLiteral("COM1"), com1.slave);
        const QString slip = home.write(QStringLiteral("spool/A0001.txt"), slipBytes);
        QStringList args{slip, QStringLiteral("COM1")};
        if (row.call) args.prepend(QString::fromLatin1(row.call));

        const RunResult r = runLimited(QLatin1String(row.program), args, home.env(), kLimit);
        const int outcome = row.call ? (r.exitCode == 0 ? r.out.split('\n').value(0).trimmed().toInt() : -1) : r.exitCode;
        EXPECT_EQ(outcome, 4) << "printed, not moved: exit " << r.exitCode << " " << r.err.constData();
        const QByteArray printed = com1.drain();
        EXPECT_EQ(printed.count("LINE"), 40) << "printed once, whole";
        EXPECT_EQ(readAll(slip), slipBytes) << "the slip stays where it was";
        EXPECT_EQ(QDir(bak.folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList())
            << "no copy left in BAK";
        const QByteArray record = readAll(home.prog() + QStringLiteral("/QDXPrintSlip.Err"));
        EXPECT_TRUE(record.contains("BAK/A0001.txt")) << "the failed copy is recorded: " << record.constData();
        const QByteArray log = readAll(home.prog() + QStringLiteral("/QDXPrintSlip.log"));
        EXPECT_TRUE(log.isEmpty() || log.endsWith("\r\n")) << "no torn line";
    }
}
