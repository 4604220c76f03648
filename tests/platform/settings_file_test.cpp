// The per-user settings file: plain INI text that keeps what was written,
// whether by hand, by this store or by the store it replaced.
#include "core/cp950.h"
#include "core/log.h"
#include "common/registry_backup.h"
#include "platform/settings_store.h"
#include "support/test_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

using namespace qdx;
using namespace qdxtest;

namespace {

// The application name for every GetSetting, SaveSetting and DeleteSetting call here; the tests
// that write the file by hand place it as QDX6.ini under config/qdxprintslip in the test home.
const QString kApp = QStringLiteral("QDX6");

// Written by hand: commas, semicolons, backslashes, quotes, inner and outer
// blanks, a Big5 line, a UTF-8 line, comments and a blank line.
QByteArray handWritten() {
    // Every line ends in the CR LF pair, since the line-end test makes its other two files by
    // replacing exactly that pair. The Big5 line is put in as the bytes big5() returns, so one
    // file holds Big5 and UTF-8 text side by side.
    return "; shop settings, edited by hand\r\n"
           "[KP]\r\n"
           "OPrinter=KITCHEN,1,2\r\n"
           "Note = a;b \r\n"
           "Path=C:\\POS\\SLIP\r\n"
           "Greeting=\"hi\"\r\n"
           "Inner=a  b\r\n"
           "Big5Name=" + big5(QStringLiteral("廚房印表機")) + "\r\n"
           "Utf8Name=" + QStringLiteral("櫃台,一樓").toUtf8() + "\r\n"
           "# the bar printer is off for now\r\n"
           "\r\n"
           "[sys]\r\n"
           "POSID=01\r\n";
}

struct Expect { const char* section; const char* key; QString value; };

// What each hand-written line must read back as. Note loses its outer blanks, Inner keeps its
// inner ones, and quotes, commas and backslashes stay as they are. The "kp"/"big5name" and
// "SYS"/"posid" rows check that section and key names are matched without regard to case.
const Expect kHandValues[] = {
    {"KP", "OPrinter", QStringLiteral("KITCHEN,1,2")},
    {"KP", "Note", QStringLiteral("a;b")},
    {"KP", "Path", QStringLiteral("C:\\POS\\SLIP")},
    {"KP", "Greeting", QStringLiteral("\"hi\"")},
    {"KP", "Inner", QStringLiteral("a  b")},
    {"kp", "big5name", QStringLiteral("廚房印表機")},
    {"KP", "Utf8Name", QStringLiteral("櫃台,一樓")},
    {"SYS", "posid", QStringLiteral("01")},
};

// The "<missing>" default lets a test tell a key that is absent from one whose value is empty.
QString get(const char* section, const char* key) {
    return GetSetting(kApp, QLatin1String(section), QLatin1String(key), QStringLiteral("<missing>"));
}

} // namespace

TEST(SettingsFile, HandWrittenValuesReadBackExactly) {
    TestHome home;
    home.write(QStringLiteral("config/qdxprintslip/QDX6.ini"), handWritten());
    for (const Expect& e : kHandValues) EXPECT_EQ(get(e.section, e.key), e.value) << e.key;
    EXPECT_EQ(get("KP", "BPrinter"), QStringLiteral("<missing>"));
    // KP holds seven keys, OPrinter through Utf8Name; the "#" line and the blank line are not
    // counted.
    EXPECT_EQ(GetSettingKeys(kApp, QStringLiteral("kp")).size(), 7);
}

