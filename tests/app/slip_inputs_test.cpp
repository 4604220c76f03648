// Slips and files that are not plain: FIFOs, links, devices, files past the
// size limit, Big5 file names, control characters in logged values, and the
// errors of a slip that could not move into BAK or reach the print service.
#include "core/cp950.h"
#include "support/test_home.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

using namespace qdxtest;

namespace {

// Reads the program's log from the prog folder and decodes it from CP950, so tests can match its
// Chinese messages as QString text.
QString log(const TestHome& home) { return qdx::fromCp950(QByteArrayView(readAll(home.prog() + QStringLiteral("/QDXPrintSlip.log")))); }
// Reads the error record beside the log, decoded the same way; the tests below count phrases in it
// to check how often a reason is written.
QString err(const TestHome& home) { return qdx::fromCp950(QByteArrayView(readAll(home.prog() + QStringLiteral("/QDXPrintSlip.Err")))); }

// Runs qdxprintslip with argument bytes as they are (QProcess would pass
// only UTF-8); exit code, or -1 when it did not end within 30 seconds.
int runSlipBytes(const TestHome& home, const QList<QByteArray>& args) {
    // Each variable becomes one UTF-8 "key=value" buffer; envBytes must stay alive until execve,
    // because envp holds raw pointers into these buffers.
    QList<QByteArray> envBytes;
    const QProcessEnvironment env = home.env();
    for (const QString& k : env.keys()) envBytes.append((k + QLatin1Char('=') + env.value(k)).toUtf8());
    std::vector<char*> envp, argv;
    for (QByteArray& e : envBytes) envp.push_back(e.data());
    envp.push_back(nullptr);
    QByteArray program(QDX_BIN_DIR "/qdxprintslip");
    // A copy, since data() needs a non-const QByteArray and args is const; argv points into words,
    // so words must also outlive the exec.
    QList<QByteArray> words = args;
    argv.push_back(program.data());
    for (QByteArray& a : words) argv.push_back(a.data());
    argv.push_back(nullptr);
    // argv and envp are all built before the fork, so the child calls only open, dup2, execve and
    // _exit.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The child's stderr goes to /dev/null; if execve fails, _exit(127) comes back to the
        // parent as exit code 127.
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 2);
        ::execve(program.constData(), argv.data(), envp.data());
        ::_exit(127);
    }
    // 300 polls, 100 ms apart, gives the 30-second limit; WNOHANG keeps each poll from blocking.
    for (int i = 0; i < 300; ++i) {
        int status = 0;
        // A child ended by a signal also yields -1, the same value as a timeout.
        if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return -1;
}

} // namespace

// Before, a FIFO hung the program with the port open, a link to /dev/zero
// ate memory, and a link to a system file was printed and copied into BAK.
TEST(SlipInputs, OnlyARegularFileIsASlip) {
    // Each input is tried on two roads: a serial port mapped to a file, and the printer name ANY.
    const struct { const char* name; const char* printer; } roads[] = {{"serial", "COM1"}, {"system printer", "ANY"}};
    for (const auto& road : roads) {
        TestHome home;
        // port.bin appears only if the program opens the port, which is what the later check
        // relies on.
        home.mapPort(QStringLiteral("COM1"), home.path(QStringLiteral("port.bin")));
        const QString secret = home.write(QStringLiteral("secret.txt"), "root:secret\r\n");
        const QString fifo = home.path(QStringLiteral("in/fifo.txt"));
        QDir().mkpath(home.path(QStringLiteral("in")));
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        const QString toSecret = home.path(QStringLiteral("in/link.txt"));
        ASSERT_TRUE(QFile::link(secret, toSecret));
        const QString toZero = home.path(QStringLiteral("in/zero.txt"));
        ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), toZero));
        // The four inputs are a FIFO, a link to a regular file outside in/, a link to /dev/zero
        // and a directory; none of them may be printed.
        for (const QString& slip : {fifo, toSecret, toZero, home.path(QStringLiteral("in"))}) {
            QElapsedTimer clock;
            clock.start();
            const RunResult r = runProgram(QStringLiteral("qdxprintslip"), {slip, QString::fromLatin1(road.printer)}, home.env(),
                                           {}, 30000);
            EXPECT_EQ(r.exitCode, 1) << road.name << " " << slip.toStdString();
            // Opening a FIFO for reading blocks until a writer appears, so a run that tries to
            // read it would pass this 20-second bound.
            EXPECT_LT(clock.elapsed(), 20000) << road.name << " " << slip.toStdString();
            EXPECT_TRUE(r.err.contains("not a regular file")) << road.name << " " << r.err.constData();
            // exists() follows the link, so isSymLink() also accepts the link itself as left in
            // place.
            EXPECT_TRUE(QFileInfo::exists(slip) || QFileInfo(slip).isSymLink()) << "nothing moved";
        }
        EXPECT_TRUE(err(home).contains(QStringLiteral("not a regular file")));
        EXPECT_FALSE(QFile::exists(home.path(QStringLiteral("port.bin")))) << road.name << ": no port opened";
        // BAK may be missing or empty; either way nothing was moved into it.
        EXPECT_FALSE(QDir(home.prog() + QStringLiteral("/BAK")).exists() &&
                     !QDir(home.prog() + QStringLiteral("/BAK")).isEmpty()) << road.name << ": nothing in BAK";
        // The target of the link keeps its content.
        EXPECT_EQ(readAll(secret), "root:secret\r\n");
    }
}

