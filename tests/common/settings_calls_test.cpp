// The settings routines through qdxcall, as scripts use them.
#include "support/test_home.h"

#include <gtest/gtest.h>

using qdxtest::runProgram;
using qdxtest::TestHome;

namespace {

// Writes IDPARAM.INI as Big5 bytes with CRLF line ends, then runs qdxcall InitGlobal against that
// home. The output starts with True, followed by name=value lines. CustName comes back as ShopName
// and DefUserID as CurUserID. Calendar and DateQuote are not in the file, so their expected values
// come from elsewhere. The log line is checked only by its LOG/qdxcall.LOG ending, because the
// home directory differs on each run.
TEST(SettingsCalls, InitGlobalPrintsItsSettings) {
    TestHome home;
    home.write(QStringLiteral("DAT/IDPARAM.INI"), qdxtest::big5(QStringLiteral("[PARAM]\r\nCustName=好吃餐廳\r\nDefUserID=U01\r\n")));
    const auto r = runProgram(QStringLiteral("qdxcall"), {QStringLiteral("InitGlobal")}, home.env());
    // On failure, the assertion prints qdxcall's stderr, so a crash or refusal shows its reason.
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    const QString out = QString::fromUtf8(r.out);
    EXPECT_TRUE(out.startsWith(QStringLiteral("True\n")));
    EXPECT_TRUE(out.contains(QStringLiteral("ShopName=好吃餐廳\n")));
    EXPECT_TRUE(out.contains(QStringLiteral("CurUserID=U01\n")));
    EXPECT_TRUE(out.contains(QStringLiteral("Calendar=YYYY/MM/DD\n")));
    EXPECT_TRUE(out.contains(QStringLiteral("DateQuote='\n")));
    EXPECT_TRUE(out.contains(QStringLiteral("/LOG/qdxcall.LOG\n")));
}

// The "-" argument makes qdxcall read tab-separated commands from stdin and answer each on its own
// output line. Ten commands give eleven expected lines, so one command prints two. After the key
// is saved to a file and overwritten with "other", LoadRegistry puts back the saved value, comma
// and all.
TEST(SettingsCalls, BackupAndRestoreFromAScript) {
    TestHome home;
    // The backup file lives inside the test home, so each run starts without it.
    const QString file = home.path(QStringLiteral("reg.txt"));
    const QByteArray script =
        "SaveSetting\tQDX6\tKP\tOPrinter\t櫃台,一樓\n"
        "SaveSetting\tQDXIDK\tDBPWD\tPOS\tx\n"
        "GetSetting\tQDXIDK\tDBPWD\tPOS\n"
        "GetCurrentKeyToFile\t" + file.toUtf8() + "\n"
        "SaveSetting\tQDX6\tKP\tOPrinter\tother\n"
        "LoadRegistry\t" + file.toUtf8() + "\n"
        "GetSetting\tQDX6\tKP\tOPrinter\n"
        "EnumSubKey\tQDX6\n"
        "INIValue\t" + home.path(QStringLiteral("none.ini")).toUtf8() + "\tPARAM\tX\n"
        "CheckIEmode\n";
    // The script is fed as the child's standard input.
    const auto r = runProgram(QStringLiteral("qdxcall"), {QStringLiteral("-")}, home.env(), script);
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_EQ(QString::fromUtf8(r.out), QStringLiteral("True\n"
                                                       "False\n"          // the identity kit is refused
                                                       "\n"
                                                       "True\n"
                                                       "True\n"
                                                       "True\n"
                                                       "櫃台,一樓\n"
                                                       "True\n"
                                                       "text=\tQDX6|KP|OPrinter|櫃台,一樓\n"
                                                       "\n"
                                                       "True\n"));
}

} // namespace
