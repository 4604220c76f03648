// Writers appending to one file at once, each a process of its own, and the
// start-up trims they meet. No append drops bytes another writer appended,
// whatever the moment: strace holds a back-up's rename, a failed append's
// cut or a trim's removal for seconds while another writer appends. And a
// trim another program holds is waited for no longer than [PORT]
// WaitSeconds.
#include "core/cp950.h"
#include "support/full_disk.h"
#include "support/held_lock.h"
#include "support/test_home.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace qdx;
using namespace qdxtest;

namespace {

const QString kNow = QStringLiteral("2026-03-04 13:00:00");

// Starts a built program under strace, each of the system calls `calls`
// (comma-separated) held `holdMs` before it runs.
std::unique_ptr<QProcess> startHeld(const QString& calls, int holdMs, const QString& program, const QStringList& args,
                                    const QProcessEnvironment& env, const QByteArray& input = {}) {
    auto p = std::make_unique<QProcess>();
    p->setProcessEnvironment(env);
    p->setStandardOutputFile(QProcess::nullDevice());
    p->setStandardErrorFile(QProcess::nullDevice());
    p->start(QStringLiteral("strace"),
             QStringList{QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                         QStringLiteral("-e"), QStringLiteral("trace=") + calls, QStringLiteral("-e"),
                         QStringLiteral("inject=%1:delay_enter=%2").arg(calls).arg(holdMs * 1000),
                         QStringLiteral(QDX_BIN_DIR "/") + program} +
                 args);
    p->waitForStarted(10000);
    if (!input.isEmpty()) p->write(input);
    p->closeWriteChannel();
    return p;
}

bool ended(QProcess& p) { return p.state() == QProcess::NotRunning || p.waitForFinished(0); }
// Waits at most `ms` for it to end (one that has ended already counts).
bool endsWithin(QProcess& p, int ms) { return p.state() == QProcess::NotRunning || p.waitForFinished(ms); }

ino_t inodeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// True when a process below `pid` (itself or a child, as strace's program
// is) has the file `inode` open.
bool hasOpen(qint64 pid, ino_t inode) {
    std::vector<qint64> pids{pid};
    const QList<QByteArray> children = readAll(QStringLiteral("/proc/%1/task/%1/children").arg(pid)).simplified().split(' ');
    for (const QByteArray& c : children)
        if (!c.isEmpty()) pids.push_back(c.toLongLong());
    for (const qint64 p : pids) {
        const QByteArray folder = QStringLiteral("/proc/%1/fd").arg(p).toLatin1();
        DIR* fds = ::opendir(folder.constData());
        if (!fds) continue;
        bool found = false;
        while (const dirent* e = ::readdir(fds)) {
            struct stat st {};
            if (e->d_name[0] == '.') continue;
            found = found || (::stat((folder + '/' + e->d_name).constData(), &st) == 0 && st.st_ino == inode);
        }
        ::closedir(fds);
        if (found) return true;
    }
    return false;
}

// A writer outside every lock: ">>" in a shell.
void appendOutside(const QString& path, const QByteArray& bytes) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, bytes.constData(), static_cast<size_t>(bytes.size())), bytes.size());
    ::close(fd);
}

// The hidden temporary files of a writer in `folder`, one of which holds
// `old` at its start: a copy of the older file, made to be put in its place.
bool copyOfOldFileMade(const QString& folder, const QByteArray& old) {
    for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot))
        if (f.fileName().endsWith(QLatin1String(".tmp")) && readAll(f.filePath()).startsWith(old)) return true;
    return false;
}

class AppendsTakeTurns : public testing::Test {
protected:
    void SetUp() override {
        env_ = home_.env();
        env_.insert(QStringLiteral("QDX_NOW"), kNow);
        const RunResult r = runProgram(QStringLiteral("qdxcall"), {QStringLiteral("-")}, env_, "InitSchema\nLoadSample\n");
        ASSERT_EQ(r.out, QByteArray("True\nTrue\n")) << r.err.constData();
    }

    TestHome home_;
    QProcessEnvironment env_;
};

