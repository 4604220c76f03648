// The end of a slip's run, on the real programs: a stop signal between the
// last byte sent to the port and the slip's move into BAK, a failure whose
// record the program folder cannot take, two slips of one name moved into
// a BAK on another file system at once, and a slip that is already BAK's
// file of its name (a hard link).
#include "core/cp950.h"
#include "platform/lean/job_signals.h"
#include "support/capture_printer.h"
#include "support/full_disk.h"
#include "support/other_user.h"
#include "support/test_home.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

using namespace qdxtest;

namespace {

const QByteArray kSlip = "<CENTER>\r\nA\r\n";
// What a serial printer gets of kSlip.
const QByteArray kSlipBytes = QByteArray::fromHex("1B40 1B6101 410D0A 1B6404 1B6901 1B40");

// The program strace runs (its only child once the program runs), or 0.
pid_t tracedProgram(const QProcess& strace) {
    const QString children = QStringLiteral("/proc/%1/task/%1/children").arg(strace.processId());
    pid_t found = 0;
    waitUntil([&] {
        const QString pid = QString::fromLatin1(readAll(children).trimmed());
        if (pid.isEmpty() || pid.contains(u' ')) return false;
        if (!QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid)).contains(QLatin1String("/qdxprintslip"))) return false;
        found = static_cast<pid_t>(pid.toLongLong());
        return true;
    }, 10000);
    return found;
}

QStringList straced(const QStringList& words, const QString& program, const QStringList& args) {
    return QStringList{QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("-o"), QStringLiteral("/dev/null")} + words +
           QStringList{QStringLiteral(QDX_BIN_DIR "/") + program} + args;
}

} // namespace

// A stop signal that comes after the last byte went to the port, while the
// port is closed (strace holds its close), waits for the slip's move into
// BAK: the slip printed, and left where it was it would print again on the
// next run. The program then ends by the signal.
TEST(SlipRunEnd, AStopSignalAfterTheLastByteWaitsForTheMoveIntoBak) {
    const struct {
        const char* program;
        int sig;
    } rows[] = {
        {"qdxprintslip", SIGTERM}, {"qdxprintslip", SIGQUIT}, {"qdxprintslip-qt", SIGHUP}, {"qdxprintslip-qt", SIGINT},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.program) + ", " + qdx::lean::signalName(row.sig));
        TestHome home;
        const QString port = home.path(QStringLiteral("com1.bin"));
        home.mapPort(QStringLiteral("COM1"), port);
        const QString slip = home.write(QStringLiteral("spool/S0021.txt"), kSlip);

        QProcess p;
        giveStopSignalsTheirDefault(p);
        p.setProcessEnvironment(home.env());
        p.setStandardErrorFile(home.path(QStringLiteral("err.txt")));
        p.setStandardOutputFile(QProcess::nullDevice());
        // Only the closes of the port file are held, each for a second.
        p.start(QStringLiteral("strace"),
                straced({QStringLiteral("-P"), port, QStringLiteral("-e"), QStringLiteral("trace=close"), QStringLiteral("-e"),
                         QStringLiteral("inject=close:delay_enter=1000000")},
                        QLatin1String(row.program), {slip, QStringLiteral("COM1")}));
        ASSERT_TRUE(p.waitForStarted(10000)) << "strace did not start";
        const pid_t program = tracedProgram(p);
        ASSERT_GT(program, 0) << readAll(home.path(QStringLiteral("err.txt"))).toStdString();
        ASSERT_TRUE(waitUntil([&] { return readAll(port) == kSlipBytes; }, 20000)) << "the slip never went whole to the port";

        ASSERT_EQ(::kill(program, row.sig), 0);
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitStatus(), QProcess::CrashExit) << "ends by the signal, exit " << p.exitCode();
        EXPECT_EQ(p.exitCode(), row.sig);
        EXPECT_FALSE(QFile::exists(slip)) << "the printed slip is not left to print again";
        EXPECT_EQ(readAll(home.prog() + QStringLiteral("/BAK/S0021.txt")), kSlip);
        const RunResult again = runProgram(QStringLiteral("qdxprintslip"), {slip, QStringLiteral("COM1")}, home.env());
        EXPECT_EQ(again.exitCode, 1) << "nothing left to print: " << again.err.constData();
    }
}

