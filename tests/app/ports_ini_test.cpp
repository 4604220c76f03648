// ports.ini as both serial programs read it (the plain qdxprintslip and the
// Qt program it hands runs to): a byte-order mark in front, and a file that
// is there but cannot be read. Each run has a capture file bound over
// /dev/ttyS0, COM1's default device, so no real port is written and a slip
// that went there is seen.
#include "core/cp950.h"
#include "support/other_user.h"
#include "support/private_mounts.h"
#include "support/test_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace qdxtest;

namespace {

const char* const kPrograms[] = {"qdxprintslip", "qdxprintslip-qt"};
const QByteArray kSlip = "A\r\n";
const QByteArray kPrinted = QByteArray("\x1B\x40", 2) + "A\r\n" + QByteArray("\x1B\x64\x04\x1B\x69\x01\x1B\x40", 8);
// Long enough for a start-up, short enough to show a run that waits on a FIFO.
constexpr int kRunLimitMs = 20000;

struct PortRun {
    RunResult r;
    QByteArray defaultDevice;   // what reached /dev/ttyS0
};

// Runs `program` on in/slip.txt and COM1 with the capture over /dev/ttyS0.
PortRun printOnCom1(const TestHome& home, const char* program, RunAs who = RunAs::Self) {
    const QString capture = home.path(QStringLiteral("ttyS0.capture"));
    const QString slip = home.path(QStringLiteral("in/slip.txt"));
    PortRun run;
    run.r = runProgramWithBinds(QString::fromLatin1(program), {slip, QStringLiteral("COM1")}, home.env(),
                                {{capture, QStringLiteral("/dev/ttyS0")}}, who, kRunLimitMs);
    run.defaultDevice = readAll(capture);
    return run;
}

// A home with the slip and an empty capture file.
void prepare(const TestHome& home) {
    home.write(QStringLiteral("in/slip.txt"), kSlip);
    home.write(QStringLiteral("ttyS0.capture"), "");
}

class PortsIni : public testing::Test {
protected:
    void SetUp() override {
        QString why;
        if (!canMountPrivately(&why)) GTEST_SKIP() << qPrintable(why);
    }
};

// The slip stays where it was, nothing reaches COM1's default device, and
// the error record names ports.ini; the run ends within its limit.
void expectSlipKeptForUnreadablePorts(const TestHome& home, const PortRun& run) {
    EXPECT_EQ(run.r.exitCode, 2) << "-1: killed at the limit or ended by a signal\n" << run.r.err.constData();
    EXPECT_EQ(run.defaultDevice, QByteArray());
    EXPECT_EQ(readAll(home.path(QStringLiteral("in/slip.txt"))), kSlip);
    EXPECT_FALSE(QFile::exists(home.prog() + QStringLiteral("/BAK/slip.txt")));
    const QString record = qdx::fromCp950(readAll(home.prog() + QStringLiteral("/QDXPrintSlip.Err")));
    EXPECT_TRUE(record.contains(home.prog() + QStringLiteral("/ports.ini"))) << record.toStdString();
}

} // namespace

// An editor that saves ports.ini with a byte-order mark must not hide its
// first section: COM1 prints on the file it maps, not on /dev/ttyS0.
TEST_F(PortsIni, AByteOrderMarkInFrontHidesNoSection) {
    const QByteArray bom = "\xEF\xBB\xBF";
    struct Row {
        const char* what;
        QByteArray text;   // %1 stands for the mapped file
    };
    const Row rows[] = {
        {"CR LF lines", bom + "[PORTS]\r\nCOM1=%1\r\n"},
        {"LF lines, the name with a colon", bom + "[PORTS]\nCOM1:=%1\n"},
        {"lone CR lines after a comment", bom + "; receipt printer\r[PORTS]\rCOM1=%1\r"},
    };
    for (const char* program : kPrograms) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(program) + ": " + row.what);
            TestHome home;
            prepare(home);
            const QString mapped = home.path(QStringLiteral("com1.bin"));
            home.write(QStringLiteral("prog/ports.ini"), QByteArray(row.text).replace("%1", QFile::encodeName(mapped)));
            const PortRun run = printOnCom1(home, program);
            EXPECT_EQ(run.r.exitCode, 0) << run.r.err.constData();
            EXPECT_EQ(readAll(mapped).toHex(' '), kPrinted.toHex(' '));
            EXPECT_EQ(run.defaultDevice, QByteArray());
            EXPECT_EQ(readAll(home.prog() + QStringLiteral("/BAK/slip.txt")), kSlip);
        }
    }
}

// A ports.ini that is there but is a folder or a FIFO is no ports.ini
// without an entry: the slip stays (exit 2) with an error record naming it.
TEST_F(PortsIni, AFolderOrFifoAtItsNameKeepsTheSlip) {
    for (const char* program : kPrograms) {
        for (const NotAFile& kind : notAFileKinds()) {
            SCOPED_TRACE(std::string(program) + ": " + kind.what);
            TestHome home;
            prepare(home);
            ASSERT_TRUE(kind.make(home.prog() + QStringLiteral("/ports.ini")));
            expectSlipKeptForUnreadablePorts(home, printOnCom1(home, program));
        }
    }
}

// The till's user cannot read ports.ini (another user's file, mode 0600):
// the two readers agree that it cannot be read, and the slip stays.
TEST_F(PortsIni, AnotherUsersFileKeepsTheSlip) {
    QString why;
    if (!canRunAsOtherUser(&why)) GTEST_SKIP() << qPrintable(why);
    for (const char* program : kPrograms) {
        SCOPED_TRACE(program);
        TestHome home;
        prepare(home);
        // prog/ is made before the tree is given away; ports.ini stays root's.
        QDir().mkpath(home.prog());
        ASSERT_TRUE(giveTreeToOtherUser(home.root()));
        const QString ini = home.write(QStringLiteral("prog/ports.ini"), "[PORTS]\r\nCOM1=" + QFile::encodeName(home.path(QStringLiteral("com1.bin"))) + "\r\n");
        ASSERT_TRUE(keepFromOtherUser(ini));
        const PortRun run = printOnCom1(home, program, RunAs::OtherUser);
        expectSlipKeptForUnreadablePorts(home, run);
        EXPECT_FALSE(QFile::exists(home.path(QStringLiteral("com1.bin"))));
    }
}
