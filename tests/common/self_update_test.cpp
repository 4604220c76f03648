/*
 * Tests the signed self-update. Each test makes a publisher key pair and stores the public half as
 * QDX6/UPDATE/PublicKey. SignUpdateFolder lists a folder's files in QDXUPDATE.MF and signs that
 * list in QDXUPDATE.SIG. UpdateDirFiles, UpdateAP and UpdateEXE copy only files that are listed
 * with a matching size and content under a signature that matches, and they log ADDNEW, UPDATE or
 * UPDATE REFUSED lines. The tests cover refusals, the root-folder guard, hidden ".qdxupd." part
 * copies, the manifest parser, the qdxcall commands and key files that cannot be written.
 */
#include "core/cp950.h"
#include "core/log.h"
#include "common/self_update.h"
#include "platform/program_paths.h"
#include "platform/settings_store.h"
#include "support/full_disk.h"
#include "support/test_home.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qdx;
using namespace qdxtest;

namespace {

// A test home with a publisher key pair made at run time: the public key is
// the installation's setting, the secret key a file of the test only.
class SelfUpdate : public ::testing::Test {
protected:
    // The log and error paths are set before anything runs, so every record lands in this home.
    // The saved public key is what the update checks verify against; without it the built-in key
    // is used.
    void SetUp() override {
        LogFilePath = home.path(QStringLiteral("update.log"));
        ErrFilePath = home.path(QStringLiteral("update.err"));
        keyFile = home.path(QStringLiteral("publisher.key"));
        QString why;
        ASSERT_TRUE(MakeUpdateKeys(keyFile, &publicKey, &why)) << why.toStdString();
        SaveSetting(QStringLiteral("QDX6"), QStringLiteral("UPDATE"), QStringLiteral("PublicKey"), publicKey);
    }
    void TearDown() override {
        LogFilePath.clear();
        ErrFilePath.clear();
    }

