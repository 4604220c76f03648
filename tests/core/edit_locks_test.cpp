// The edit locks of the settings and INI files: a save never goes on without
// its lock, whatever stands at the lock's name, and never waits for ever on
// a program that holds the lock and does not go on.
#include "core/cp950.h"
#include "core/file_lock.h"
#include "core/ini_file.h"
#include "core/safe_file.h"
#include "platform/settings_store.h"
#include "support/held_lock.h"
#include "support/test_home.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using namespace qdx;
using namespace qdxtest;

namespace {

// The two edits that take a lock file: an INI file's key, a per-user setting.
struct Edit {
    const char* procedure;
    QString file;        // the file edited
    std::function<QStringList(int)> args;            // qdxcall words of call i
    std::function<QString(int)> read;                // what key i reads as afterwards
};

Edit iniEdit(const TestHome& home) {
    const QString file = home.dat() + QStringLiteral("/H.INI");
    return {"SetINIValue", file,
            [file](int i) { return QStringList{QStringLiteral("SetINIValue"), file, QStringLiteral("PARAM"), QStringLiteral("K%1").arg(i),
                                               QStringLiteral("v%1").arg(i)}; },
            [file](int i) { return INIValue(file, QStringLiteral("PARAM"), QStringLiteral("K%1").arg(i)); }};
}

Edit settingEdit(const TestHome& home) {
    QDir().mkpath(home.config() + QStringLiteral("/qdxprintslip"));
    return {"SaveSetting", home.config() + QStringLiteral("/qdxprintslip/QDX6.ini"),
            [](int i) { return QStringList{QStringLiteral("SaveSetting"), QStringLiteral("QDX6"), QStringLiteral("LOAD"),
                                           QStringLiteral("K%1").arg(i), QStringLiteral("v%1").arg(i)}; },
            [](int i) { return GetSetting(QStringLiteral("QDX6"), QStringLiteral("LOAD"), QStringLiteral("K%1").arg(i)); }};
}

// The error records of one procedure in the program folder's error file.
QStringList recordsOf(const TestHome& home, const char* procedure) {
    const QString all = fromCp950(readAll(home.prog() + QStringLiteral("/QDXPrintSlip.Err")));
    QStringList found;
    for (const QString& record : all.split(QStringLiteral("處理程序:")))
        if (record.contains(QStringLiteral("(%1)").arg(QLatin1String(procedure)))) found.append(record);
    return found;
}

enum class LockKind { EmptyFolder, FullFolder, Fifo, DanglingLink, LinkToFile };

} // namespace

// Whatever stands at the lock's name, 30 programs saving at once keep every
// key they answer True for and answer False, with a record, for every key
// they do not keep. A link is replaced by a lock file and never followed:
// the file it named is neither locked nor written. A folder is nobody's to
// remove, so nothing is saved beside it.
TEST(EditLocks, ThirtyAtOnceKeepEveryKeyAnsweredTrueWhateverStandsAtTheLock) {
    const struct {
        const char* name;
        LockKind kind;
        bool saved;   // every save answers True (else every one False)
    } rows[] = {
        {"an empty folder", LockKind::EmptyFolder, false},
        {"a folder holding a file", LockKind::FullFolder, false},
        {"a FIFO", LockKind::Fifo, false},
        {"a link to no file", LockKind::DanglingLink, true},
        {"a link to another file", LockKind::LinkToFile, true},
    };
    constexpr int kPrograms = 30;
    for (const auto& row : rows) {
        for (const bool ini : {true, false}) {
            TestHome home;
            const Edit edit = ini ? iniEdit(home) : settingEdit(home);
            SCOPED_TRACE(std::string(row.name) + ", " + edit.procedure);
            const QString lock = FileEditLock::lockPathOf(edit.file);
            const QByteArray lockName = QFile::encodeName(lock);
            const QByteArray otherBytes = "[PARAM]\r\nSecret=keep\r\n";
            const QString other = home.write(QStringLiteral("other.ini"), otherBytes);
            switch (row.kind) {
            case LockKind::EmptyFolder: ASSERT_TRUE(QDir().mkpath(lock)); break;
            case LockKind::FullFolder: home.write(QDir(home.root()).relativeFilePath(lock) + QStringLiteral("/kept"), "mine"); break;
            case LockKind::Fifo: ASSERT_EQ(::mkfifo(lockName.constData(), 0600), 0); break;
            case LockKind::DanglingLink: ASSERT_EQ(::symlink(QFile::encodeName(home.path(QStringLiteral("gone"))).constData(), lockName.constData()), 0); break;
            case LockKind::LinkToFile: ASSERT_EQ(::symlink(QFile::encodeName(other).constData(), lockName.constData()), 0); break;
            }
            struct stat otherBefore {};
            ASSERT_EQ(::stat(QFile::encodeName(other).constData(), &otherBefore), 0);

            std::vector<std::unique_ptr<QProcess>> procs;
            for (int i = 0; i < kPrograms; ++i) procs.push_back(startProgram(QStringLiteral("qdxcall"), edit.args(i), home.env(), {}));
            int falses = 0;
            for (int i = 0; i < kPrograms; ++i) {
                QProcess& p = *procs[i];
                ASSERT_TRUE(p.waitForFinished(60000)) << i;
                const QByteArray out = p.readAllStandardOutput();
                ASSERT_TRUE(out == "True\n" || out == "False\n") << i << out.constData() << p.readAllStandardError().constData();
                if (out == "True\n") {
                    EXPECT_EQ(edit.read(i), QStringLiteral("v%1").arg(i)) << "key " << i << " answered True but was lost";
                } else {
                    ++falses;
                    EXPECT_EQ(edit.read(i), QString()) << "key " << i << " answered False but was saved";
                }
            }
            EXPECT_EQ(falses, row.saved ? 0 : kPrograms);
            const QStringList records = recordsOf(home, edit.procedure);
            EXPECT_EQ(records.size(), falses) << records.join(u'\n').toStdString();
            for (const QString& r : records) EXPECT_TRUE(r.contains(edit.file + QStringLiteral(": its lock ") + lock)) << r.toStdString();

            // The link's target as it was; a folder as it was.
            EXPECT_EQ(readAll(other), otherBytes);
            struct stat otherAfter {};
            ASSERT_EQ(::stat(QFile::encodeName(other).constData(), &otherAfter), 0);
            EXPECT_EQ(otherAfter.st_ino, otherBefore.st_ino);
            EXPECT_EQ(otherAfter.st_mode, otherBefore.st_mode);
            struct stat at {};
            ASSERT_EQ(::lstat(lockName.constData(), &at), 0);
            if (row.saved) EXPECT_TRUE(S_ISREG(at.st_mode)) << "the link is replaced by a lock file";
            if (row.kind == LockKind::EmptyFolder || row.kind == LockKind::FullFolder) EXPECT_TRUE(S_ISDIR(at.st_mode));
            if (row.kind == LockKind::FullFolder) EXPECT_EQ(readAll(lock + QStringLiteral("/kept")), QByteArray("mine"));
        }
    }
}

