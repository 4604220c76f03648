// Replacing one program file from a source folder: only a genuine,
// different file replaces the local one, the old one stays as N.bak, and a
// failed copy puts the old file back.
#include "core/cp950.h"
#include "core/log.h"
#include "data/update_check.h"
#include "platform/settings_store.h"
#include "support/test_home.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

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
        setUpdateInstaller({});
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

TEST_F(UpdateCheck, AFailedCopyPutsTheOldFileBack) {
    put(QStringLiteral("share/posapp"), "new program", 60);
    sign();
    setUpdateInstaller([](const UpdateManifest*, const QString&, const QString&) {
        return InstallResult{InstallOutcome::Failed, QStringLiteral("disk full"), ENOSPC};
    });
    EXPECT_FALSE(CheckUpdateEXE(src, QStringLiteral("posapp")));
    EXPECT_EQ(readAll(local), QByteArray("old program"));
    EXPECT_FALSE(QFileInfo::exists(local + QStringLiteral(".bak")));
    const QString err = fromCp950(readAll(ErrFilePath));
    EXPECT_TRUE(err.contains(QStringLiteral("fdQDX6_CheckUpdateEXE"))) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("disk full"))) << err.toStdString();
}
