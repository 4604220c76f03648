// INI files: what a key reads as, and what a write leaves in the file.
#include "core/cp950.h"
#include "core/ini_file.h"
#include "core/log.h"
#include "support/test_home.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <csignal>
#include <sys/resource.h>

using namespace qdx;
using qdxtest::TestHome;

namespace {

struct ReadCase {
    const char* name;
    const char* section;
    const char* key;
    const char* expected;
};

TEST(IniValue, ReadsKeysBySectionWithTrimmingQuotesAndComments) {
    TestHome home;
    const QString path = home.write(QStringLiteral("DAT/IDPARAM.INI"), qdxtest::big5(QStringLiteral(
        "; comment line\r\n"
        "[PARAM]\r\n"
        "CustName = 好吃餐廳 \r\n"
        "Quoted=\"  padded  \"\r\n"
        "Single='x'\r\n"
        ";CorpName=commented out\r\n"
        "Empty=\r\n"
        "Eq=a=b\r\n"
        "[ param2 ]\n"
        "custname=other\r\n"
        "[OTHER]\r\n"
        "Only=1\r\n")));
    const ReadCase cases[] = {
        {"value trimmed, Big5 decoded", "PARAM", "CustName", "好吃餐廳"},
        {"key case ignored", "PARAM", "CUSTNAME", "好吃餐廳"},
        {"section case ignored", "param", "CustName", "好吃餐廳"},
        {"double quotes dropped, inside kept", "PARAM", "Quoted", "  padded  "},
        {"single quotes dropped", "PARAM", "Single", "x"},
        {"comment line is no key", "PARAM", "CorpName", ""},
        {"empty value", "PARAM", "Empty", ""},
        {"value keeps later equals signs", "PARAM", "Eq", "a=b"},
        {"blanks around a section name", "PARAM2", "CustName", "other"},
        {"key of another section", "PARAM", "Only", ""},
        {"missing section", "NOPE", "CustName", ""},
    };
    for (const ReadCase& c : cases)
        EXPECT_EQ(INIValue(path, QString::fromUtf8(c.section), QString::fromUtf8(c.key)), QString::fromUtf8(c.expected))
            << c.name;
    EXPECT_EQ(INIValue(home.path(QStringLiteral("DAT/none.ini")), QStringLiteral("PARAM"), QStringLiteral("A")), QString())
        << "missing file";
}

TEST(IniValue, LongValueIsReadWhole) {
    // A connection string longer than 255 characters must not be cut.
    TestHome home;
    const QString gcnt = QStringLiteral("Provider=MSDASQL;Server=10.0.0.1;") + QString(300, u'x') + QStringLiteral(";end");
    const QString path = home.write(QStringLiteral("DAT/IDPARAM.INI"), ("[PARAM]\r\nGCNT=" + gcnt + "\r\n").toLatin1());
    EXPECT_EQ(INIValue(path, QStringLiteral("PARAM"), QStringLiteral("GCNT")), gcnt);
}

TEST(SetIniValue, CreatesFileSectionAndKeyAndKeepsOtherLines) {
    TestHome home;
    const QString path = home.path(QStringLiteral("DAT/new.ini"));
    SetINIValue(path, QStringLiteral("PARAM"), QStringLiteral("CustName"), QStringLiteral("小館"));
    EXPECT_EQ(INIValue(path, QStringLiteral("PARAM"), QStringLiteral("CustName")), QStringLiteral("小館"));
    EXPECT_EQ(qdxtest::readAll(path), qdxtest::big5(QStringLiteral("[PARAM]\r\nCustName=小館\r\n")));

    home.write(QStringLiteral("DAT/old.ini"), "; keep me\r\n[PARAM]\r\nA=1\r\n\r\n[X]\r\nB=2\r\n");
    const QString old = home.path(QStringLiteral("DAT/old.ini"));
    SetINIValue(old, QStringLiteral("param"), QStringLiteral("C"), QStringLiteral("3"));
    SetINIValue(old, QStringLiteral("X"), QStringLiteral("b"), QStringLiteral("two"));
    SetINIValue(old, QStringLiteral("Y"), QStringLiteral("D"), QStringLiteral("4"));
    EXPECT_EQ(qdxtest::readAll(old), QByteArray("; keep me\r\n[PARAM]\r\nA=1\r\nC=3\r\n\r\n[X]\r\nb=two\r\n[Y]\r\nD=4\r\n"));
}

TEST(SetIniValue, OtherLinesKeepTheirBytes) {
    // A value CP950 cannot read (a UTF-8 path, a Big5 user-defined
    // character) must survive a write of another key unchanged.
    TestHome home;
    const QByteArray other = QByteArray("Logo=") + QStringLiteral("/home/店/logo.bmp").toUtf8() + "\r\nUdc=\xFA\x40";
    const QString path = home.write(QStringLiteral("DAT/IDPARAM.INI"), "[PARAM]\r\n" + other + "\r\nGCNT=old\r\n");
    SetINIValue(path, QStringLiteral("PARAM"), QStringLiteral("GCNT"), QStringLiteral("新"));
    EXPECT_EQ(qdxtest::readAll(path), "[PARAM]\r\n" + other + "\r\n" + qdxtest::big5(QStringLiteral("GCNT=新")) + "\r\n");
}

} // namespace