// In the line ends the editor wrote (CR LF, LF or a lone CR): each line
// keeps its own, and a new line takes the file's.
TEST(SettingsFile, ASaveChangesOnlyItsOwnLine) {
    for (const QByteArray& end : {QByteArray("\r\n"), QByteArray("\r"), QByteArray("\n")}) {
        SCOPED_TRACE(end.toHex().toStdString());
        TestHome home;
        // Applied to both the written file and the expected text, so each comparison is byte for
        // byte in this pass's line end.
        const auto ends = [&end](QByteArray text) { return text.replace("\r\n", end); };
        const QString path = home.write(QStringLiteral("config/qdxprintslip/QDX6.ini"), ends(handWritten()));
        for (const Expect& e : kHandValues) EXPECT_EQ(get(e.section, e.key), e.value) << e.key;
        // The section and key are given in lower case, yet the expected text keeps the line's own
        // "Path=" spelling: only the value changes.
        ASSERT_TRUE(SaveSetting(kApp, QStringLiteral("kp"), QStringLiteral("path"), QStringLiteral("D:\\BAK")));
        QByteArray expected = handWritten();
        expected.replace("Path=C:\\POS\\SLIP\r\n", "Path=D:\\BAK\r\n");
        EXPECT_EQ(readAll(path).toStdString(), ends(expected).toStdString());

        // A new key goes after the section's last key, a new section at the end.
        ASSERT_TRUE(SaveSetting(kApp, QStringLiteral("KP"), QStringLiteral("BPrinter"), QStringLiteral("BAR,2")));
        // TM is not yet in the file, so it is appended as a new section after the last line.
        ASSERT_TRUE(SaveSetting(kApp, QStringLiteral("TM"), QStringLiteral("TMXLT"), QStringLiteral("150")));
        // BPrinter goes after Utf8Name, the last key of KP, and before the "#" comment and the
        // blank line that follow it.
        expected.replace("Utf8Name=" + QStringLiteral("櫃台,一樓").toUtf8() + "\r\n",
                         "Utf8Name=" + QStringLiteral("櫃台,一樓").toUtf8() + "\r\nBPrinter=BAR,2\r\n");
        expected += "[TM]\r\nTMXLT=150\r\n";
        EXPECT_EQ(readAll(path).toStdString(), ends(expected).toStdString());
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        // The file is created with read and write for its owner alone.
        EXPECT_EQ(st.st_mode & 07777, 0600u);
        // Path is skipped because it now holds D:\BAK; every other hand value must still read as
        // before.
        for (const Expect& e : kHandValues)
            if (QByteArray(e.key) != "Path") EXPECT_EQ(get(e.section, e.key), e.value) << e.key;

        // Removing a key and then a whole section takes out exactly the lines the saves added, so
        // the file's bytes match the text from before those saves.
        DeleteSetting(kApp, QStringLiteral("KP"), QStringLiteral("BPrinter"));
        DeleteSetting(kApp, QStringLiteral("TM"));
        expected.replace("BPrinter=BAR,2\r\n", "");
        expected.replace("[TM]\r\nTMXLT=150\r\n", "");
        EXPECT_EQ(readAll(path).toStdString(), ends(expected).toStdString());
    }
}

TEST(SettingsFile, SavedValuesReadBackAsTheyWereSaved) {
    TestHome home;
    // Values that the plain form alone could not hold: blanks at the ends,
    // tabs, and texts that look like the earlier store's quoted form.
    const QString values[] = {
        QStringLiteral("KITCHEN,1,2"), QStringLiteral("a;b"), QStringLiteral("C:\\POS\\SLIP"), QStringLiteral("\"hi\""),
        QStringLiteral("\"a,b\""), QStringLiteral("C:\\\\POS"), QStringLiteral(" lead"), QStringLiteral("trail "),
        QStringLiteral("tab\there"), QStringLiteral("@at"), QStringLiteral("@@x"), QStringLiteral("@Invalid()"),
        QStringLiteral("x=y"), QStringLiteral("[EVIL]"), QStringLiteral("櫃台"), QString(),
    };
    int n = 0;
    // Each value gets a key of its own, K0, K1 and so on, in section T. The last one, an empty
    // QString, must read back as empty and not as "<missing>".
    for (const QString& v : values) {
        const QString key = QStringLiteral("K%1").arg(n++);
        ASSERT_TRUE(SaveSetting(kApp, QStringLiteral("T"), key, v)) << v.toStdString();
        EXPECT_EQ(GetSetting(kApp, QStringLiteral("T"), key, QStringLiteral("<missing>")), v) << v.toStdString();
    }
    // Names that a line could not hold as they are.
    for (const QString& name : {QStringLiteral("a=b"), QStringLiteral("[x]"), QStringLiteral(" sp "), QStringLiteral("50%")}) {
        // Each name is used as both section and key, so sections and keys are each tried with '=',
        // brackets, outer blanks and '%'.
        ASSERT_TRUE(SaveSetting(kApp, name, name, QStringLiteral("v")));
        EXPECT_EQ(GetSetting(kApp, name, name), QStringLiteral("v")) << name.toStdString();
        EXPECT_TRUE(GetSettingSections(kApp).contains(name)) << name.toStdString();
    }
}