    // A file with a given modification time (seconds ago).
    QString put(const QString& rel, const QByteArray& bytes, qint64 ageSecs = 3600) {
        // The file is reopened and given a modification time ageSecs seconds in the past, one hour
        // by default. Update decisions depend on these times: UpdateEXE keeps a local file that is
        // later than the source.
        const QString p = home.write(rel, bytes);
        QFile f(p);
        // setFileTime needs an open file. ReadWrite opens without truncating, so the bytes just
        // written are kept.
        f.open(QIODevice::ReadWrite);
        f.setFileTime(QDateTime::currentDateTime().addSecs(-ageSecs), QFileDevice::FileModificationTime);
        return p;
    }
    void sign(const QString& rel) {
        // The manifest lists the folder's files as they are now. A file put or changed afterwards
        // is unlisted or mismatched until sign runs again.
        QString why;
        ASSERT_TRUE(SignUpdateFolder(home.path(rel), keyFile, &why)) << why.toStdString();
    }
    QStringList logLines() {
        // The log is CP950 text with CRLF line ends. Each line is cut at " => " and only the
        // second field is kept, so the tests compare the messages alone.
        QStringList out;
        for (const QString& l : fromCp950(readAll(LogFilePath)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            out.append(l.section(QStringLiteral(" => "), 1));
        return out;
    }
    QString errText() { return fromCp950(readAll(ErrFilePath)); }
    // This is whole seconds, so a copied file's time is compared to the second.
    static qint64 mtime(const QString& p) { return QFileInfo(p).lastModified().toSecsSinceEpoch(); }
    // Any temporary copy left behind in a folder.
    static QStringList leftovers(const QString& dir) {
        // Part copies start with a dot, as ".pos.bin.qdxupd.AAAAAA" shows, so QDir::Hidden is
        // needed for entryList to list them at all.
        return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).filter(QStringLiteral(".qdxupd."));
    }

    TestHome home;
    QString keyFile, publicKey;
};

} // namespace

TEST_F(SelfUpdate, NewAndChangedFilesAreCopiedOnceWithTheirTimes) {
    put(QStringLiteral("src/EXE/pos.bin"), QByteArray(200000, 'p'));
    put(QStringLiteral("src/EXE/單據.txt"), "slip");
    put(QStringLiteral("src/DAT/IDPARAM.INI"), "[PARAM]\r\n");
    sign(QStringLiteral("src/EXE"));
    sign(QStringLiteral("src/DAT"));
    const QString src = home.path(QStringLiteral("src"));
    const QString dst = home.path(QStringLiteral("inst"));

    // The source here ends in a slash and the later run's does not. Both give the same logged
    // paths with a single slash, which the 3-line count below relies on.
    UpdateAP(src + u'/', dst);
    QStringList lines = logLines();
    // The lines are sorted because the order of folders and files in the log is not fixed.
    lines.sort();
    EXPECT_EQ(lines, (QStringList{QStringLiteral("ADDNEW:") + dst + QStringLiteral("/DAT/IDPARAM.INI"),
                                  QStringLiteral("ADDNEW:") + dst + QStringLiteral("/EXE/pos.bin"),
                                  QStringLiteral("ADDNEW:") + dst + QStringLiteral("/EXE/單據.txt")}));
    EXPECT_TRUE(QFileInfo(dst + QStringLiteral("/LOG")).isDir());
    EXPECT_EQ(readAll(dst + QStringLiteral("/EXE/pos.bin")), QByteArray(200000, 'p'));
    EXPECT_EQ(mtime(dst + QStringLiteral("/EXE/pos.bin")), mtime(src + QStringLiteral("/EXE/pos.bin")));
    EXPECT_FALSE(QFileInfo::exists(dst + QStringLiteral("/EXE/QDXUPDATE.MF"))) << "the manifest is not an update file";

    // Second run: everything is up to date, nothing is copied or logged.
    UpdateAP(src, dst);
    // The second run writes no line, so files whose size and time match are passed over.
    EXPECT_EQ(logLines().size(), 3);

    // A changed file (newer or older: only a difference counts) is copied.
    put(QStringLiteral("src/EXE/pos.bin"), QByteArray(100, 'n'), 7200);
    sign(QStringLiteral("src/EXE"));
    EXPECT_TRUE(UpdateDirFiles(src + QStringLiteral("/EXE"), dst + QStringLiteral("/EXE")));
    EXPECT_EQ(logLines().mid(3), QStringList{QStringLiteral("UPDATE:") + dst + QStringLiteral("/EXE/pos.bin")});
    EXPECT_EQ(readAll(dst + QStringLiteral("/EXE/pos.bin")), QByteArray(100, 'n'));
    EXPECT_TRUE(errText().isEmpty());
    // No ".qdxupd." part copy remains after a successful replacement.
    EXPECT_TRUE(leftovers(dst + QStringLiteral("/EXE")).isEmpty());
}

// The old target file is a day old, so each case would copy if it were not refused. Every case
// must give False, keep the old bytes, leave no part copy, log exactly one "UPDATE REFUSED:<source
// file> (" line with its reason, and write an error record naming UpdateDirFiles.
TEST_F(SelfUpdate, FilesThatAreNotGenuineAreRefused) {
    const QString src = home.path(QStringLiteral("src"));
    const QString dst = home.path(QStringLiteral("inst"));
    QDir().mkpath(dst);
    put(QStringLiteral("inst/old.dat"), "old contents", 86400);

    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* reason;
    };
    // Signs "new contents", then puts other bytes in the file's place.
    auto signedThenReplaced = [&](const char* now) {
        // "NEW contents" has the same 12 bytes as "new contents", so it passes the size check and
        // fails on content. The longer text fails on size first, and the expected reasons tell the
        // two checks apart.
        return [this, now] {
            put(QStringLiteral("src/old.dat"), "new contents");
            sign(QStringLiteral("src"));
            put(QStringLiteral("src/old.dat"), now);
        };
    };
    const Case cases[] = {
        {"unsigned folder", [&] { put(QStringLiteral("src/old.dat"), "new contents"); }, "unsigned folder"},
        {"altered after signing, same size", signedThenReplaced("NEW contents"), "content differs"},
        {"altered after signing, other size", signedThenReplaced("new contents, longer"), "size differs"},
        {"added after signing",
         [&] {
             // Signing the empty folder gives a manifest with no entries, so the file put
             // afterwards is "not listed".
             sign(QStringLiteral("src"));
             put(QStringLiteral("src/old.dat"), "new contents");
         },
         "not listed"},
        {"manifest swapped without its signature",
         [&] {
             // The signature of the first manifest is kept, the folder is signed again with the
             // good file, and then the old signature is put back. The manifest and file now agree,
             // but the signature belongs to the other manifest.
             put(QStringLiteral("src/old.dat"), "evil contents");
             sign(QStringLiteral("src"));
             const QByteArray good = readAll(src + QStringLiteral("/QDXUPDATE.SIG"));
             put(QStringLiteral("src/old.dat"), "new contents");
             sign(QStringLiteral("src"));
             home.write(QStringLiteral("src/QDXUPDATE.SIG"), good);   // signature of the other manifest
         },
         "signature does not match"},
        {"signed by another key",
         [&] {
             put(QStringLiteral("src/old.dat"), "new contents");
             const QString other = home.path(QStringLiteral("other.key"));
             // MakeUpdateKeys refuses to overwrite an existing key file, as shown further down, so
             // any earlier file is removed first. The other key's signature does not match the
             // saved public key.
             QFile::remove(other);
             QString pub;
             ASSERT_TRUE(MakeUpdateKeys(other, &pub));
             ASSERT_TRUE(SignUpdateFolder(src, other));
         },
         "signature does not match"},
        {"symbolic link, even when listed with the right sum",
         [&] {
             // The link points to a file with exactly the signed bytes, so size and sum would both
             // pass; it is refused only because it is not a regular file.
             put(QStringLiteral("src/old.dat"), "new contents");
             sign(QStringLiteral("src"));
             QFile::remove(src + QStringLiteral("/old.dat"));
             put(QStringLiteral("elsewhere/secret"), "new contents");
             QFile::link(home.path(QStringLiteral("elsewhere/secret")), src + QStringLiteral("/old.dat"));
         },
         "not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty source and no log or error file, so the one-line check
        // counts only this case's refusal.
        QDir(src).removeRecursively();
        QDir().mkpath(src);
        QFile::remove(LogFilePath);
        QFile::remove(ErrFilePath);
        c.arrange();
        EXPECT_FALSE(UpdateDirFiles(src, dst));
        EXPECT_EQ(readAll(dst + QStringLiteral("/old.dat")), "old contents") << "the old file is kept whole";
        EXPECT_TRUE(leftovers(dst).isEmpty());
        const QStringList lines = logLines();
        ASSERT_EQ(lines.size(), 1);
        EXPECT_TRUE(lines.at(0).startsWith(QStringLiteral("UPDATE REFUSED:") + src + QStringLiteral("/old.dat (")));
        EXPECT_TRUE(lines.at(0).contains(QLatin1String(c.reason))) << lines.at(0).toStdString();
        EXPECT_TRUE(errText().contains(QStringLiteral("UpdateDirFiles")));
    }
    // After all the cases the target is still the old regular file, never the symbolic link.
    EXPECT_FALSE(QFileInfo(dst + QStringLiteral("/old.dat")).isSymLink());
}

// c.dat is put after signing and is refused, while a.dat and b.dat are still copied. The call
// answers False because of the one refusal.
TEST_F(SelfUpdate, GenuineFilesStillCopyBesideARefusedOne) {
    put(QStringLiteral("src/a.dat"), "a");
    put(QStringLiteral("src/b.dat"), "b");
    sign(QStringLiteral("src"));
    put(QStringLiteral("src/c.dat"), "unsigned");
    const QString dst = home.path(QStringLiteral("inst"));
    QDir().mkpath(dst);
    EXPECT_FALSE(UpdateDirFiles(home.path(QStringLiteral("src")), dst));
    EXPECT_EQ(readAll(dst + QStringLiteral("/a.dat")), "a");
    EXPECT_EQ(readAll(dst + QStringLiteral("/b.dat")), "b");
    EXPECT_FALSE(QFileInfo::exists(dst + QStringLiteral("/c.dat")));
}

// EXE is signed and DAT is not. UpdateAP logs "Update Dir Failed:" with the failed source folder
// and still copies EXE.
TEST_F(SelfUpdate, UpdateApNamesTheFolderThatFailedAndPassesOverAMissingSource) {
    put(QStringLiteral("src/EXE/a.bin"), "a");
    sign(QStringLiteral("src/EXE"));
    put(QStringLiteral("src/DAT/b.dat"), "unsigned");
    const QString src = home.path(QStringLiteral("src"));
    const QString dst = home.path(QStringLiteral("inst"));
    UpdateAP(src, dst);
    EXPECT_EQ(logLines().filter(QStringLiteral("Update Dir Failed:")), QStringList{QStringLiteral("Update Dir Failed:") + src + QStringLiteral("/DAT")});
    EXPECT_EQ(readAll(dst + QStringLiteral("/EXE/a.bin")), "a");

    // No source folder (or none given): nothing happens, not even the LOG folder.
    QFile::remove(LogFilePath);
    // Both a source that does not exist and an empty source make UpdateAP and UpdateEXE do
    // nothing: no target folder, no LOG folder, no log line and no UpdateEXE error record.
    for (const QString& none : {home.path(QStringLiteral("no-such-folder")), QString()}) {
        UpdateAP(none, home.path(QStringLiteral("inst2")));
        UpdateEXE(none, home.path(QStringLiteral("inst2")));
    }
    EXPECT_FALSE(QFileInfo::exists(home.path(QStringLiteral("inst2"))));
    EXPECT_TRUE(logLines().isEmpty());
    EXPECT_FALSE(errText().contains(QStringLiteral("UpdateEXE")));
}

// A folder already sits where the file should go, so the copy fails. The folder stays and no part
// copy is left. No log line is written, because this is a failed copy and not a refusal, but an
// error record is.
TEST_F(SelfUpdate, FailedCopyStopsAndLeavesNoHalfFile) {
    put(QStringLiteral("src/blocked"), QByteArray(70000, 'x'));
    sign(QStringLiteral("src"));
    const QString dst = home.path(QStringLiteral("inst"));
    QDir().mkpath(dst + QStringLiteral("/blocked"));   // a folder where the file should go
    EXPECT_FALSE(UpdateDirFiles(home.path(QStringLiteral("src")), dst));
    EXPECT_TRUE(QFileInfo(dst + QStringLiteral("/blocked")).isDir());
    EXPECT_TRUE(leftovers(dst).isEmpty());
    EXPECT_TRUE(logLines().isEmpty());
    EXPECT_TRUE(errText().contains(QStringLiteral("UpdateDirFiles")));

    // A source that does not exist answers False.
    EXPECT_FALSE(UpdateDirFiles(home.path(QStringLiteral("no-such-folder")), dst));
}

// The source holds x.dat and two copies of the program's own file name, one of them upper-cased
// with ".exe" added.
TEST_F(SelfUpdate, RootFolderAndOwnProgramAreRefused) {
    put(QStringLiteral("src/EXE/x.dat"), "x");
    put(QStringLiteral("src/EXE/") + programFileName(), "me");
    put(QStringLiteral("src/EXE/") + programFileName().toUpper() + QStringLiteral(".exe"), "me too");
    sign(QStringLiteral("src/EXE"));
    const QString src = home.path(QStringLiteral("src"));

    // Every form that reaches the root folder is refused with the same MsgText: "/" as source,
    // "/tmp/.." and "//" as targets, and UpdateAP to "/". Nothing is copied and nothing is logged.
    EXPECT_FALSE(UpdateDirFiles(QStringLiteral("/"), home.path(QStringLiteral("inst"))));
    EXPECT_FALSE(UpdateDirFiles(src + QStringLiteral("/EXE"), QStringLiteral("/tmp/..")));
    UpdateAP(src, QStringLiteral("/"));
    UpdateEXE(src + QStringLiteral("/EXE"), QStringLiteral("//"));
    EXPECT_EQ(MsgText, QStringLiteral("Can Not Use root dir for update.."));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/EXE/x.dat")));
    EXPECT_TRUE(logLines().isEmpty());

    // An empty target (or source) would put the files into the root folder.
    const QString stray = QStringLiteral("qdx-update-test-%1.dat").arg(::getpid());
    put(QStringLiteral("one/") + stray, "x");
    sign(QStringLiteral("one"));
    MsgText.clear();
    // An empty target or source is refused with the root-folder message, like "/".
    EXPECT_FALSE(UpdateDirFiles(home.path(QStringLiteral("one")), QString()));
    EXPECT_FALSE(UpdateDirFiles(QString(), home.path(QStringLiteral("one"))));
    const bool strayed = QFile::remove(QStringLiteral("/") + stray);
    EXPECT_FALSE(strayed) << "copied into the root folder";
    EXPECT_EQ(MsgText, QStringLiteral("Can Not Use root dir for update.."));
    EXPECT_TRUE(logLines().isEmpty());

    // The default target is the program's folder; the running program's
    // own file is never copied.
    UpdateAP(src);
    EXPECT_EQ(logLines(), QStringList{QStringLiteral("ADDNEW:") + programFolder() + QStringLiteral("/EXE/x.dat")});
    EXPECT_EQ(QDir(programFolder() + QStringLiteral("/EXE")).entryList(QDir::Files), QStringList{QStringLiteral("x.dat")});
}

// UpdateEXE takes a flat folder and puts POS.exe under EXE and menu.dat under DAT. The local
// DAT/menu.dat is 60 seconds old against the source's 600, so it is kept. Each file logs "name,
// UpdateTime:<source time>, LocalTime:<local time>". POS.exe has no local copy, so its line ends
// "LocalTime:0".
TEST_F(SelfUpdate, UpdateExeSortsFilesAndLogsBothTimes) {
    const QString src = home.path(QStringLiteral("flat"));
    const QString dst = home.path(QStringLiteral("inst"));
    const QString exe = put(QStringLiteral("flat/POS.exe"), "program", 600);
    const QString dat = put(QStringLiteral("flat/menu.dat"), "menu v2", 600);
    sign(QStringLiteral("flat"));
    const QString local = put(QStringLiteral("inst/DAT/menu.dat"), "menu v3", 60);   // later than the source

    UpdateEXE(src, dst);
    EXPECT_EQ(readAll(dst + QStringLiteral("/EXE/POS.exe")), "program");
    EXPECT_EQ(readAll(local), "menu v3") << "a later local file is never replaced";
    EXPECT_TRUE(QFileInfo(dst + QStringLiteral("/LOG")).isDir());
    auto text = [](qint64 s) { return QDateTime::fromSecsSinceEpoch(s).toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")); };
    QStringList lines = logLines();
    lines.sort();
    EXPECT_EQ(lines, (QStringList{QStringLiteral("POS.exe, UpdateTime:") + text(mtime(exe)) + QStringLiteral(", LocalTime:0"),
                                  QStringLiteral("menu.dat, UpdateTime:") + text(mtime(dat)) + QStringLiteral(", LocalTime:") +
                                      text(mtime(local))}));

    // Unsigned: refused and logged, the time line still written.
    put(QStringLiteral("flat/new.EXE"), "unsigned");
    QFile::remove(LogFilePath);
    UpdateEXE(src, dst);
    EXPECT_FALSE(QFileInfo::exists(dst + QStringLiteral("/EXE/new.EXE")));
    EXPECT_TRUE(logLines().join(u'\n').contains(QStringLiteral("UPDATE REFUSED:") + src + QStringLiteral("/new.EXE")));
}

// A manifest is the header "QDXUPDATE 1" followed by lines of 64 hash characters, a size that is
// not negative, and a bare file name that may contain spaces. A path, "..", a repeated name, an
// empty line, another version or a short hash rejects it. A header with no entries is accepted.
TEST(UpdateManifest, MalformedManifestsAreRejected) {
    const QByteArray hash(64, 'a');
    struct Row { const char* why; QByteArray text; bool ok; };
    const Row rows[] = {
        {"good", "QDXUPDATE 1\n" + hash + " 12 a b.txt\n", true},
        {"no entries", "QDXUPDATE 1\n", true},
        {"no header", hash + " 12 a.txt\n", false},
        {"other version", "QDXUPDATE 2\n" + hash + " 12 a.txt\n", false},
        {"short hash", "QDXUPDATE 1\n" + hash.left(62) + " 12 a.txt\n", false},
        {"negative size", "QDXUPDATE 1\n" + hash + " -1 a.txt\n", false},
        {"size not a number", "QDXUPDATE 1\n" + hash + " 1x a.txt\n", false},
        {"path in name", "QDXUPDATE 1\n" + hash + " 1 ../a.txt\n", false},
        {"dot dot", "QDXUPDATE 1\n" + hash + " 1 ..\n", false},
        {"twice", "QDXUPDATE 1\n" + hash + " 1 a\n" + hash + " 2 a\n", false},
        {"empty line", "QDXUPDATE 1\n\n" + hash + " 1 a\n", false},
    };
    for (const Row& r : rows) {
        const auto m = UpdateManifest::parse(r.text);
        EXPECT_EQ(m.has_value(), r.ok) << r.why;
        // Only the "good" row has one entry. Finding "a b.txt" shows that the name is the rest of
        // the line after the size, and text() must give back exactly the parsed bytes.
        if (m && r.ok && m->size() == 1) {
            ASSERT_NE(m->find(QStringLiteral("a b.txt")), nullptr);
            EXPECT_EQ(m->find(QStringLiteral("a b.txt"))->size, 12);
            EXPECT_EQ(m->text(), r.text) << "written back the same";
        }
    }
}

// Making keys again at the fixture's key file answers False, and after chmod 0644 SignUpdateFolder
// refuses it with a reason that says "owner only".
TEST_F(SelfUpdate, KeysAndPublishingThroughQdxcall) {
    // An existing key is never overwritten; a key readable by others is not used.
    EXPECT_FALSE(MakeUpdateKeys(keyFile, nullptr));
    ::chmod(QFile::encodeName(keyFile).constData(), 0644);
    QString why;
    put(QStringLiteral("pub/a.dat"), "a");
    EXPECT_FALSE(SignUpdateFolder(home.path(QStringLiteral("pub")), keyFile, &why));
    EXPECT_TRUE(why.contains(QStringLiteral("owner only")));

    // The publisher's round: a new key, its public half as the setting, sign, update.
    const QString key2 = home.path(QStringLiteral("shop.key"));
    // qdxcall MakeUpdateKeys prints the 64-character public half. The key file holds the secret,
    // does not contain that text, and cannot be read by group or others.
    RunResult r = runProgram(QStringLiteral("qdxcall"), {QStringLiteral("MakeUpdateKeys"), key2}, home.env());
    const QString pub = QString::fromUtf8(r.out).trimmed();
    ASSERT_EQ(pub.size(), 64) << r.err.toStdString();
    EXPECT_FALSE(readAll(key2).contains(pub.toLatin1())) << "the key file holds the secret, not the public key";
    EXPECT_EQ(QFileInfo(key2).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    SaveSetting(QStringLiteral("QDX6"), QStringLiteral("UPDATE"), QStringLiteral("PublicKey"), pub);
    r = runProgram(QStringLiteral("qdxcall"), {QStringLiteral("SignUpdateFolder"), home.path(QStringLiteral("pub")), key2}, home.env());
    EXPECT_EQ(r.out, "True\n") << r.err.toStdString();
    r = runProgram(QStringLiteral("qdxcall"),
                   {QStringLiteral("UpdateDirFiles"), home.path(QStringLiteral("pub")), home.path(QStringLiteral("inst2"))}, home.env());
    // UpdateDirFiles does not create a missing target folder. It answers False until the folder is
    // made.
    EXPECT_EQ(r.out, "False\n") << "the target folder does not exist";
    QDir().mkpath(home.path(QStringLiteral("inst2")));
    r = runProgram(QStringLiteral("qdxcall"),
                   {QStringLiteral("UpdateDirFiles"), home.path(QStringLiteral("pub")), home.path(QStringLiteral("inst2"))}, home.env());
    EXPECT_EQ(r.out, "True\n");
    EXPECT_EQ(readAll(home.path(QStringLiteral("inst2/a.dat"))), "a");
    // UpdatePublicKey prints the key the updates are checked against, here the saved setting.
    r = runProgram(QStringLiteral("qdxcall"), {QStringLiteral("UpdatePublicKey")}, home.env());
    EXPECT_EQ(QString::fromUtf8(r.out).trimmed(), pub);

    // Without the setting the built-in key is used, which did not sign this.
    DeleteSetting(QStringLiteral("QDX6"), QStringLiteral("UPDATE"));
    // With the UPDATE section deleted, updatePublicKeyHex falls back to builtInUpdatePublicKey.
    // That key did not sign this folder, so loading the manifest fails with a signature reason.
    EXPECT_EQ(updatePublicKeyHex(), builtInUpdatePublicKey());
    QString reason;
    EXPECT_FALSE(UpdateManifest::load(home.path(QStringLiteral("pub")), &reason));
    EXPECT_TRUE(reason.contains(QStringLiteral("signature")));
}

// A run stopped during a copy leaves its hidden part copy behind; the next
// copy of that file clears it, but never the part copy of a run still going
// (it holds a lock on it) nor one of another file.
TEST_F(SelfUpdate, PartCopiesOfStoppedRunsAreClearedAndALiveOneIsLeft) {
    // Part copies are named "." + file name + ".qdxupd." + a suffix. The update clears the stopped
    // part copy of pos.bin, but keeps the one whose lock is held and the one that belongs to
    // another file.
    put(QStringLiteral("src/pos.bin"), "new build", 60);
    sign(QStringLiteral("src"));
    const QString dst = home.path(QStringLiteral("inst"));
    home.write(QStringLiteral("inst/.pos.bin.qdxupd.AAAAAA"), "half of a stopped copy");
    const QString live = home.write(QStringLiteral("inst/.pos.bin.qdxupd.BBBBBB"), "half of a live copy");
    home.write(QStringLiteral("inst/.other.bin.qdxupd.CCCCCC"), "another file's");
    // The exclusive flock is held on this descriptor until it is closed after UpdateDirFiles, so
    // the BBBBBB copy is locked for the whole update.
    const int held = ::open(QFile::encodeName(live).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    EXPECT_TRUE(UpdateDirFiles(home.path(QStringLiteral("src")), dst));
    ::close(held);
    EXPECT_EQ(readAll(dst + QStringLiteral("/pos.bin")), QByteArray("new build"));
    // entryList sorts by name, so the expected list is in name order.
    EXPECT_EQ(leftovers(dst), (QStringList{QStringLiteral(".other.bin.qdxupd.CCCCCC"), QStringLiteral(".pos.bin.qdxupd.BBBBBB")}));
}

// A key that could not be written (a read-only folder, a full disk) used to
// answer False with no error record, where every other writer records it.
TEST(UpdateKeys, AKeyThatCannotBeWrittenIsRecorded) {
    // Each row mounts a 64 KiB tmpfs over the keys folder, either read-only or filled. GTEST_SKIP
    // returns from the whole test, so if the first mount fails both rows are skipped.
    struct Row { const char* name; SmallTmpfs::Mode mode; bool fill; const char* says; } rows[] = {
        {"read-only folder", SmallTmpfs::Mode::ReadOnly, false, "Read-only file system"},
        {"full disk", SmallTmpfs::Mode::Writable, true, "No space left on device"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TestHome home;
        SmallTmpfs disk(home.path(QStringLiteral("keys")), 64 * 1024, row.mode);
        if (!disk.mounted()) GTEST_SKIP() << disk.whyNot().toStdString();
        if (row.fill) ASSERT_TRUE(disk.fill());
        const QString key = disk.path(QStringLiteral("release.key"));
        // qdxcall prints False. The program folder's error record holds "(MakeUpdateKeys)" and
        // "<key path>: <system message>", stderr names the path, and no part of a key file
        // remains.
        const RunResult r = runProgram(QStringLiteral("qdxcall"), {QStringLiteral("MakeUpdateKeys"), key}, home.env());
        EXPECT_EQ(r.out, "False\n");
        const QString record = fromCp950(readAll(home.prog() + QStringLiteral("/QDXPrintSlip.Err")));
        EXPECT_TRUE(record.contains(QStringLiteral("(MakeUpdateKeys)"))) << record.toStdString();
        EXPECT_TRUE(record.contains(key + QStringLiteral(": ") + QLatin1String(row.says))) << record.toStdString();
        EXPECT_TRUE(QString::fromUtf8(r.err).contains(key)) << r.err.constData();
        EXPECT_FALSE(QFileInfo::exists(key)) << "no part key is left";
    }
}