TEST(SetIniValue, AnUnreadableFileIsNotReplaced) {
    TestHome home;
    // A folder where the file should be: it exists but cannot be read as one.
    const QString path = home.path(QStringLiteral("DAT/IDPARAM.INI"));
    ASSERT_TRUE(QDir().mkpath(path));
    EXPECT_FALSE(writeIniValue(path, QStringLiteral("PARAM"), QStringLiteral("GCNT"), QStringLiteral("x")));
    EXPECT_TRUE(QFileInfo(path).isDir());
    // SetINIValue says why, in one record of its own.
    ErrFilePath = home.path(QStringLiteral("set.Err"));
    EXPECT_FALSE(SetINIValue(path, QStringLiteral("PARAM"), QStringLiteral("GCNT"), QStringLiteral("x")));
    const QString record = fromCp950(qdxtest::readAll(ErrFilePath));
    ErrFilePath.clear();
    EXPECT_EQ(record.count(QStringLiteral("處理程序:")), 1) << record.toStdString();
    EXPECT_TRUE(record.contains(QStringLiteral("(SetINIValue)"))) << record.toStdString();
    EXPECT_TRUE(record.contains(path + QStringLiteral(": not a regular file"))) << record.toStdString();
    EXPECT_TRUE(QFileInfo(path).isDir());
}

// Programs that set keys of one INI file at the same moment: every one
// answers True and every key is in the file afterwards.
TEST(SetIniValue, ThirtyProgramsAtOnceKeepEveryKey) {
    TestHome home;
    const QString path = home.write(QStringLiteral("DAT/IDPARAM.INI"), "[PARAM]\r\nGCNT=db\r\n");
    constexpr int kPrograms = 30;
    std::vector<std::unique_ptr<QProcess>> procs;
    for (int i = 0; i < kPrograms; ++i) {
        auto proc = std::make_unique<QProcess>();
        proc->setProcessEnvironment(home.env());
        proc->start(QStringLiteral(QDX_BIN_DIR "/qdxcall"), {QStringLiteral("SetINIValue"), path, QStringLiteral("PARAM"),
                                                             QStringLiteral("K%1").arg(i), QStringLiteral("value %1").arg(i)});
        procs.push_back(std::move(proc));
    }
    for (int i = 0; i < kPrograms; ++i) {
        QProcess& proc = *procs[i];
        ASSERT_TRUE(proc.waitForFinished(60000)) << i;
        EXPECT_EQ(proc.exitStatus(), QProcess::NormalExit) << i;
        EXPECT_EQ(proc.readAllStandardOutput(), "True\n") << i << proc.readAllStandardError().constData();
    }
    EXPECT_EQ(INIValue(path, QStringLiteral("PARAM"), QStringLiteral("GCNT")), QStringLiteral("db"));
    EXPECT_EQ(iniSectionKeys(path, QStringLiteral("PARAM")).size(), kPrograms + 1);
    for (int i = 0; i < kPrograms; ++i)
        EXPECT_EQ(INIValue(path, QStringLiteral("PARAM"), QStringLiteral("K%1").arg(i)), QStringLiteral("value %1").arg(i));
}

// A write that does not fit (a full disk; here the file size limit of the
// child, whose signal is ignored so the write fails as on a full disk)
// answers False with an error record, and the file stays as it was.
TEST(SetIniValue, AWriteThatDoesNotFitIsFalseWithARecordAndKeepsTheFile) {
    TestHome home;
    QByteArray before = "[PARAM]\r\nGCNT=db\r\n";
    for (int i = 0; i < 200; ++i) before += "Key" + QByteArray::number(i) + "=" + QByteArray(40, 'v') + "\r\n";
    const QString path = home.write(QStringLiteral("DAT/IDPARAM.INI"), before);
    QProcess proc;
    proc.setProcessEnvironment(home.env());
    proc.setChildProcessModifier([] {
        // Larger than an error record, smaller than the INI file.
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::signal(SIGXFSZ, SIG_IGN);
    });
    proc.start(QStringLiteral(QDX_BIN_DIR "/qdxcall"),
               {QStringLiteral("SetINIValue"), path, QStringLiteral("PARAM"), QStringLiteral("CustName"), QStringLiteral("new")});
    ASSERT_TRUE(proc.waitForFinished(60000));
    EXPECT_EQ(proc.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(proc.readAllStandardOutput(), "False\n");
    const QString record = fromCp950(qdxtest::readAll(home.prog() + QStringLiteral("/QDXPrintSlip.Err")));
    EXPECT_TRUE(record.contains(QStringLiteral("(SetINIValue)"))) << record.toStdString();
    EXPECT_TRUE(record.contains(path)) << record.toStdString();
    EXPECT_EQ(qdxtest::readAll(path), before);
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(home.dat()).entryList(QDir::Files).size(), 1) << QDir(home.dat()).entryList(QDir::Files).join(u' ').toStdString();
}

