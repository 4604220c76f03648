// A port mapped in ports.ini to a symbolic link: followed only when it ends
// at a device (udev names serial and USB printers by links), never to a
// plain file, whose bytes a port write would overwrite. A port file with a
// second name (a hard link) and a FIFO nobody reads.
#include "support/test_home.h"
#include "support/test_pty.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>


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

// COM2 mapped to a FIFO in the home; the FIFO's path.
QString mapCom2ToFifo(const TestHome& home) {
    const QString fifo = home.path(QStringLiteral("com2.fifo"));
    EXPECT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    home.mapPort(QStringLiteral("COM2"), fifo);
    return fifo;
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

// A port file that has another name (a hard link) gets the slip under the
// mapped name only: the other name keeps its bytes, and neither is emptied
// in place.
TEST(PortLinks, AHardLinkedPortFileLeavesItsOtherNameAlone) {
    for (const char* program : {"qdxprintslip", "qdxprintslip-qt"}) {
        SCOPED_TRACE(program);
        TestHome home;
        const QString victim = home.write(QStringLiteral("victim.bin"), kVictim);
        const QString port = home.path(QStringLiteral("com2.bin"));
        ASSERT_EQ(::link(QFile::encodeName(victim).constData(), QFile::encodeName(port).constData()), 0);
        ASSERT_TRUE(QFile::setPermissions(victim, QFile::ReadOwner | QFile::WriteOwner));
        home.mapPort(QStringLiteral("COM2"), port);
        const QString slip = home.write(QStringLiteral("in/slip.txt"), "A\r\n");
        const RunResult r = runProgram(QString::fromLatin1(program), {slip, QStringLiteral("COM2")}, home.env());
        EXPECT_EQ(r.exitCode, 0) << r.err.constData();
        EXPECT_EQ(readAll(port), kSlipBytes);
        EXPECT_EQ(readAll(victim), kVictim);
        // The new file is as private as the one it replaced.
        EXPECT_EQ(QFile(port).permissions() & ~(QFile::ReadUser | QFile::WriteUser), QFile::ReadOwner | QFile::WriteOwner);
        EXPECT_FALSE(QFile::exists(slip));
    }
    // The drawer byte sent to a port: the same.
    TestHome home;
    const QString victim = home.write(QStringLiteral("victim.bin"), kVictim);
    const QString port = home.path(QStringLiteral("com2.bin"));
    ASSERT_EQ(::link(QFile::encodeName(victim).constData(), QFile::encodeName(port).constData()), 0);
    home.mapPort(QStringLiteral("COM2"), port);
    const RunResult r = runProgram(QStringLiteral("qdxcall"), {QStringLiteral("OpenCashDrawer"), QStringLiteral("CDPORT"), QStringLiteral("COM2")},
                                   home.env());
    EXPECT_EQ(r.out, "True\n") << r.err.constData();
    EXPECT_EQ(readAll(port), QByteArray("\x17"));
    EXPECT_EQ(readAll(victim), kVictim);
}

// A FIFO at a port's path is a port only while something reads it: with
// nobody reading, the slip's bytes would be thrown away.
TEST(PortLinks, AFifoWithNobodyReadingIsNoPort) {
    for (const char* program : {"qdxprintslip", "qdxprintslip-qt"}) {
        SCOPED_TRACE(program);
        TestHome home;
        const QString fifo = mapCom2ToFifo(home);
        const QString slip = home.write(QStringLiteral("in/slip.txt"), "A\r\n");
        RunResult r = runProgram(QString::fromLatin1(program), {slip, QStringLiteral("COM2")}, home.env());
        EXPECT_EQ(r.exitCode, 2) << r.err.constData();
        EXPECT_TRUE(QFile::exists(slip));
        EXPECT_FALSE(QDir(home.prog() + QStringLiteral("/BAK")).exists(QStringLiteral("slip.txt")));

        // Read, it takes the slip.
        const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(reader, 0);
        r = runProgram(QString::fromLatin1(program), {slip, QStringLiteral("COM2")}, home.env());
        EXPECT_EQ(r.exitCode, 0) << r.err.constData();
        char buf[256];
        const ssize_t n = ::read(reader, buf, sizeof buf);
        ::close(reader);
        EXPECT_EQ(QByteArray(buf, int(qMax<ssize_t>(n, 0))).toHex(' '), kSlipBytes.toHex(' '));
        EXPECT_FALSE(QFile::exists(slip));
    }
    TestHome home;
    const QString fifo = mapCom2ToFifo(home);
    const QStringList lines{QStringLiteral("PortReady\tCOM2"), QStringLiteral("OpenCashDrawer\tCDPORT\tCOM2")};
    const RunResult r = runProgram(QStringLiteral("qdxcall"), {QStringLiteral("-")}, home.env(), lines.join('\n').toUtf8() + '\n');
    EXPECT_EQ(r.out, "False\nFalse\n") << r.err.constData();
}

// A reader that goes away half way is a write error (exit code 3, the slip
// stays), not a program ended by SIGPIPE.
TEST(PortLinks, AFifoWhoseReaderGoesAwayIsAWriteError) {
    for (const char* program : {"qdxprintslip", "qdxprintslip-qt"}) {
        SCOPED_TRACE(program);
        TestHome home;
        const QString fifo = mapCom2ToFifo(home);
        const QString slip = home.write(QStringLiteral("in/slip.txt"), "A\r\nB\r\n");
        const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(reader, 0);
        QProcess p;
        p.setProcessEnvironment(home.env());
        p.start(QStringLiteral(QDX_BIN_DIR "/") + QString::fromLatin1(program), {slip, QStringLiteral("COM2")});
        ASSERT_TRUE(p.waitForStarted());
        // ESC @ comes before the half-second pause; the reader leaves then.
        QByteArray first;
        for (int i = 0; i < 300 && first.size() < 2; ++i) {
            char buf[2];
            const ssize_t n = ::read(reader, buf, sizeof buf - first.size());
            if (n > 0) first.append(buf, int(n));
            else ::usleep(10 * 1000);
        }
        ::close(reader);
        EXPECT_EQ(first, QByteArray("\x1B\x40"));
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 3) << p.readAllStandardError().constData();
        EXPECT_TRUE(QFile::exists(slip));
    }
}
