// A port mapped in ports.ini to a symbolic link: followed only when it ends
// at a device (udev names serial and USB printers by links), never to a
// plain file, whose bytes a port write would overwrite.
#include "support/test_home.h"
#include "support/test_pty.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>


using namespace qdxtest;

namespace {

const QByteArray kVictim = "victim's own bytes\n";
const QByteArray kSlipBytes = "\x1B\x40" "A\r\n" "\x1B\x64\x04\x1B\x69\x01\x1B\x40";

// COM2 mapped to a link to a plain file; the file's path.
QString mapCom2ToLinkedFile(const TestHome& home) {
    const QString victim = home.write(QStringLiteral("victim.bin"), kVictim);
    const QString link = home.path(QStringLiteral("com2-capture.bin"));
    EXPECT_TRUE(QFile::link(victim, link));
    home.mapPort(QStringLiteral("COM2"), link);
    return victim;
}

} // namespace

TEST(PortLinks, ASlipIsNeverWrittenThroughALinkToAFile) {
    for (const char* program : {"qdxprintslip", "qdxprintslip-qt"}) {
        SCOPED_TRACE(program);
        TestHome home;
        const QString victim = mapCom2ToLinkedFile(home);
        const QString slip = home.write(QStringLiteral("in/slip.txt"), "A\r\n");
        const RunResult r = runProgram(QString::fromLatin1(program), {slip, QStringLiteral("COM2")}, home.env());
        EXPECT_EQ(r.exitCode, 2) << r.err.constData();
        EXPECT_EQ(readAll(victim), kVictim);
        EXPECT_TRUE(QFile::exists(slip));
        EXPECT_TRUE(r.err.contains(QStringLiteral("連接埠無法使用:COM2").toUtf8())) << r.err.constData();
        EXPECT_TRUE(readAll(home.prog() + QStringLiteral("/QDXPrintSlip.Err")).contains(big5(QStringLiteral("連接埠無法使用:COM2"))));
    }
}

TEST(PortLinks, ASlipPrintsThroughALinkToADevice) {
    for (const char* program : {"qdxprintslip", "qdxprintslip-qt"}) {
        SCOPED_TRACE(program);
        TestHome home;
        TestPty pty({.nonBlockingMaster = true});
        ASSERT_TRUE(pty.ok());
        const QString link = home.path(QStringLiteral("by-id-printer"));
        ASSERT_TRUE(QFile::link(pty.slave, link));
        home.mapPort(QStringLiteral("COM2"), link);
        const QString slip = home.write(QStringLiteral("in/slip.txt"), "A\r\n");
        const RunResult r = runProgram(QString::fromLatin1(program), {slip, QStringLiteral("COM2")}, home.env());
        EXPECT_EQ(r.exitCode, 0) << r.err.constData();
        EXPECT_EQ(pty.drain().toHex(' '), kSlipBytes.toHex(' '));
        EXPECT_FALSE(QFile::exists(slip));
    }
}

TEST(PortLinks, PortProceduresLeaveTheLinkedFileAlone) {
    TestHome home;
    const QString victim = mapCom2ToLinkedFile(home);
    const QStringList lines{QStringLiteral("PortReady\tCOM2"), QStringLiteral("OpenCashDrawer\tSTAR\tCOM2"),
                            QStringLiteral("OpenCashDrawer\tCDPORT\tCOM2"), QStringLiteral("TM_LPTCheck\tCOM2\tC0001")};
    const RunResult r = runProgram(QStringLiteral("qdxcall"), {QStringLiteral("-")}, home.env(), lines.join('\n').toUtf8() + '\n');
    EXPECT_TRUE(r.out.startsWith("False\n")) << r.out.constData();
    EXPECT_EQ(readAll(victim), kVictim);
    EXPECT_TRUE(r.err.contains(QStringLiteral("連接埠無法使用:COM2").toUtf8())) << r.err.constData();
}