// An editor that saves the INI file with a byte-order mark must not hide
// its first section, whatever its line ends; a write keeps one [PARAM] and
// the mark.
TEST(IniValue, AByteOrderMarkInFrontHidesNoSection) {
    const QByteArray bom = "\xEF\xBB\xBF";
    const QByteArray shop = qdxtest::big5(QStringLiteral("小館"));
    for (const QByteArray end : {QByteArray("\r\n"), QByteArray("\n"), QByteArray("\r")}) {
        SCOPED_TRACE(end.toHex().toStdString());
        TestHome home;
        const QString path = home.write(QStringLiteral("DAT/IDPARAM.INI"), bom + "[PARAM]" + end + "CustName=" + shop + end + "GCNT=db" + end);
        EXPECT_EQ(INIValue(path, QStringLiteral("PARAM"), QStringLiteral("CustName")), QStringLiteral("小館"));
        EXPECT_EQ(iniSectionKeys(path, QStringLiteral("PARAM")), (QStringList{QStringLiteral("CustName"), QStringLiteral("GCNT")}));
        ASSERT_TRUE(SetINIValue(path, QStringLiteral("PARAM"), QStringLiteral("GCNT"), QStringLiteral("new")));
        EXPECT_EQ(qdxtest::readAll(path), bom + "[PARAM]\r\nCustName=" + shop + "\r\nGCNT=new\r\n");
    }
}

// A section or key name that the file cannot hold as given is refused with
// False and an error record, and the file stays as it was: it would
// otherwise read back under another name, or end the section it is in.
TEST(SetIniValue, ANameTheFileCannotHoldIsRefused) {
    struct Row {
        const char* what;
        QString section, key;
        const char* why;   // in the error record
    };
    const Row rows[] = {
        {"\"]\" in a section", QStringLiteral("P]"), QStringLiteral("K"), "a section name cannot hold \"]\""},
        {"\"]\" inside a section", QStringLiteral("A]B"), QStringLiteral("K"), "a section name cannot hold \"]\""},
        {"\"=\" in a key", QStringLiteral("P"), QStringLiteral("K=x"), "a key name cannot hold \"=\""},
        {"line end in a section", QStringLiteral("P\r\n[Q"), QStringLiteral("K"), "a line break cannot be stored"},
        {"line end in a key", QStringLiteral("P"), QStringLiteral("K\rL"), "a line break cannot be stored"},
        {"a key read as a comment", QStringLiteral("P"), QStringLiteral(";K"), "the line would not be read back as that key"},
        {"a key read as a section", QStringLiteral("P"), QStringLiteral("[Q]K"), "the line would not be read back as that key"},
        {"no key", QStringLiteral("P"), QStringLiteral(" "), "the line would not be read back as that key"},
    };
    TestHome home;
    const QByteArray before = "[P]\r\nK=old\r\n";
    const QString path = home.write(QStringLiteral("DAT/IDPARAM.INI"), before);
    ErrFilePath = home.path(QStringLiteral("set.Err"));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QFile::remove(ErrFilePath);
        EXPECT_FALSE(SetINIValue(path, row.section, row.key, QStringLiteral("new")));
        EXPECT_EQ(qdxtest::readAll(path), before);
        const QString record = fromCp950(qdxtest::readAll(ErrFilePath));
        EXPECT_EQ(record.count(QStringLiteral("(SetINIValue)")), 1) << record.toStdString();
        EXPECT_TRUE(record.contains(QString::fromUtf8(row.why))) << record.toStdString();
    }
    ErrFilePath.clear();
    // Names the file holds still go in, "[" and "]" in a key too.
    EXPECT_TRUE(SetINIValue(path, QStringLiteral("P"), QStringLiteral("K"), QStringLiteral("v")));
    EXPECT_TRUE(SetINIValue(path, QStringLiteral("P"), QStringLiteral("a[1]"), QStringLiteral("w")));
    EXPECT_EQ(qdxtest::readAll(path), QByteArray("[P]\r\nK=v\r\na[1]=w\r\n"));
}