namespace {

// The till's user (the second user of the machine) owns the test home but
// not its program folder, which it cannot write: no log, no error file and
// no BAK can be made there.
bool lockProgramFolder(const TestHome& home, QString* why) {
    if (!giveTreeToOtherUser(home.root())) {
        *why = QStringLiteral("cannot give the test home to the other user");
        return false;
    }
    const QByteArray prog = QFile::encodeName(home.prog());
    if (::chown(prog.constData(), 0, 0) != 0 || ::chmod(prog.constData(), 0755) != 0) {
        *why = QStringLiteral("cannot take the program folder back");
        return false;
    }
    return true;
}

} // namespace

// When the program folder cannot be written by the till's user, what the
// error file cannot take goes to standard error, on every road: the log
// lines that failed and the failed move into BAK, each as its record.
TEST(SlipRunEnd, RecordsTheProgramFolderCannotTakeGoToStandardError) {
    QString whyNot;
    if (!canRunAsOtherUser(&whyNot)) GTEST_SKIP() << qPrintable(whyNot);
    CapturePrinter printer;
    CupsQueue queue(QStringLiteral("qdx-norecord-"), printer.uri());
    ASSERT_TRUE(queue.ok());
    const QString byEsc = QStringLiteral("處理程序: (fmQDXPrinteSlip_PrintByESC)\n");
    const QString printOrder = QStringLiteral("處理程序: (fmQDXPrintSlip_PrintOrder)\n");
    const struct {
        const char* program;
        bool drawn;
    } rows[] = {{"qdxprintslip", false}, {"qdxprintslip-qt", false}, {"qdxprintslip", true}, {"qdxprintslip-qt", true}};
    int printed = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.program) + (row.drawn ? ", drawn" : ", serial"));
        TestHome home;
        const QString port = home.path(QStringLiteral("com1.bin"));
        home.mapPort(QStringLiteral("COM1"), port);
        const QString printerWord = row.drawn ? queue.name() : QStringLiteral("COM1");
        if (row.drawn) {
            // A PDF queue, and the faces of the slip learnt by a first slip,
            // so that the plain program prints it itself.
            queue.drawnAsPdf();
            ASSERT_TRUE(learnSlipFaces(home.write(QStringLiteral("spool/W.txt"), kSlip), queue, printer, home.env(), ++printed));
            QDir(home.prog() + QStringLiteral("/BAK")).removeRecursively();
            QFile::remove(home.prog() + QStringLiteral("/QDXPrintSlip.log"));
            QFile::remove(home.prog() + QStringLiteral("/QDXPrintSlip.Err"));
        }
        const QString slip = home.write(QStringLiteral("spool/S0022.txt"), kSlip);
        QString why;
        ASSERT_TRUE(lockProgramFolder(home, &why)) << qPrintable(why);

        const RunResult r = runProgramAsOtherUser(QLatin1String(row.program), {slip, printerWord}, home.env());
        const QString err = QString::fromUtf8(r.err);
        EXPECT_EQ(r.exitCode, 4) << "printed, not moved: " << r.err.constData();
        if (row.drawn) EXPECT_TRUE(printer.waitForJobs(++printed)) << "the slip printed";
        else EXPECT_EQ(readAll(port), kSlipBytes) << "the slip printed";
        EXPECT_EQ(readAll(slip), kSlip) << "the slip stays where it was";
        EXPECT_FALSE(QFile::exists(home.prog() + QStringLiteral("/QDXPrintSlip.Err")));
        EXPECT_TRUE(err.contains(QStringLiteral("處理程序: (WriteLog)\n"))) << "the log line that failed: " << r.err.constData();
        EXPECT_TRUE(err.contains(row.drawn ? printOrder : byEsc)) << "the failed move into BAK: " << r.err.constData();
        EXPECT_TRUE(err.contains(QStringLiteral("/QDXPrintSlip.Err"))) << "says the error file took none: " << r.err.constData();
    }
}

