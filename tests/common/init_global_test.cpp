// The common initialisation: paths, INI settings with their defaults, and the
// larger trim of the log files.
#include "common/dialect.h"
#include "common/globals.h"
#include "core/log.h"
#include "common/processes.h"
#include "platform/program_paths.h"
#include "support/test_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace qdx;
using qdxtest::TestHome;

namespace {

QString programBase() { return QFileInfo(programFileName()).completeBaseName(); }

TEST(InitGlobal, WithoutIniFileTakesDefaultsAndPathsBesideTheProgram) {
    TestHome home;
    // DateQuote is cleared first so the check at the end shows that InitGlobal sets it to a single
    // quote, rather than it being left over from an earlier test.
    DateQuote.clear();
    ASSERT_TRUE(InitGlobal());
    // With no INI file, InitGlobal moves the current folder to the program folder. It puts the INI
    // path under DAT and the log and error files under LOG, both named after the program.
    EXPECT_EQ(QDir::currentPath(), QDir(home.prog()).absolutePath());
    EXPECT_EQ(IniFilePath, QDir::cleanPath(home.dat() + QStringLiteral("/IDPARAM.INI")));
    // The log name is the program's complete base name plus ".LOG". For example, a program file
    // "/x/pos.bin" gives "<LOG>/pos.LOG".
    EXPECT_EQ(LogFilePath, QDir::cleanPath(home.log()) + QLatin1Char('/') + programBase() + QStringLiteral(".LOG"));
    EXPECT_EQ(ErrFilePath, QDir::cleanPath(home.log()) + QLatin1Char('/') + programBase() + QStringLiteral(".ERR"));
    EXPECT_TRUE(QFileInfo(home.log()).isDir()) << "the LOG folder is made so that log lines are not lost";
    EXPECT_EQ(Calendar, QStringLiteral("YYYY/MM/DD"));
    EXPECT_EQ(DateSep, QStringLiteral("/"));
    EXPECT_EQ(AmtFmt, QStringLiteral("#,##0"));
    // With no DefUserID setting, the user ID is the login name cut to its first 20 characters.
    EXPECT_EQ(CurUserID, ReadUserName().left(20));
    EXPECT_FALSE(CurUserID.isEmpty());
    EXPECT_FALSE(ComputerName.isEmpty());
    // Looping over pointers lets one check cover each setting that has no default, and the message
    // prints any value that was not empty.
    for (const QString* empty : {&ShopName, &CorpName, &LogoFilePath, &CheckLogoPath, &CaptionFile})
        EXPECT_TRUE(empty->isEmpty()) << empty->toStdString();
    EXPECT_EQ(DateQuote, QStringLiteral("'"));
}

TEST(InitGlobal, ReadsIniSettings) {
    TestHome home;
    // The INI text is encoded as Big5 with CRLF line ends, so the Chinese names must come back as
    // the same QStrings after decoding.
    home.write(QStringLiteral("DAT/IDPARAM.INI"), qdxtest::big5(QStringLiteral(
        "[PARAM]\r\nCustName=好吃餐廳\r\nCorpName=好吃股份有限公司\r\nCalendar=CC/MM/DD\r\nDateSep=-\r\n"
        "LogoFile=C:\\QDX\\logo.bmp\r\nPrintCheckLogo=LOGO.BMP\r\nDefUserID=A001\r\nAmtFmt=#,##0.00\r\n"
        "CaptionFile=cap.txt\r\n")));
    ASSERT_TRUE(InitGlobal());
    EXPECT_EQ(ShopName, QStringLiteral("好吃餐廳"));
    EXPECT_EQ(CorpName, QStringLiteral("好吃股份有限公司"));
    EXPECT_EQ(Calendar, QStringLiteral("CC/MM/DD"));
    EXPECT_EQ(DateSep, QStringLiteral("-"));
    EXPECT_EQ(LogoFilePath, QStringLiteral("C:\\QDX\\logo.bmp")) << "taken as written";
    // A relative PrintCheckLogo name is placed in the DAT folder, while LogoFile is kept exactly
    // as written.
    EXPECT_EQ(CheckLogoPath, QDir::cleanPath(home.dat()) + QStringLiteral("/LOGO.BMP"));
    EXPECT_EQ(CurUserID, QStringLiteral("A001"));
    EXPECT_EQ(AmtFmt, QStringLiteral("#,##0.00"));
    EXPECT_EQ(CaptionFile, QStringLiteral("cap.txt"));
}

TEST(InitGlobal, FolderArgumentHoldsIniAndLogFiles) {
    TestHome home;
    const QString folder = home.path(QStringLiteral("elsewhere"));
    QDir().mkpath(folder);
    home.write(QStringLiteral("elsewhere/MY.INI"), "[PARAM]\r\nCustName=Folder Shop\r\n");
    // When a folder is given, it holds both the named INI file and the log and error files, in
    // place of DAT and LOG.
    ASSERT_TRUE(InitGlobal(QStringLiteral("MY.INI"), folder));
    EXPECT_EQ(IniFilePath, folder + QStringLiteral("/MY.INI"));
    EXPECT_EQ(LogFilePath, folder + QLatin1Char('/') + programBase() + QStringLiteral(".LOG"));
    EXPECT_EQ(ErrFilePath, folder + QLatin1Char('/') + programBase() + QStringLiteral(".ERR"));
    EXPECT_EQ(ShopName, QStringLiteral("Folder Shop"));
}

TEST(InitGlobal, TrimsLogFilesPast1024000Bytes) {
    struct Case { qint64 size; bool trimmed; };
    // The two cases sit on either side of the 1024000-byte limit. A file of exactly that size is
    // left alone, and one byte more triggers the trim.
    for (const Case c : {Case{1024000, false}, Case{1024001, true}}) {
        TestHome home;
        const QString log = home.write(QStringLiteral("LOG/") + programBase() + QStringLiteral(".LOG"), QByteArray(c.size, 'L'));
        const QString err = home.write(QStringLiteral("LOG/") + programBase() + QStringLiteral(".ERR"), QByteArray(c.size, 'E'));
        ASSERT_TRUE(InitGlobal());
        EXPECT_EQ(QFileInfo::exists(log), !c.trimmed) << c.size;
        // A trim renames the log to ".Bak" and deletes the error file outright.
        EXPECT_EQ(QFileInfo::exists(log + QStringLiteral(".Bak")), c.trimmed) << "log kept as .Bak, " << c.size;
        EXPECT_EQ(QFileInfo::exists(err), !c.trimmed) << "error file deleted, " << c.size;
    }
}

} // namespace