// MaxMegabytes=1 sets the limit at 1048576 bytes: big is one byte over it, edge is exactly at it.
TEST(SlipInputs, ASlipPastTheSizeLimitIsNotPrintedAndStays) {
    TestHome home;
    home.mapPort(QStringLiteral("COM1"), home.path(QStringLiteral("port.bin")));
    home.write(QStringLiteral("config/qdxprintslip/QDX6.ini"), "[SLIP]\nMaxMegabytes=1\n");
    const QString big = home.write(QStringLiteral("in/big.txt"), QByteArray(1024 * 1024 + 1, 'x'));
    const QString edge = home.write(QStringLiteral("in/edge.txt"), QByteArray(1024 * 1024, 'x'));
    const RunResult r = runProgram(QStringLiteral("qdxprintslip"), {big, QStringLiteral("COM1")}, home.env());
    // An oversized slip exits with 3, stays where it is and opens no port.
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_TRUE(QFile::exists(big));
    EXPECT_FALSE(QFile::exists(home.path(QStringLiteral("port.bin"))));
    EXPECT_TRUE(err(home).contains(QStringLiteral("larger than 1048576 bytes"))) << err(home).toStdString();
    // A slip of exactly the limit prints and moves into BAK, so the limit allows equality.
    const RunResult ok = runProgram(QStringLiteral("qdxprintslip"), {edge, QStringLiteral("COM1")}, home.env());
    EXPECT_EQ(ok.exitCode, 0) << ok.err.constData();
    EXPECT_TRUE(QFile::exists(home.prog() + QStringLiteral("/BAK/edge.txt")));
}

// The file name is Big5 bytes, so the file is made with open() on raw bytes and run through
// runSlipBytes.
TEST(SlipInputs, ABig5FileNamePrintsAndIsLoggedReadably) {
    TestHome home;
    home.mapPort(QStringLiteral("COM1"), home.path(QStringLiteral("port.bin")));
    QDir().mkpath(home.path(QStringLiteral("in")));
    const QByteArray name = big5(QStringLiteral("點單.txt"));
    const QByteArray path = QFile::encodeName(home.path(QStringLiteral("in/"))) + name;
    {
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, "A\r\n", 3), 3);
        ::close(fd);
    }
    ASSERT_EQ(runSlipBytes(home, {path, "COM1"}), 0);
    // 13 bytes: 2 before the slip, its 3 bytes, then 8 after it, matching the ESC @, feed, cut and
    // ESC @ layout used for the COM port job size.
    EXPECT_EQ(readAll(home.path(QStringLiteral("port.bin"))), QByteArray("\x1B\x40" "A\r\n" "\x1B\x64\x04\x1B\x69\x01\x1B\x40", 13));
    const QByteArray bak = QFile::encodeName(home.prog() + QStringLiteral("/BAK/")) + name;
    EXPECT_EQ(::access(bak.constData(), F_OK), 0) << "moved into BAK under its own bytes";
    EXPECT_EQ(::access(path.constData(), F_OK), -1);
    // The log must show the name decoded into readable characters, not as its raw bytes.
    EXPECT_TRUE(log(home).contains(QStringLiteral("PrintByESC:") + home.path(QStringLiteral("in/點單.txt")) + QStringLiteral("\r\n")))
        << log(home).toStdString();
}