TEST(SettingsFile, ValuesTheEarlierStoreWroteReadBackAsSaved) {
    TestHome home;
    // Lines as that store wrote them for the values on the right.
    home.write(QStringLiteral("config/qdxprintslip/QDX6.ini"),
               "[KP]\n"
               "OPrinter=\"KITCHEN,1,2\"\n"
               "Note=\"a;b\"\n"
               "Path=C:\\\\POS\\\\SLIP\n"
               "Greeting=\\\"hi\\\"\n"
               "Lead=\" lead\"\n"
               "At=@@at\n"
               "Tab=tab\\there\n"
               "Ctl=ctl\\x1\\x39\n"
               "Empty=\n"
               "sp%20ace=v\n"
               "%U4E2D=v\n");
    // Values the earlier store's escapes stand for. The quotes around OPrinter, Note and Lead are
    // removed, doubled backslashes become single ones, "@@" becomes "@", and "\t" and "\x" escapes
    // become the characters shown here. In key names, "%20" becomes a blank.
    const struct { const char* key; QString value; } rows[] = {
        {"OPrinter", QStringLiteral("KITCHEN,1,2")}, {"Note", QStringLiteral("a;b")},
        {"Path", QStringLiteral("C:\\POS\\SLIP")},   {"Greeting", QStringLiteral("\"hi\"")},
        {"Lead", QStringLiteral(" lead")},           {"At", QStringLiteral("@at")},
        {"Tab", QStringLiteral("tab\there")},        {"Ctl", QStringLiteral("ctl\x01") + QStringLiteral("9")},
        {"Empty", QString()},                        {"sp ace", QStringLiteral("v")},
    };
    for (const auto& row : rows) EXPECT_EQ(get("KP", row.key), row.value) << row.key;
    // The "%U4E2D" key name is read back as the character 中.
    EXPECT_EQ(GetSetting(kApp, QStringLiteral("KP"), QStringLiteral("中")), QStringLiteral("v"));
}

TEST(SettingsFile, BackupAndRestoreKeepAwkwardValues) {
    TestHome home;
    // Errors from the backup and restore go to a file in the test home. It is cleared at the end
    // so later tests do not write there.
    ErrFilePath = home.path(QStringLiteral("test.Err"));
    home.write(QStringLiteral("config/qdxprintslip/QDX6.ini"), handWritten());
    const QString file = home.path(QStringLiteral("reg.txt"));
    // The whole hand-written store is saved to reg.txt, one value is then changed, and the restore
    // must bring every hand value back, awkward ones included.
    ASSERT_TRUE(GetCurrentKeyToFile(file));
    ASSERT_TRUE(SaveSetting(kApp, QStringLiteral("KP"), QStringLiteral("OPrinter"), QStringLiteral("changed")));
    ASSERT_TRUE(LoadRegistry(file));
    for (const Expect& e : kHandValues) EXPECT_EQ(get(e.section, e.key), e.value) << e.key;
    ErrFilePath.clear();
}

TEST(SettingsFile, SeveralProgramsSavingAtOnceLoseNothing) {
    TestHome home;
    std::vector<std::unique_ptr<QProcess>> procs;
    // Three qdxcall processes run at once, each reading from standard input ("-") a script of 40
    // tab-separated SaveSetting commands on keys of its own.
    for (int p = 0; p < 3; ++p) {
        QByteArray script;
        for (int k = 0; k < 40; ++k)
            script += QStringLiteral("SaveSetting\tQDX6\tLOAD\tP%1K%2\tvalue %1,%2\n").arg(p).arg(k).toUtf8();
        auto proc = std::make_unique<QProcess>();
        proc->setProcessEnvironment(home.env());
        proc->start(QStringLiteral(QDX_BIN_DIR "/qdxcall"), {QStringLiteral("-")});
        ASSERT_TRUE(proc->waitForStarted());
        proc->write(script);
        proc->closeWriteChannel();
        procs.push_back(std::move(proc));
    }
    for (auto& proc : procs) {
        ASSERT_TRUE(proc->waitForFinished(60000));
        EXPECT_EQ(proc->exitCode(), 0);
        // qdxcall prints "False" for a call that failed, so any such word means a save was
        // refused.
        EXPECT_FALSE(proc->readAllStandardOutput().contains("False"));
    }
    // 3 × 40 = 120 keys: a save that rewrote the file from a stale read would have dropped another
    // process's keys.
    EXPECT_EQ(GetSettingKeys(kApp, QStringLiteral("LOAD")).size(), 120);
    for (int p = 0; p < 3; ++p)
        for (int k = 0; k < 40; ++k)
            EXPECT_EQ(GetSetting(kApp, QStringLiteral("LOAD"), QStringLiteral("P%1K%2").arg(p).arg(k)),
                      QStringLiteral("value %1,%2").arg(p).arg(k));
}

