// One slip started twice at once (a till that retries, the slip sent to two
// ports, the plain and the Qt program side by side), on every road: the slip
// prints once, one run ends 0 and the other sends nothing and ends 1, as if
// it had started after the first finished. A slip another run holds past
// the wait is not printed at all.
#include "core/cp950.h"
#include "support/capture_printer.h"
#include "support/test_home.h"
#include "support/test_pty.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace qdxtest;

namespace {

const QByteArray kSlip = "<CENTER>\r\nA\r\n";
// What a serial printer gets of kSlip.
const QByteArray kSlipBytes = QByteArray::fromHex("1B40 1B6101 410D0A 1B6404 1B6901 1B40");

struct Start {
    QString program;
    QString slip, printer;
};

struct Ended {
    int code = -1;   // -1: killed after the time-out, or not started
    QByteArray err;
    qint64 pid = 0;
};

// Starts every run before waiting for any, then waits for each with a
// time-out. `whileRunning`, when given, runs once all have started.
QList<Ended> runAtOnce(const QList<Start>& starts, const QProcessEnvironment& env, const std::function<void()>& whileRunning = {}) {
    std::vector<std::unique_ptr<QProcess>> procs;
    for (const Start& s : starts) {
        procs.push_back(std::make_unique<QProcess>());
        procs.back()->setProcessEnvironment(env);
        procs.back()->start(QStringLiteral(QDX_BIN_DIR "/") + s.program, {s.slip, s.printer});
    }
    if (whileRunning) whileRunning();
    QList<Ended> ended;
    for (auto& p : procs) {
        Ended e;
        e.pid = p->processId();
        if (p->waitForFinished(60000) && p->exitStatus() == QProcess::NormalExit) {
            e.code = p->exitCode();
        } else {
            p->kill();
            p->waitForFinished();
        }
        e.err = p->readAllStandardError();
        ended.append(e);
    }
    return ended;
}

// One run printed (0), the other found its slip gone and said so (1).
void expectOnePrintedOneLate(const QList<Ended>& ended) {
    ASSERT_EQ(ended.size(), 2);
    QList<int> codes{ended[0].code, ended[1].code};
    std::sort(codes.begin(), codes.end());
    EXPECT_EQ(codes, (QList<int>{0, 1})) << ended[0].err.constData() << ended[1].err.constData();
    for (const Ended& e : ended)
        if (e.code == 1) EXPECT_TRUE(e.err.contains("File Not Found:")) << e.err.constData();
}

void expectMovedIntoBak(const TestHome& home, const QString& slip, const QString& name) {
    EXPECT_FALSE(QFile::exists(slip));
    EXPECT_EQ(readAll(home.prog() + QStringLiteral("/BAK/") + name), kSlip);
    EXPECT_EQ(readAll(home.prog() + QStringLiteral("/QDXPrintSlip.Err")), QByteArray()) << "no run failed";
}

// Holds an exclusive lock on a file as a run printing it does, until
// released.
struct HeldFile {
    int fd = -1;
    explicit HeldFile(const QString& path) {
        fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) ::flock(fd, LOCK_EX);
    }
    ~HeldFile() { release(); }
    void release() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
};

// Waits until /proc/locks shows a lock held on `inode`.
bool lockHeld(ino_t inode) {
    return waitUntil([inode] { return procLocksShow(inode, false); });
}

// Waits until the log holds `count` lines with `text` (CP950).
bool logLines(const TestHome& home, const QByteArray& text, int count) {
    return waitUntil([&] { return readAll(home.prog() + QStringLiteral("/QDXPrintSlip.log")).count(text) >= count; });
}

} // namespace

