// Replacing one program file from a source folder: only a genuine,
// different file replaces the local one, the old one stays as N.bak, and a
// failed copy puts the old file back.
#include "core/cp950.h"
#include "core/log.h"
#include "data/update_check.h"
#include "platform/settings_store.h"
#include "support/held_lock.h"
#include "support/test_home.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <csignal>

#include <gtest/gtest.h>

using namespace qdx;
using namespace qdxtest;

namespace {

class UpdateCheck : public ::testing::Test {
protected:
    void SetUp() override {
        LogFilePath = home.path(QStringLiteral("prog/update.log"));
        ErrFilePath = home.path(QStringLiteral("prog/update.err"));
        keyFile = home.path(QStringLiteral("publisher.key"));
        QString pub, why;
        ASSERT_TRUE(MakeUpdateKeys(keyFile, &pub, &why)) << why.toStdString();
        SaveSetting(QStringLiteral("QDX6"), QStringLiteral("UPDATE"), QStringLiteral("PublicKey"), pub);
        src = home.path(QStringLiteral("share"));
        local = home.prog() + QStringLiteral("/posapp");
        put(QStringLiteral("prog/posapp"), "old program", 86400);
    }
    void TearDown() override {
        setUpdateStager({});
        LogFilePath.clear();
        ErrFilePath.clear();
    }
    QString put(const QString& rel, const QByteArray& bytes, qint64 ageSecs) {
        const QString p = home.write(rel, bytes);
        QFile f(p);
        f.open(QIODevice::ReadWrite);
        f.setFileTime(QDateTime::currentDateTime().addSecs(-ageSecs), QFileDevice::FileModificationTime);
        return p;
    }
    void sign() {
        QString why;
        ASSERT_TRUE(SignUpdateFolder(src, keyFile, &why)) << why.toStdString();
    }
    QStringList logLines() {
        QStringList out;
        for (const QString& l : fromCp950(readAll(LogFilePath)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            out.append(l.section(QStringLiteral(" => "), 1));
        return out;
    }
    static qint64 mtime(const QString& p) { return QFileInfo(p).lastModified().toSecsSinceEpoch(); }
    static QByteArray sha256(const QString& p) {
        QFile f(p);
        QCryptographicHash h(QCryptographicHash::Sha256);
        if (f.open(QIODevice::ReadOnly)) h.addData(&f);
        return h.result();
    }
    // A signed update of `megabytes` (a sparse file: quick to make, as slow
    // to copy and check as any other).
    void putLargeUpdate(qint64 megabytes) {
        const QString p = home.write(QStringLiteral("share/posapp"), QByteArray());
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite) && f.resize(megabytes * 1024 * 1024));
        f.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime);
        f.close();
        sign();
    }
    // qdxcall CheckUpdateEXE as its own process, as a till runs it.
    void startCheck(QProcess& run) const {
        run.setProcessEnvironment(home.env());
        run.start(QStringLiteral(QDX_BIN_DIR "/qdxcall"), {QStringLiteral("CheckUpdateEXE"), src, QStringLiteral("posapp")});
    }

    TestHome home;
    QString keyFile, src, local;
};

} // namespace

TEST_F(UpdateCheck, SignedUpdateKeepsTheOldFileAndIsThenUpToDate) {
    put(QStringLiteral("share/posapp"), "new program", 60);
    sign();
    EXPECT_TRUE(CheckUpdateEXE(src, QStringLiteral("posapp")));
    EXPECT_EQ(readAll(local), QByteArray("new program"));
    EXPECT_EQ(readAll(local + QStringLiteral(".bak")), QByteArray("old program"));
    EXPECT_EQ(mtime(local), mtime(src + QStringLiteral("/posapp")));
    EXPECT_EQ(logLines(), (QStringList{QStringLiteral("更名:") + local + QStringLiteral("..."),
                                       QStringLiteral("更新:") + local + QStringLiteral("OK")}));

    EXPECT_FALSE(CheckUpdateEXE(src + u'/', QStringLiteral("posapp")));
    EXPECT_EQ(logLines().value(2), QStringLiteral("程式版本檢查OK"));
    EXPECT_EQ(logLines().size(), 3);
    EXPECT_TRUE(readAll(ErrFilePath).isEmpty());
}