// The appending back-up writers, SaveRST2CSV and SaveDDTable, each held for
// 2 s at any rename while WriteTEXT appends a line to the same file: the
// line stays, after the older bytes, beside the writer's own (as a run of it
// alone writes them).
TEST_F(AppendsTakeTurns, ALineAppendedWhileABackUpIsWrittenStays) {
    const struct {
        const char* name;
        QString call;   // %1: the file
    } rows[] = {
        {"SaveRST2CSV appending", QStringLiteral("SaveRST2CSV\tSELECT 'row of the writer' AS Remark\t%1\tTrue")},
        {"DailyMenuBackup", QStringLiteral("DailyMenuBackup\t\t%1")},
        {"GenDDMenu", QStringLiteral("GenDDMenu\t\t%1")},
        {"SaveDDTable", QStringLiteral("SaveDDTable\tTABLECSV_NOTE\tSELECT 'row of the writer' AS Remark\t%1")},
    };
    const QByteArray old = "older line\r\n";
    const QByteArray outside = "line of WriteTEXT\r\n";
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QString tag = QString::fromLatin1(row.name).replace(u' ', u'-');
        // What the writer adds, from a run of it alone.
        const QString alone = home_.write(QStringLiteral("alone/") + tag + QStringLiteral(".txt"), QByteArray());
        const RunResult ref = runProgram(QStringLiteral("qdxcall"), {QStringLiteral("-")}, env_, (row.call.arg(alone) + u'\n').toUtf8());
        ASSERT_EQ(ref.out, QByteArray("True\n")) << ref.err.constData();
        const QByteArray own = readAll(alone);
        ASSERT_FALSE(own.isEmpty());

        const QString folder = home_.path(QStringLiteral("out-") + tag);
        const QString target = home_.write(QStringLiteral("out-") + tag + QStringLiteral("/file.txt"), old);
        auto writer = startHeld(QStringLiteral("rename,renameat,renameat2"), 2000, QStringLiteral("qdxcall"), {QStringLiteral("-")}, env_,
                                (row.call.arg(target) + u'\n').toUtf8());
        // Until the writer has ended, or has a copy of the older file ready
        // to put in its place.
        ASSERT_TRUE(waitUntil([&] { return ended(*writer) || copyOfOldFileMade(folder, old); }, 20000));
        const RunResult line = runProgram(QStringLiteral("qdxcall"), {QStringLiteral("WriteTEXT"), QStringLiteral("line of WriteTEXT"), target}, env_);
        EXPECT_EQ(line.exitCode, 0) << line.err.constData();
        ASSERT_TRUE(endsWithin(*writer, 30000));
        const QByteArray now = readAll(target);
        EXPECT_TRUE(now == old + own + outside || now == old + outside + own) << now.constData();
        EXPECT_FALSE(copyOfOldFileMade(folder, QByteArray()));
    }
}

// Copies of qdxcall, each alternating WriteTEXT lines and SaveRST2CSV
// appends to one file: every line of every copy is there once.
TEST_F(AppendsTakeTurns, CopiesAppendingOneFileKeepEveryLine) {
    const QString target = home_.write(QStringLiteral("out/shared.csv"), "older line\r\n");
    constexpr int kCopies = 4, kRounds = 25;
    std::vector<std::unique_ptr<QProcess>> copies;
    for (int c = 0; c < kCopies; ++c) {
        QByteArray script;
        for (int i = 0; i < kRounds; ++i) {
            const QString id = QStringLiteral("%1-%2").arg(c).arg(i);
            script += QStringLiteral("WriteTEXT\ttext %1\t%2\nSaveRST2CSV\tSELECT 'csv %1' AS Remark\t%2\tTrue\n").arg(id, target).toUtf8();
        }
        copies.push_back(startProgram(QStringLiteral("qdxcall"), {QStringLiteral("-")}, env_, script));
    }
    for (auto& p : copies) ASSERT_TRUE(endsWithin(*p, 120000));
    const QByteArray all = readAll(target);
    EXPECT_TRUE(all.startsWith("older line\r\n"));
    for (int c = 0; c < kCopies; ++c)
        for (int i = 0; i < kRounds; ++i) {
            const QByteArray id = QStringLiteral("%1-%2").arg(c).arg(i).toLatin1();
            EXPECT_EQ(all.count("\ntext " + id + "\r\n"), 1) << id.constData();
            EXPECT_EQ(all.count("\n'csv " + id + "'\r\n"), 1) << id.constData();
        }
    EXPECT_EQ(all.count("\nRemark\r\n"), kCopies * kRounds);
}

// An append that does not fit on a full disk, held 2 s at any cut of the
// file while a writer outside the lock appends a line once there is room
// again: the line stays, and the failed append left nothing of its own.
TEST_F(AppendsTakeTurns, AFailedAppendNeverCutsALineAnotherWriterAppended) {
    SmallTmpfs disk(home_.path(QStringLiteral("full")), 256 * 1024);
    if (!disk.mounted()) GTEST_SKIP() << qPrintable(disk.whyNot());
    const QString target = home_.write(QStringLiteral("full/out.txt"), "fifteen bytes\r\n");
    ASSERT_TRUE(disk.fill());
    auto writer = startHeld(QStringLiteral("ftruncate"), 2000, QStringLiteral("qdxcall"),
                            {QStringLiteral("WriteTEXT"), QString(10000, u'T'), target}, env_);
    // Until the append has failed, or has written the part that fitted.
    ASSERT_TRUE(waitUntil([&] { return ended(*writer) || QFileInfo(target).size() > 15; }, 20000));
    disk.free();
    appendOutside(target, "outside line\r\n");
    ASSERT_TRUE(endsWithin(*writer, 30000));
    EXPECT_EQ(readAll(target), QByteArray("fifteen bytes\r\noutside line\r\n"));
    const QString records = fromCp950(readAll(home_.prog() + QStringLiteral("/QDXPrintSlip.Err")));
    EXPECT_TRUE(records.contains(QStringLiteral("處理程序: (WriteTEXT)"))) << records.toStdString();
    EXPECT_TRUE(records.contains(QStringLiteral("代碼:  61\r\n"))) << records.toStdString();
}

