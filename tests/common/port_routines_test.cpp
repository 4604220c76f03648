// Port names, ports.ini, and the port routines.
#include "core/cp950.h"
#include "core/log.h"
#include "common/port_routines.h"
#include "platform/port_channel.h"
#include "support/test_home.h"

#include <QElapsedTimer>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace qdx;
using namespace qdxtest;

TEST(PortNames, WhatCountsAsAPort) {
    struct Row { const char* word; const char* name; } rows[] = {
        {"COM1", "COM1"}, {"com1", "COM1"}, {"COM1:", "COM1"}, {"COM999", "COM999"}, {"LPT9", "LPT9"},
        {"COM0", nullptr}, {"COM1000", nullptr}, {"LPT10", nullptr}, {"COM01", nullptr}, {"PK", nullptr}, {"", nullptr},
        {"cOm12:", "COM12"}, {"LPT0", nullptr}, {"COM", nullptr}, {"COM1::", nullptr}, {"COM1 ", nullptr},
        {"COMX", nullptr}, {"COM1a", nullptr}, {"LPT1:x", nullptr}, {":COM1", nullptr}, {"COM1\n", "COM1"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.word);
        // Port words are accepted in any case, with at most one trailing colon. Only COM1 to
        // COM999 and LPT1 to LPT9 count, with no leading zero, and the result is always the
        // capitalised name without the colon.
        const auto n = normalisePortName(QString::fromLatin1(r.word));
        if (r.name) {
            ASSERT_TRUE(n.has_value());
            EXPECT_EQ(*n, QString::fromLatin1(r.name));
        } else {
            EXPECT_FALSE(n.has_value());
        }
    }
}