TEST(SlipRunsAtOnce, SerialSlipPrintsOnce) {
    CapturePrinter printer;
    CupsQueue queue(QStringLiteral("qdx-twice-"), printer.uri());
    ASSERT_TRUE(queue.ok());
    enum class Com1 { Terminal, File, Queue };
    const struct {
        const char* name;
        const char* programs[2];
        const char* words[2];
        Com1 com1;
    } rows[] = {
        {"the plain program twice on a terminal", {"qdxprintslip", "qdxprintslip"}, {"COM1", "COM1"}, Com1::Terminal},
        {"the Qt program twice on a terminal", {"qdxprintslip-qt", "qdxprintslip-qt"}, {"COM1", "COM1"}, Com1::Terminal},
        {"both programs on a terminal", {"qdxprintslip", "qdxprintslip-qt"}, {"COM1", "COM1"}, Com1::Terminal},
        {"two ports", {"qdxprintslip", "qdxprintslip"}, {"COM1", "COM2"}, Com1::Terminal},
        {"two ports, both programs", {"qdxprintslip-qt", "qdxprintslip"}, {"COM1", "COM2"}, Com1::Terminal},
        // The late run must not empty the file the first one wrote either.
        {"a file standing in for the port", {"qdxprintslip", "qdxprintslip"}, {"COM1", "COM1"}, Com1::File},
        {"a port mapped to a CUPS queue", {"qdxprintslip", "qdxprintslip"}, {"COM1", "COM1"}, Com1::Queue},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TestHome home;
        TestPty com1({.nonBlockingMaster = true}), com2({.nonBlockingMaster = true});
        const QString file = home.path(QStringLiteral("port.bin"));
        switch (row.com1) {
        case Com1::Terminal: home.mapPort(QStringLiteral("COM1"), com1.slave); break;
        case Com1::File: home.mapPort(QStringLiteral("COM1"), file); break;
        case Com1::Queue: home.mapPort(QStringLiteral("COM1"), QStringLiteral("cups:") + queue.name()); break;
        }
        home.mapPort(QStringLiteral("COM2"), com2.slave);
        const QString slip = home.write(QStringLiteral("in/K0001.txt"), kSlip);
        const int jobsBefore = printer.jobs().size();
        // Both runs find the log past its size at their start.
        const QByteArray oldLog(102401, 'L');
        home.write(QStringLiteral("prog/QDXPrintSlip.log"), oldLog);

        const QList<Ended> ended = runAtOnce({{QString::fromLatin1(row.programs[0]), slip, QString::fromLatin1(row.words[0])},
                                              {QString::fromLatin1(row.programs[1]), slip, QString::fromLatin1(row.words[1])}},
                                             home.env());
        expectOnePrintedOneLate(ended);
        expectMovedIntoBak(home, slip, QStringLiteral("K0001.txt"));
        QByteArray got = com1.drain() + com2.drain() + readAll(file);
        if (row.com1 == Com1::Queue) {
            ASSERT_TRUE(printer.waitForJobs(jobsBefore + 1));
            ASSERT_TRUE(queue.waitIdle());
            ASSERT_EQ(printer.jobs().size(), jobsBefore + 1) << "one job";
            got += printer.jobs().at(jobsBefore);
        }
        EXPECT_EQ(got.toHex(' '), kSlipBytes.toHex(' '));
        // The log was moved aside once, and no run's line was lost.
        const QByteArray backup = readAll(home.prog() + QStringLiteral("/QDXPrintSlip.log.Bak"));
        EXPECT_TRUE(backup.startsWith(oldLog)) << backup.size() << " bytes in the back-up";
        EXPECT_EQ((backup + readAll(home.prog() + QStringLiteral("/QDXPrintSlip.log"))).count("=> PrintByESC:"), 2);
    }
}