// A program that holds an edit lock and does not go on (stopped, or a
// `flock` run by hand) holds up a save for [PORT] WaitSeconds, not for
// ever: the save then answers False with a record that names the file, and
// the file stays as it was. Once the lock is free the same save goes in.
TEST(EditLocks, ALockHeldPastTheWaitIsFalseWithARecordNamingTheFile) {
    for (const bool ini : {true, false}) {
        TestHome home;
        const Edit edit = ini ? iniEdit(home) : settingEdit(home);
        SCOPED_TRACE(edit.procedure);
        const QByteArray before = "[PORT]\nWaitSeconds=1\n";
        home.write(QStringLiteral("config/qdxprintslip/QDX6.ini"), before);
        if (ini) home.write(QStringLiteral("DAT/H.INI"), before);
        const QString lock = FileEditLock::lockPathOf(edit.file);

        HeldLock holder(lock);
        ASSERT_TRUE(holder.held());

        QElapsedTimer took;
        took.start();
        const RunResult held = runProgram(QStringLiteral("qdxcall"), edit.args(7), home.env(), {}, 20000);
        EXPECT_EQ(held.exitCode, 0) << "still waiting after 20 seconds";
        EXPECT_EQ(held.out, "False\n") << held.err.constData();
        EXPECT_GE(took.elapsed(), 900) << "gave up before the wait";
        const QStringList records = recordsOf(home, edit.procedure);
        ASSERT_EQ(records.size(), 1);
        EXPECT_TRUE(records[0].contains(edit.file + QStringLiteral(": another program held its lock ") + lock))
            << records[0].toStdString();
        EXPECT_EQ(readAll(edit.file), before);

        holder.release();
        const RunResult freed = runProgram(QStringLiteral("qdxcall"), edit.args(7), home.env(), {}, 20000);
        EXPECT_EQ(freed.out, "True\n") << freed.err.constData();
        EXPECT_EQ(edit.read(7), QStringLiteral("v7"));
    }
}

// An appending writer adds its bytes under the lock of the file, the one
// every appender takes: one held past the wait makes the append fail,
// naming the file, and the file stays as it was.
TEST(EditLocks, AFileLockHeldPastTheWaitFailsTheAppend) {
    TestHome home;
    home.write(QStringLiteral("config/qdxprintslip/QDX6.ini"), "[PORT]\nWaitSeconds=1\n");
    const QString target = home.write(QStringLiteral("DAT/sales.csv"), "a\r\n");
    HeldLock holder(target);
    ASSERT_TRUE(holder.held());
    auto append = std::async(std::launch::async, [&] {
        try {
            SafeFileWriter w(target);
            w.open(true);
            w.device().write("b\r\n");
            w.commit();
        } catch (const QdxError& e) {
            return e.description();
        }
        return QString();
    });
    const bool ended = append.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    EXPECT_TRUE(ended) << "still waiting after 20 seconds";
    const QByteArray whileHeld = readAll(target);
    // The append ends once the holder goes, if it did not before.
    holder.release();
    const QString failure = append.get();
    if (ended) {
        EXPECT_TRUE(failure.contains(target + QStringLiteral(": another program held its lock ") + target)) << failure.toStdString();
        EXPECT_EQ(whileHeld, QByteArray("a\r\n"));
    }
}