TEST(PortNames, MappingFromPortsIniAndDefaults) {
    TestHome home;
    home.mapPort(QStringLiteral("COM2"), QStringLiteral("/dev/ttyUSB0"));
    home.mapPort(QStringLiteral("LPT1:"), home.path(QStringLiteral("lpt.bin")));
    home.mapPort(QStringLiteral("COM5"), QStringLiteral("socket://printer.local:9100"));
    auto com2 = resolvePort(QStringLiteral("COM2"));
    ASSERT_TRUE(com2);
    EXPECT_EQ(com2->path, QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(com2->kind, PortTarget::Kind::Device);
    auto lpt1 = resolvePort(QStringLiteral("LPT1"));
    ASSERT_TRUE(lpt1);
    EXPECT_EQ(lpt1->kind, PortTarget::Kind::File);
    auto com5 = resolvePort(QStringLiteral("com5:"));
    ASSERT_TRUE(com5);
    EXPECT_EQ(com5->kind, PortTarget::Kind::Socket);
    EXPECT_EQ(com5->host, QStringLiteral("printer.local"));
    EXPECT_EQ(com5->port, 9100);
    // Unmapped ports fall back to numbered device paths, one below the port number. For example,
    // COM12 gives /dev/ttyS11 and LPT3 gives /dev/lp2.
    EXPECT_EQ(resolvePort(QStringLiteral("COM12"))->path, QStringLiteral("/dev/ttyS11"));
    EXPECT_EQ(resolvePort(QStringLiteral("LPT3"))->path, QStringLiteral("/dev/lp2"));
}

TEST(PortRoutines, PortReadyAndTheResetRefusals) {
    TestHome home;
    // The log is pointed into the test home so that the failure line written later can be read
    // back.
    LogFilePath = home.path(QStringLiteral("p.log"));
    home.mapPort(QStringLiteral("LPT1"), home.path(QStringLiteral("lpt.bin")));
    // COM2 leads into a folder that does not exist, so PortReady must report it as not ready.
    home.mapPort(QStringLiteral("COM2"), home.path(QStringLiteral("no/dir/x")));
    EXPECT_TRUE(PortReady(QStringLiteral("lpt1")));     // tested in capitals
    {
        // The test leaves a file standing in for the port as it was: the
        // last job's bytes are still there to read.
        QFile f(home.path(QStringLiteral("lpt.bin")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\x1b@last job");
        f.close();
        // Checking a port backed by a file must not truncate it; the earlier bytes are read back
        // unchanged afterwards.
        EXPECT_TRUE(PortReady(QStringLiteral("LPT1")));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("\x1b@last job"));
    }
    EXPECT_FALSE(PortReady(QStringLiteral("COM2")));
    EXPECT_TRUE(PortReady(QStringLiteral("PK")));       // a printer name is not tested

    // The refusals also print to stderr. Capturing that output keeps the test log quiet, and the
    // captured text is discarded.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ResetComPort(QStringLiteral("com1")));
    // Each refusal leaves its message in MsgText. ResetComRTS accepts only COM1 to COM6, so COM7
    // is refused.
    EXPECT_EQ(MsgText, QStringLiteral("(ResetComPort)只能重設COM通訊埠"));
    EXPECT_FALSE(ResetComRTS(QStringLiteral("COM7")));
    EXPECT_EQ(MsgText, QStringLiteral("(ResetComRTS)只能重設COM1-COM6通訊埠"));
    testing::internal::GetCapturedStderr();

    // A COM port that leads to no device fails and is logged.
    home.mapPort(QStringLiteral("COM3"), QStringLiteral("/dev/qdx-no-such-tty"));
    EXPECT_FALSE(ResetComPort(QStringLiteral("COM3"), QStringLiteral("4800")));
    // The log file is written in Big5, so the expected line is converted with big5() before
    // searching the raw bytes.
    EXPECT_TRUE(readAll(LogFilePath).contains(big5(QStringLiteral("(ResetComPort)重設通訊埠失敗:COM3"))));
}

TEST(PortRoutines, DelayDropsFractionsOfAMillisecond) {
    QElapsedTimer t;
    t.start();
    // Delay takes seconds, and 0.0005 s is below one millisecond, so it is dropped.
    Delay(0.0005);
    // No wait at all; the bound only leaves room for a loaded machine that
    // takes the processor away (a wait of a second or of 0.5 s still fails).
    EXPECT_LT(t.elapsed(), 400);
    t.restart();
    Delay(0.2);
    // A wait of 0.2 s must last about 200 ms; 199 leaves one millisecond for timer rounding.
    EXPECT_GE(t.elapsed(), 199);
}

TEST(PortRoutines, ResetSetsSpeedAndEightNoneOneOnATerminal) {
    TestHome home;
    LogFilePath = home.path(QStringLiteral("p.log"));
    // A pseudo-terminal pair stands in for a serial device. COM3 is mapped to the slave side so
    // that each reset acts on it, and its termios settings can be read back.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const QString tty = QString::fromLocal8Bit(::ptsname(master));
    const int slave = ::open(QFile::encodeName(tty).constData(), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    home.mapPort(QStringLiteral("COM3"), tty);
    home.mapPort(QStringLiteral("COM4"), QStringLiteral("/dev/qdx-no-such-tty"));

    // Each row starts from 2 stop bits at 1200 (a pseudo-terminal keeps 8
    // data bits without parity whatever it is told).
    struct Row { bool rts; const char* port; const char* speed; bool ok; speed_t want; };
    const Row rows[] = {
        {false, "COM3", "4800", true, B4800},
        {false, "COM3", "", true, B9600},        // no speed: 9600
        {false, "COM3", "fast", true, B9600},    // not a number: 9600
        {false, "COM3", "12345", false, B1200},  // no such speed: refused by the port, logged
        {true, "COM3", "", true, B9600},
        {true, "COM4", "", false, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.rts ? "ResetComRTS " : "ResetComPort ") + r.port + " " + r.speed);
        // Before each row the slave is set to 1200 baud with two stop bits. A refused speed
        // therefore still reads 1200, and a success must show CSTOPB cleared.
        termios t{};
        ASSERT_EQ(::tcgetattr(slave, &t), 0);
        cfsetispeed(&t, B1200);
        cfsetospeed(&t, B1200);
        t.c_cflag |= CSTOPB;
        ASSERT_EQ(::tcsetattr(slave, TCSANOW, &t), 0) << strerror(errno);

        const QString port = QString::fromLatin1(r.port);
        EXPECT_EQ(r.rts ? ResetComRTS(port) : ResetComPort(port, QString::fromLatin1(r.speed)), r.ok);
        // A want of 0 marks the row whose port has no device, so there is nothing to read back.
        if (r.want == 0) continue;
        ASSERT_EQ(::tcgetattr(slave, &t), 0);
        EXPECT_EQ(cfgetospeed(&t), r.want);
        // The 8N1 check runs only for successes, since a refused reset leaves the settings made
        // above.
        if (r.ok) {
            EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
            EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB), 0u);
        }
    }
    ::close(slave);
    ::close(master);
    const QString log = fromCp950(readAll(LogFilePath));
    // Exactly one failure line each is expected: one from the "12345" row for ResetComPort and one
    // from COM4 for ResetComRTS.
    EXPECT_EQ(log.count(QStringLiteral("(ResetComPort)重設通訊埠失敗:COM3")), 1);
    EXPECT_EQ(log.count(QStringLiteral("(ResetComRTS)重設COM通訊埠失敗")), 1);
    // The log path is cleared so later tests do not write into this test home.
    LogFilePath.clear();
}