// The printer name carries a newline, a tab and byte 0x01; an unknown printer ends with exit code
// 2.
TEST(SlipInputs, ControlCharactersInALoggedValueStayOnItsLine) {
    TestHome home;
    const QString slip = home.write(QStringLiteral("in/A.txt"), "A\r\n");
    const RunResult r = runProgram(QStringLiteral("qdxprintslip"), {slip, QStringLiteral("BAR\nFAKE\tX\x01")}, home.env());
    EXPECT_EQ(r.exitCode, 2);
    const QStringList lines = log(home).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // If the value were written raw, its newline would split the log into more than three lines.
    ASSERT_EQ(lines.size(), 3) << log(home).toStdString();
    // Each control character must appear as a visible escape: \n, \t and \x01.
    EXPECT_TRUE(lines.at(2).endsWith(QStringLiteral(" => 沒有安裝印表機:BAR\\nFAKE\\tX\\x01"))) << lines.at(2).toStdString();
}

// CUPS_SERVER points at port 1 on loopback, where the test expects no print service to answer.
TEST(SlipInputs, AnUnreachablePrintServiceIsSaidSo) {
    TestHome home;
    const QString slip = home.write(QStringLiteral("in/A.txt"), "A\r\n");
    QProcessEnvironment env = home.env();
    env.insert(QStringLiteral("CUPS_SERVER"), QStringLiteral("127.0.0.1:1"));
    const RunResult r = runProgram(QStringLiteral("qdxprintslip"), {slip, QStringLiteral("ANY")}, env);
    // The log records this case with the same message as an uninstalled printer, while the reason
    // goes to the error record and to stderr.
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(log(home).contains(QStringLiteral(" => 沒有安裝印表機:ANY\r\n")));
    EXPECT_TRUE(err(home).contains(QStringLiteral("not reachable at 127.0.0.1:1"))) << err(home).toStdString();
    EXPECT_TRUE(r.err.contains("not reachable at 127.0.0.1:1")) << r.err.constData();
    // Each of the two outputs states the unreachable reason exactly once.
    EXPECT_EQ(err(home).count(QStringLiteral("not reachable")), 1) << err(home).toStdString();
    EXPECT_EQ(r.err.count("not reachable"), 1) << r.err.constData();
    EXPECT_TRUE(QFile::exists(slip));
}

// A non-empty folder named A.txt in BAK makes the move fail after printing; the run exits with 4
// and the slip stays.
TEST(SlipInputs, AFailedMoveIntoBakSaysItsReasonOnce) {
    TestHome home;
    home.mapPort(QStringLiteral("COM1"), home.path(QStringLiteral("port.bin")));
    // A folder with a file in it where the slip would land: rename fails.
    home.write(QStringLiteral("prog/BAK/A.txt/keep"), "x");
    const QString slip = home.write(QStringLiteral("in/A.txt"), "A\r\n");
    const RunResult r = runProgram(QStringLiteral("qdxprintslip"), {slip, QStringLiteral("COM1")}, home.env());
    EXPECT_EQ(r.exitCode, 4);
    EXPECT_TRUE(QFile::exists(slip));
    const QString rec = err(home);
    // Either error wording is accepted, but only one occurrence in total.
    EXPECT_EQ(rec.count(QStringLiteral("Path/File access error")) + rec.count(QStringLiteral("File already exists")), 1) << rec.toStdString();
}

// /dev/zero and a FIFO are each given to INIValue and TxtLoadFile; the 20-second limit bounds a
// read that would not end.
TEST(FileReaders, DevicesAndFifosAreNotRead) {
    TestHome home;
    const QString fifo = home.path(QStringLiteral("fifo.ini"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString& file : {QStringLiteral("/dev/zero"), fifo}) {
        const RunResult ini = runProgram(QStringLiteral("qdxcall"), {QStringLiteral("INIValue"), file, QStringLiteral("P"), QStringLiteral("K")},
                                         home.env(), {}, 20000);
        EXPECT_EQ(ini.exitCode, 0) << file.toStdString() << ini.err.constData();
        // INIValue still exits 0 and prints an empty value.
        EXPECT_EQ(ini.out, "\n");
        const RunResult txt = runProgram(QStringLiteral("qdxcall"), {QStringLiteral("TxtLoadFile"), file}, home.env(), {}, 20000);
        EXPECT_EQ(txt.exitCode, 0) << file.toStdString();
        // TxtLoadFile exits 0 but says on stderr that the input is not a regular file.
        EXPECT_TRUE(txt.err.contains("not a regular file")) << txt.err.constData();
    }
}