// The start-up trim of the error file holds its lock, held 1.5 s before it
// removes the file (within the two seconds a record waits for the lock),
// while another program's error record waits for that lock: the record goes
// into the new error file, never into the one the trim removed.
TEST_F(AppendsTakeTurns, ARecordWaitingForTheTrimGoesIntoTheNewErrorFile) {
    const QString err = home_.write(QStringLiteral("prog/QDXPrintSlip.Err"), QByteArray(2000, 'E'));
    const ino_t old = inodeOf(err);
    auto trim = startHeld(QStringLiteral("unlink,unlinkat"), 1500, QStringLiteral("qdxcall"),
                          {QStringLiteral("TrimErrFile"), QStringLiteral("1")}, env_);
    ASSERT_TRUE(waitUntil([&] { return procLocksShow(old, false) || ended(*trim); }, 20000));
    ASSERT_FALSE(ended(*trim)) << "the trim ended before it held the error file";
    auto record = startProgram(QStringLiteral("qdxcall"),
                               {QStringLiteral("WriteTEXT"), QStringLiteral("line"), home_.path(QStringLiteral("no/such/folder/out.txt"))},
                               env_, {});
    // The record's program has opened the old file and waits for its lock.
    EXPECT_TRUE(waitUntil([&] { return hasOpen(record->processId(), old) || ended(*record); }, 20000));
    EXPECT_FALSE(ended(*trim)) << "the trim let go before the record was waiting";
    ASSERT_TRUE(endsWithin(*trim, 30000));
    ASSERT_TRUE(endsWithin(*record, 30000));
    const QString now = fromCp950(readAll(err));
    EXPECT_FALSE(now.contains(u'E' + QString(20, u'E'))) << "the old error file was not trimmed";
    EXPECT_TRUE(now.contains(QStringLiteral("處理程序: (WriteTEXT)"))) << now.toStdString();
}

// The start-up trim meets a log or error file past its size whose lock
// another program holds (flock -x, not going on): the run waits [PORT]
// WaitSeconds for it, leaves the file as it is and prints. Ending within
// the time-out, far below the default 30 seconds, is the proof.
TEST(StartUpTrim, WaitsNoLongerThanWaitSeconds) {
    const struct {
        const char* program;
        const char* file;
        int waitSeconds;
    } rows[] = {
        {"qdxprintslip", "QDXPrintSlip.Err", 0},    {"qdxprintslip", "QDXPrintSlip.Err", 2},
        {"qdxprintslip", "QDXPrintSlip.log", 0},    {"qdxprintslip-qt", "QDXPrintSlip.Err", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.program) + " " + row.file + " WaitSeconds=" + std::to_string(row.waitSeconds));
        TestHome home;
        home.mapPort(QStringLiteral("COM1"), home.path(QStringLiteral("port.bin")));
        home.write(QStringLiteral("config/qdxprintslip/QDX6.ini"), QStringLiteral("[PORT]\nWaitSeconds=%1\n").arg(row.waitSeconds).toUtf8());
        const QByteArray big(102401, 'O');
        const QString file = home.write(QStringLiteral("prog/") + QLatin1String(row.file), big);
        const QString slip = home.write(QStringLiteral("in/A0001.txt"), "A1 12:30\r\n");
        HeldLock holder(file);
        ASSERT_TRUE(holder.held());
        QElapsedTimer took;
        took.start();
        const RunResult r = runProgram(QString::fromLatin1(row.program), {slip, QStringLiteral("COM1")}, home.env(), {}, 15000);
        EXPECT_EQ(r.exitCode, 0) << "still waiting after 15 seconds: " << r.err.constData();
        EXPECT_GE(took.elapsed(), row.waitSeconds * 1000 - 100) << "the held trim was not waited for";
        EXPECT_TRUE(readAll(home.path(QStringLiteral("port.bin"))).contains("A1 12:30"));
        EXPECT_TRUE(readAll(file).startsWith(big)) << "the file was trimmed under another program's lock";
    }
}

} // namespace