TEST_F(UpdateCheck, AnOlderSourceIsCopiedAndAnOldBackupReplaced) {
    put(QStringLiteral("prog/posapp.bak"), "very old", 999999);
    put(QStringLiteral("share/posapp"), "older build", 7 * 86400);
    sign();
    EXPECT_TRUE(CheckUpdateEXE(src, QStringLiteral("posapp")));
    EXPECT_EQ(readAll(local), QByteArray("older build"));
    EXPECT_EQ(readAll(local + QStringLiteral(".bak")), QByteArray("old program"));
}

TEST_F(UpdateCheck, NothingIsReplacedWithoutAGenuineDifferentSource) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* logHead;   // the one log line, up to the path
        QString logPath;
    } cases[] = {
        {"no source file", [] {}, "CheckUpdateSelf:  Not Found:", src + QStringLiteral("/posapp")},
        {"equal times",
         [&] {
             home.write(QStringLiteral("share/posapp"), "same time");
             QFile f(src + QStringLiteral("/posapp"));
             f.open(QIODevice::ReadWrite);
             f.setFileTime(QFileInfo(local).lastModified(), QFileDevice::FileModificationTime);
         },
         "程式版本檢查OK", QString()},
        {"unsigned source", [&] { put(QStringLiteral("share/posapp"), "new program", 60); }, "CheckUpdateSelf: not genuine:",
         src + QStringLiteral("/posapp")},
        {"altered after signing",
         [&] {
             put(QStringLiteral("share/posapp"), "new program", 60);
             sign();
             put(QStringLiteral("share/posapp"), "new programX", 60);
         },
         "CheckUpdateSelf: not genuine:", src + QStringLiteral("/posapp")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(LogFilePath);
        QFile::remove(src + QStringLiteral("/posapp"));
        QFile::remove(src + QStringLiteral("/QDXUPDATE.MF"));
        QFile::remove(src + QStringLiteral("/QDXUPDATE.SIG"));
        c.arrange();
        EXPECT_FALSE(CheckUpdateEXE(src, QStringLiteral("posapp")));
        ASSERT_EQ(logLines().size(), 1);
        EXPECT_TRUE(logLines()[0].startsWith(QString::fromUtf8(c.logHead) + c.logPath)) << logLines()[0].toStdString();
        EXPECT_EQ(readAll(local), QByteArray("old program"));
        EXPECT_FALSE(QFileInfo::exists(local + QStringLiteral(".bak")));
    }
    QFile::remove(LogFilePath);
    QFile::remove(local);
    put(QStringLiteral("share/posapp"), "new program", 60);
    EXPECT_FALSE(CheckUpdateEXE(src, QStringLiteral("posapp")));
    EXPECT_EQ(logLines(), QStringList{QStringLiteral("CheckUpdateSelf:  local file n/a:") + local});
}

TEST_F(UpdateCheck, AFailedCopyLeavesTheOldFileInPlace) {
    put(QStringLiteral("share/posapp"), "new program", 60);
    sign();
    setUpdateStager([](const UpdateManifest*, const QString&, const QString&) {
        return StagedFile(InstallResult{InstallOutcome::Failed, QStringLiteral("disk full"), ENOSPC});
    });
    EXPECT_FALSE(CheckUpdateEXE(src, QStringLiteral("posapp")));
    EXPECT_EQ(readAll(local), QByteArray("old program"));
    EXPECT_FALSE(QFileInfo::exists(local + QStringLiteral(".bak")));
    const QString err = fromCp950(readAll(ErrFilePath));
    EXPECT_TRUE(err.contains(QStringLiteral("fdQDX6_CheckUpdateEXE"))) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("disk full"))) << err.toStdString();
}

