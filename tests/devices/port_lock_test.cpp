// One job at a time on a port: slips started together on one slow
// pseudo-terminal arrive one after another, and a job that cannot get the
// port within its wait fails like an unopenable port and keeps its slip.
#include "support/test_home.h"
#include "support/test_pty.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <unistd.h>

#include <memory>
#include <thread>

using namespace qdxtest;

namespace {

// The bytes expected before each slip's text; every expected job is kInit + slip + kTail, so the
// byte comparison below checks both ends of each job as well as its body.
const QByteArray kInit("\x1B\x40", 2);
// The bytes expected after each slip's text; with kInit they add 10 bytes to every job.
const QByteArray kTail("\x1B\x64\x04\x1B\x69\x01\x1B\x40", 8);

// Writes the program's INI in the test home so a job waits the given number of seconds for a busy
// port; the second test sets 1 so a blocked job gives up quickly.
void setWait(const TestHome& home, int seconds) {
    home.write(QStringLiteral("config/qdxprintslip/QDX6.ini"), "[PORT]\nWaitSeconds=" + QByteArray::number(seconds) + "\n");
}

} // namespace

// Three processes are started at once against one pseudo-terminal mapped as COM5, and the master
// side is read slowly; the stream must then split into three whole jobs with no bytes of one
// inside another.
TEST(PortLock, SlipsStartedTogetherOnOneSlowPortArriveWholeOneAfterAnother) {
    TestPty pty;
    ASSERT_GE(pty.keep, 0);
    TestHome home;
    // Mapping COM5 to the slave side makes everything the program writes to the port readable from
    // pty.master.
    home.mapPort(QStringLiteral("COM5"), pty.slave);

    // Three slips of about 24 KB; every line names its slip.
    QList<QByteArray> jobs;
    std::vector<std::unique_ptr<QProcess>> procs;
    for (int k = 0; k < 3; ++k) {
        QByteArray slip;
        for (int line = 0; line < 600; ++line)
            slip += QStringLiteral("slip %1 line %2 ..........................\r\n").arg(k).arg(line, 4, 10, QLatin1Char('0')).toLatin1();
        const QString path = home.write(QStringLiteral("in/S%1.txt").arg(k), slip);
        jobs.append(kInit + slip + kTail);
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(home.env());
        // All three are started before any is waited on, so they contend for the port.
        p->start(QStringLiteral(QDX_BIN_DIR "/qdxprintslip"), {path, QStringLiteral("COM5")});
        procs.push_back(std::move(p));
    }
    for (auto& p : procs) ASSERT_TRUE(p->waitForStarted());

    // The printer reads about 20 KB a second.
    const qsizetype expected = jobs[0].size() + jobs[1].size() + jobs[2].size();
    QByteArray got;
    QElapsedTimer clock;
    clock.start();
    while (got.size() < expected && clock.elapsed() < 60000) {
        pollfd pfd{pty.master, POLLIN, 0};
        // Polls with a 100 ms timeout; on timeout or error the loop goes back and rechecks both
        // the byte count and the 60-second limit.
        if (::poll(&pfd, 1, 100) <= 0) continue;
        char buf[1024];
        const ssize_t n = ::read(pty.master, buf, sizeof buf);
        if (n > 0) got.append(buf, n);
        // At most 1024 bytes per read and a 50 ms pause after each caps reading at about 20 KB a
        // second, so a job's writes stay in progress long enough for the other jobs to find the
        // port taken.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    for (auto& p : procs) {
        ASSERT_TRUE(p->waitForFinished(30000));
        // Exit code 0 from all three shows the waiting jobs got the port rather than failing.
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().constData();
    }
    // The exact total shows no job's bytes were lost or sent twice.
    ASSERT_EQ(got.size(), expected);

    // The stream is the three jobs whole, in some order.
    qsizetype at = 0;
    QList<int> order;
    // Walks the stream: at each offset it looks for a not-yet-matched job whose bytes start there
    // and jumps past it; a failed match means two jobs were interleaved at that offset.
    while (at < got.size()) {
        int found = -1;
        for (int k = 0; k < 3; ++k)
            if (!order.contains(k) && got.mid(at, jobs[k].size()) == jobs[k]) found = k;
        ASSERT_GE(found, 0) << "bytes of two jobs mixed at offset " << at;
        order.append(found);
        at += jobs[found].size();
    }
    EXPECT_EQ(order.size(), 3);
    // Each slip file is removed once its job has been printed.
    for (int k = 0; k < 3; ++k) EXPECT_FALSE(QFile::exists(home.path(QStringLiteral("in/S%1.txt").arg(k))));
}

// Runs once on the pseudo-terminal and once on a plain file as the port; the test holds an
// exclusive flock on the target, so the program, waiting one second, must give up.
TEST(PortLock, AJobThatCannotGetThePortInItsWaitFailsAndKeepsItsSlip) {
    TestPty pty;
    ASSERT_GE(pty.keep, 0);
    const struct { const char* name; bool file; } rows[] = {{"terminal", false}, {"file standing in for a port", true}};
    for (const auto& row : rows) {
        TestHome home;
        // For the file row the target is filled first, so the test can later check that the
        // program's open did not empty it.
        const QString target = row.file ? home.write(QStringLiteral("port.bin"), "bytes of the job that holds the port") : pty.slave;
        home.mapPort(QStringLiteral("COM6"), target);
        setWait(home, 1);
        // Another job holds the port.
        const int holder = ::open(QFile::encodeName(target).constData(), O_RDWR | O_NOCTTY);
        ASSERT_GE(holder, 0);
        // The lock stays held for the whole program run and is released only after it returns.
        ASSERT_EQ(::flock(holder, LOCK_EX), 0);

        const QString path = home.write(QStringLiteral("in/slip.txt"), "A\r\n");
        QElapsedTimer clock;
        clock.start();
        const RunResult r = runProgram(QStringLiteral("qdxprintslip"), {path, QStringLiteral("COM6")}, home.env());
        const qint64 took = clock.elapsed();
        ::close(holder);

        // Exit code 2 is what a job that cannot get the port ends with.
        EXPECT_EQ(r.exitCode, 2) << row.name;
        // At least 1000 ms shows the one-second WaitSeconds was honoured before giving up; the
        // upper bound shows the job did not hang.
        EXPECT_GE(took, 1000) << row.name << ": it waited for the port";
        EXPECT_LT(took, 15000) << row.name;
        // The slip is kept so the job can be run again.
        EXPECT_TRUE(QFile::exists(path)) << row.name;
        const QByteArray rec = readAll(home.prog() + QStringLiteral("/QDXPrintSlip.Err"));
        // The failure is recorded in QDXPrintSlip.Err in the program folder.
        EXPECT_TRUE(rec.contains("COM6 is busy")) << row.name << ": " << rec.constData();
        if (row.file) EXPECT_EQ(readAll(target), "bytes of the job that holds the port") << "the holder's bytes are not emptied";
    }
}