TEST(SettingsFile, ALineBreakIsRefusedBySaveSettingAndSetINIValue) {
    TestHome home;
    const QString ini = home.write(QStringLiteral("t.ini"), "[PARAM]\r\nGCNT=db\r\n");
    const QString evil = QStringLiteral("a\r\n[EVIL]\r\nk=v");
    // P1 is saved first so that a refused save can be seen to leave the old value in place.
    ASSERT_TRUE(SaveSetting(kApp, QStringLiteral("KP"), QStringLiteral("OPrinter"), QStringLiteral("P1")));
    const RunResult save = runProgram(QStringLiteral("qdxcall"), {QStringLiteral("SaveSetting"), kApp, QStringLiteral("KP"),
                                                                 QStringLiteral("OPrinter"), evil}, home.env());
    // The evil value would add an [EVIL] section if its line breaks were written into the file.
    EXPECT_EQ(QString::fromUtf8(save.out).trimmed(), QStringLiteral("False"));
    EXPECT_EQ(get("KP", "OPrinter"), QStringLiteral("P1"));
    EXPECT_TRUE(GetSettingSections(kApp).filter(QStringLiteral("EVIL")).isEmpty());

    const RunResult set = runProgram(QStringLiteral("qdxcall"), {QStringLiteral("SetINIValue"), ini, QStringLiteral("PARAM"),
                                                                QStringLiteral("GCNT"), evil}, home.env());
    EXPECT_EQ(QString::fromUtf8(set.out).trimmed(), QStringLiteral("False"));
    // The INI file keeps its exact bytes after the refusal.
    EXPECT_EQ(readAll(ini), "[PARAM]\r\nGCNT=db\r\n");
    const RunResult ok = runProgram(QStringLiteral("qdxcall"), {QStringLiteral("SetINIValue"), ini, QStringLiteral("PARAM"),
                                                               QStringLiteral("GCNT"), QStringLiteral("db2")}, home.env());
    // The same call with a plain value succeeds, so the refusal comes from the line break and not
    // from the file.
    EXPECT_EQ(QString::fromUtf8(ok.out).trimmed(), QStringLiteral("True"));

    // Both refusals leave a line in QDXPrintSlip.Err in the program folder, naming the call that
    // refused.
    const QByteArray rec = readAll(home.prog() + QStringLiteral("/QDXPrintSlip.Err"));
    EXPECT_TRUE(rec.contains("SaveSetting")) << rec.constData();
    EXPECT_TRUE(rec.contains("SetINIValue")) << rec.constData();
}

TEST(SettingsFile, ASaveReadsNoLinkTargetAndRefusesAFifoWithARecord) {
    TestHome home;
    ErrFilePath = home.path(QStringLiteral("settings.Err"));
    const QString file = settingsFilePath(kApp);
    const QByteArray fileName = QFile::encodeName(file);
    QDir().mkpath(settingsFolder());
    // A link: replaced by a file of the saved value alone; the target, which
    // may be any file the user can read, is neither copied nor changed.
    const QByteArray victimBytes = "[KP]\r\nSecret=Zq7\r\n";
    const QString victim = home.write(QStringLiteral("victim.ini"), victimBytes);
    // The settings file path is made a symbolic link to the victim file before any save.
    ASSERT_EQ(::symlink(QFile::encodeName(victim).constData(), fileName.constData()), 0);
    EXPECT_TRUE(SaveSetting(kApp, QStringLiteral("KP"), QStringLiteral("OPrinter"), QStringLiteral("PK")));
    EXPECT_EQ(readAll(victim), victimBytes);
    struct stat st {};
    // lstat looks at the path itself, so this sees that the link was replaced by a regular file.
    ASSERT_EQ(::lstat(fileName.constData(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(get("KP", "OPrinter"), QStringLiteral("PK"));
    // Secret lived only in the link's target, so its absence shows that the target was not read
    // into the new file.
    EXPECT_EQ(get("KP", "Secret"), QStringLiteral("<missing>"));

    // A FIFO: nothing saved, nothing waited on, and the record says why.
    ASSERT_EQ(::unlink(fileName.constData()), 0);
    // Opening a FIFO for reading blocks until a writer appears, so a save that opened it would
    // hang this test.
    ASSERT_EQ(::mkfifo(fileName.constData(), 0600), 0);
    EXPECT_FALSE(SaveSetting(kApp, QStringLiteral("KP"), QStringLiteral("OPrinter"), QStringLiteral("PK2")));
    // The record file is read back as CP950 text.
    const QString record = fromCp950(readAll(ErrFilePath));
    EXPECT_TRUE(record.contains(QStringLiteral("(SaveSetting)"))) << record.toStdString();
    // The record names the settings file's full path and gives the reason it was not used.
    EXPECT_TRUE(record.contains(file + QStringLiteral(": not a regular file)"))) << record.toStdString();
    ASSERT_EQ(::lstat(fileName.constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    ErrFilePath.clear();
}