// The drawn road: the plain program (drawing from the face cache the Qt
// program filled) and the Qt program, each started twice at once on a
// queue that takes PDF, send one job; and a slip another run holds past
// the wait is reported alike by both and sends none.
TEST(SlipRunsAtOnce, DrawnSlipPrintsOnce) {
    CapturePrinter printer;
    CupsQueue queue(QStringLiteral("qdx-twice-drawn-"), printer.uri());
    ASSERT_TRUE(queue.ok());
    TestHome home;
    const QString settings = QStringLiteral("config/qdxprintslip/QDX6.ini");
    home.write(settings, "[PRINTERS]\n" + queue.name().toUtf8() + "=PDF\n");
    QProcessEnvironment env = home.env();
    env.insert(QStringLiteral("QDX_NOW"), QStringLiteral("2026-03-04 05:06:07"));
    // The Qt program draws the slip once and records its faces.
    const QString warm = home.write(QStringLiteral("in/warm.txt"), kSlip);
    ASSERT_EQ(runProgram(QStringLiteral("qdxprintslip-qt"), {warm, queue.name()}, env).exitCode, 0);
    ASSERT_TRUE(printer.waitForJobs(1));
    // What the loader maps, per process: the plain program must draw the
    // slips itself.
    env.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
    env.insert(QStringLiteral("LD_DEBUG_OUTPUT"), home.path(QStringLiteral("ld")));

    for (const char* program : {"qdxprintslip", "qdxprintslip-qt"}) {
        SCOPED_TRACE(program);
        const QString name = QStringLiteral("%1.txt").arg(QString::fromLatin1(program));
        const QString slip = home.write(QStringLiteral("in/") + name, kSlip);
        const int jobsBefore = printer.jobs().size();
        // A drawn run is over in a few milliseconds: the slip is held until
        // both runs have read it and logged its printer, so that neither
        // started after the other had finished.
        HeldFile earlier(slip);
        QFile::remove(home.prog() + QStringLiteral("/QDXPrintSlip.log"));
        bool bothRead = false;
        const QList<Ended> ended = runAtOnce({{QString::fromLatin1(program), slip, queue.name()},
                                              {QString::fromLatin1(program), slip, queue.name()}},
                                             env, [&] {
                                                 bothRead = logLines(home, qdx::toCp950(QStringLiteral("單據印表機:")).raw(), 2);
                                                 earlier.release();
                                             });
        EXPECT_TRUE(bothRead) << "the runs did not both read the slip";
        expectOnePrintedOneLate(ended);
        expectMovedIntoBak(home, slip, name);
        ASSERT_TRUE(printer.waitForJobs(jobsBefore + 1));
        ASSERT_TRUE(queue.waitIdle());
        EXPECT_EQ(printer.jobs().size(), jobsBefore + 1) << "one job";
        if (QByteArray(program) == "qdxprintslip")
            for (const Ended& e : ended)
                EXPECT_FALSE(readAll(home.path(QStringLiteral("ld.%1").arg(e.pid))).contains("libQt6Core")) << "handed over";
    }

    // Held past a wait of none: an error record, exit 2, the slip stays.
    home.write(settings, "[PRINTERS]\n" + queue.name().toUtf8() + "=PDF\n[PORT]\nWaitSeconds=0\n");
    QByteArray records[2];
    for (int i = 0; i < 2; ++i) {
        const char* program = i == 0 ? "qdxprintslip" : "qdxprintslip-qt";
        SCOPED_TRACE(program);
        QFile::remove(home.prog() + QStringLiteral("/QDXPrintSlip.Err"));
        const QString slip = home.write(QStringLiteral("in/held.txt"), kSlip);
        const HeldFile held(slip);
        const int jobsBefore = printer.jobs().size();
        const RunResult r = runProgram(QString::fromLatin1(program), {slip, queue.name()}, env);
        EXPECT_EQ(r.exitCode, 2) << r.err.constData();
        EXPECT_EQ(readAll(slip), kSlip);
        EXPECT_FALSE(QFile::exists(home.prog() + QStringLiteral("/BAK/held.txt")));
        EXPECT_TRUE(queue.waitIdle());
        EXPECT_EQ(printer.jobs().size(), jobsBefore);
        records[i] = readAll(home.prog() + QStringLiteral("/QDXPrintSlip.Err"));
        EXPECT_TRUE(records[i].contains("another run is printing it")) << records[i].constData();
    }
    EXPECT_EQ(records[0], records[1]);
}

// A slip that another program removes or replaces while the run that
// claimed it waits for its port is not printed: nothing reaches the port,
// and a replacing file stays for the next run.
TEST(SlipRunsAtOnce, ASlipGoneWhileItsPortWasAwaitedIsNotPrinted) {
    for (const char* program : {"qdxprintslip", "qdxprintslip-qt"}) {
        for (const bool replaced : {false, true}) {
            SCOPED_TRACE(std::string(program) + (replaced ? ", replaced" : ", removed"));
            TestHome home;
            TestPty com1({.nonBlockingMaster = true});
            home.mapPort(QStringLiteral("COM1"), com1.slave);
            const QString slip = home.write(QStringLiteral("in/K0001.txt"), kSlip);
            HeldFile port(com1.slave);   // another job holds the port
            struct stat st {};
            ::stat(QFile::encodeName(slip).constData(), &st);
            bool claimed = false;
            const QList<Ended> ended = runAtOnce({{QString::fromLatin1(program), slip, QStringLiteral("COM1")}}, home.env(), [&] {
                claimed = lockHeld(st.st_ino);
                QFile::remove(slip);
                if (replaced) home.write(QStringLiteral("in/K0001.txt"), "the next slip\r\n");
                port.release();
            });
            EXPECT_TRUE(claimed) << "the run did not claim its slip";
            ASSERT_EQ(ended.size(), 1);
            EXPECT_EQ(ended[0].code, 1) << ended[0].err.constData();
            EXPECT_TRUE(ended[0].err.contains("File Not Found:"));
            EXPECT_EQ(com1.drain(), QByteArray());
            EXPECT_EQ(readAll(slip), replaced ? QByteArray("the next slip\r\n") : QByteArray());
            EXPECT_FALSE(QFile::exists(home.prog() + QStringLiteral("/BAK/K0001.txt")));
        }
    }
}