// Two slips of one file name, from two folders, moved at once into a BAK on
// another file system: each copy is written under a name of its own, so
// both runs end printed and moved, and BAK holds one of them whole. The
// first run is held (strace) just before its copy takes the slip's name in
// BAK, while the second run moves its own.
TEST(SlipRunEnd, SameNamedSlipsMovedAcrossFileSystemsAtOnceKeepTheirOwnCopies) {
    TestHome home;
    SmallTmpfs bak(home.prog() + QStringLiteral("/BAK"), 1024 * 1024);
    if (!bak.mounted()) GTEST_SKIP() << qPrintable(bak.whyNot());
    home.mapPort(QStringLiteral("COM1"), home.path(QStringLiteral("com1.bin")));
    home.mapPort(QStringLiteral("COM2"), home.path(QStringLiteral("com2.bin")));
    const QByteArray first = "<CENTER>\r\nFIRST\r\n", second = "<CENTER>\r\nSECOND\r\n";
    const QString slipA = home.write(QStringLiteral("spool/a/S0023.txt"), first);
    const QString slipB = home.write(QStringLiteral("spool/b/S0023.txt"), second);

    // The first rename is the move that finds another file system; the
    // second puts the copy in place, and is held for 4 seconds.
    const QString moves = QStringLiteral("rename,renameat,renameat2");
    QProcess a;
    a.setProcessEnvironment(home.env());
    a.setStandardErrorFile(home.path(QStringLiteral("err-a.txt")));
    a.start(QStringLiteral("strace"), straced({QStringLiteral("-e"), QStringLiteral("trace=") + moves, QStringLiteral("-e"),
                                               QStringLiteral("inject=") + moves + QStringLiteral(":delay_enter=4000000:when=2")},
                                              QStringLiteral("qdxprintslip"), {slipA, QStringLiteral("COM1")}));
    ASSERT_TRUE(a.waitForStarted(10000)) << "strace did not start";
    const auto copyWaiting = [&] {
        for (const QString& name : QDir(bak.folder()).entryList(QDir::Files))
            if (name.endsWith(QLatin1String(".part")) && readAll(bak.path(name)) == first) return true;
        return false;
    };
    ASSERT_TRUE(waitUntil([&] { return copyWaiting() || a.state() == QProcess::NotRunning; }, 20000));
    ASSERT_TRUE(copyWaiting()) << "the first run never wrote its copy: " << readAll(home.path(QStringLiteral("err-a.txt"))).toStdString();

    const RunResult b = runProgram(QStringLiteral("qdxprintslip-qt"), {slipB, QStringLiteral("COM2")}, home.env());
    EXPECT_EQ(b.exitCode, 0) << b.err.constData();
    ASSERT_TRUE(a.waitForFinished(30000));
    EXPECT_EQ(a.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(a.exitCode(), 0) << readAll(home.path(QStringLiteral("err-a.txt"))).toStdString();
    EXPECT_FALSE(QFile::exists(slipA)) << "the first slip is moved";
    EXPECT_FALSE(QFile::exists(slipB)) << "the second slip is moved";
    EXPECT_EQ(readAll(bak.path(QStringLiteral("S0023.txt"))), first) << "the later move's copy, whole";
    EXPECT_EQ(QDir(bak.folder()).entryList(QDir::Files), QStringList{QStringLiteral("S0023.txt")}) << "no copy left behind";
}

// A slip that is also hard-linked as BAK/<its name>: the move is a rename
// onto the same file, which changes nothing, so the slip is removed from its
// first place; the next run finds nothing to print.
TEST(SlipRunEnd, ASlipHardLinkedAsItsBakCopyLeavesItsFirstPlace) {
    for (const char* program : {"qdxprintslip", "qdxprintslip-qt"}) {
        SCOPED_TRACE(program);
        TestHome home;
        const QString port = home.path(QStringLiteral("com1.bin"));
        home.mapPort(QStringLiteral("COM1"), port);
        const QString slip = home.write(QStringLiteral("spool/S0024.txt"), kSlip);
        const QString bakCopy = home.prog() + QStringLiteral("/BAK/S0024.txt");
        ASSERT_TRUE(QDir().mkpath(home.prog() + QStringLiteral("/BAK")));
        ASSERT_EQ(::link(QFile::encodeName(slip).constData(), QFile::encodeName(bakCopy).constData()), 0);

        const RunResult r = runProgram(QLatin1String(program), {slip, QStringLiteral("COM1")}, home.env());
        EXPECT_EQ(r.exitCode, 0) << r.err.constData();
        EXPECT_EQ(readAll(port), kSlipBytes);
        EXPECT_FALSE(QFile::exists(slip)) << "the slip left its first place";
        EXPECT_EQ(readAll(bakCopy), kSlip);
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(bakCopy).constData(), &st), 0);
        EXPECT_EQ(st.st_nlink, 1u) << "BAK holds the slip's only name";

        const RunResult again = runProgram(QStringLiteral("qdxprintslip"), {slip, QStringLiteral("COM1")}, home.env());
        EXPECT_EQ(again.exitCode, 1) << "nothing left to print: " << again.err.constData();
        EXPECT_EQ(readAll(port), kSlipBytes) << "printed once";
    }
}