// The program used to be renamed to N.bak before the copy began: a run
// stopped during the copy of a large update left the folder without it.
TEST_F(UpdateCheck, ARunKilledDuringTheCopyLeavesTheProgramWhole) {
    putLargeUpdate(128);
    QProcess run;
    startCheck(run);
    ASSERT_TRUE(run.waitForStarted());
    // The copy is under way once its temporary file beside the program has
    // bytes in it.
    auto partCopies = [&] {
        return QDir(home.prog()).entryInfoList({QStringLiteral(".posapp.qdxupd.*")}, QDir::Files | QDir::Hidden);
    };
    bool copying = false;
    waitUntil([&] {
        for (const QFileInfo& f : partCopies()) copying = copying || f.size() > 0;
        return copying || run.state() != QProcess::Running;
    }, 60000, 1);
    ::kill(static_cast<pid_t>(run.processId()), SIGKILL);
    ASSERT_TRUE(run.waitForFinished(30000));
    ASSERT_TRUE(copying) << "the run ended before its copy was seen";
    EXPECT_EQ(run.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(readAll(local), QByteArray("old program"));
    EXPECT_FALSE(QFileInfo::exists(local + QStringLiteral(".bak")));
    EXPECT_EQ(partCopies().size(), 1);

    // The next run finishes the update as usual and clears the part copy.
    QProcess again;
    startCheck(again);
    ASSERT_TRUE(again.waitForFinished(60000));
    EXPECT_EQ(again.readAllStandardOutput(), QByteArray("True\n")) << again.readAllStandardError().constData();
    EXPECT_EQ(sha256(local), sha256(src + QStringLiteral("/posapp")));
    EXPECT_EQ(readAll(local + QStringLiteral(".bak")), QByteArray("old program"));
    EXPECT_TRUE(partCopies().isEmpty());
}

// Two tills updating at once: one replaces the program, the other waits and
// finds it up to date; N.bak still holds the old program, not a copy of the
// new one.
TEST_F(UpdateCheck, TwoRunsAtOnceReplaceTheProgramOnce) {
    putLargeUpdate(32);
    QProcess first, second;
    startCheck(first);
    startCheck(second);
    ASSERT_TRUE(first.waitForFinished(60000));
    ASSERT_TRUE(second.waitForFinished(60000));
    const QByteArray answers = first.readAllStandardOutput() + second.readAllStandardOutput();
    EXPECT_TRUE(answers == "True\nFalse\n" || answers == "False\nTrue\n") << answers.constData();
    EXPECT_EQ(sha256(local), sha256(src + QStringLiteral("/posapp")));
    EXPECT_EQ(readAll(local + QStringLiteral(".bak")), QByteArray("old program"));
    const QString log = fromCp950(readAll(home.prog() + QStringLiteral("/QDXPrintSlip.log")));
    EXPECT_EQ(log.count(QStringLiteral("更新:")), 1) << log.toStdString();
    EXPECT_EQ(log.count(QStringLiteral("程式版本檢查OK")), 1) << log.toStdString();
    EXPECT_TRUE(readAll(home.prog() + QStringLiteral("/QDXPrintSlip.Err")).isEmpty());
}

// A till that holds the program's update lock and does not go on (stopped,
// or a `flock` run by hand) holds up another till's update for [PORT]
// WaitSeconds, not for ever: the update then answers False with a record
// naming the program file, and the program stays as it was.
TEST_F(UpdateCheck, AnUpdateLockHeldPastTheWaitIsFalseWithARecord) {
    put(QStringLiteral("share/posapp"), "new program", 60);
    sign();
    SaveSetting(QStringLiteral("QDX6"), QStringLiteral("PORT"), QStringLiteral("WaitSeconds"), QStringLiteral("1"));
    HeldLock holder(local);
    ASSERT_TRUE(holder.held());
    QProcess run;
    startCheck(run);
    const bool ended = run.waitForFinished(20000);
    EXPECT_TRUE(ended) << "still waiting after 20 seconds";
    holder.release();
    if (!ended) run.waitForFinished(60000);
    EXPECT_EQ(run.readAllStandardOutput(), QByteArray("False\n")) << run.readAllStandardError().constData();
    const QString err = fromCp950(readAll(home.prog() + QStringLiteral("/QDXPrintSlip.Err")));
    EXPECT_TRUE(err.contains(local + QStringLiteral(": another program held its lock ") + local)) << err.toStdString();
    EXPECT_EQ(readAll(local), QByteArray("old program"));
}
