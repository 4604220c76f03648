// The plain qdxprintslip against the Qt program it stands in for: the same
// slip in the same kind of program folder, run once by each, must give the
// same port bytes, log and error files, BAK, standard error and exit code,
// whether the plain program prints the slip itself or hands the run over.
#include "support/capture_printer.h"
#include "support/test_home.h"
#include "support/test_pty.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qdxtest;

namespace {

// What one run of one program leaves behind, compared field by field between the two programs.
// exitCode stays -1 unless runProgramBytes sets it. bak and slipLeft are folder listings, so
// whether the slip moved to BAK or stayed in in/ is compared as well as what was printed.
struct Outcome {
    int exitCode = -1;
    QByteArray err, port, log, errFile, bak, slipLeft;
};

// One scenario, run once by each program. exitCode is the code the Qt program must give; the plain
// program is then held to whatever the Qt program gave.
struct Case {
    const char* name;
    QByteArray slipName;   // below in/; empty: the slip is not written
    QByteArray slip;
    QByteArray word;
    int exitCode;
    // Sets up the home further (ports, settings, the slip's kind); may give
    // the slip path's bytes in place of in/<slipName>.
    std::function<void(const TestHome&, QByteArray& slipPath)> setUp = {};
    // When set, COM1 maps to the pseudo-terminal's slave and the port bytes are drained from its
    // master instead of read from port.bin.
    bool onPty = false;
    bool ptyByLink = false;   // the port mapped to a link to the terminal
};

// Each call makes a fresh TestHome, so the two programs never see each other's files, locks or BAK
// folder.
Outcome runCase(const Case& c, const QString& program) {
    TestHome home;
    QDir().mkpath(home.path(QStringLiteral("in")));
    TestPty pty({.nonBlockingMaster = true, .outputProcessing = true});   // the programs switch it off themselves
    QString portPath = c.onPty ? pty.slave : home.path(QStringLiteral("port.bin"));
    // The link always points at pty.slave, so this flag is used together with onPty; the bytes
    // still come from pty.drain, and the program has to follow the link to reach the terminal.
    if (c.ptyByLink) {
        QFile::link(pty.slave, home.path(QStringLiteral("by-id")));
        portPath = home.path(QStringLiteral("by-id"));
    }
    // COM1 is always mapped first; cases that test other words rely on the default, and cases
    // calling mapOnly overwrite this ports.ini.
    home.mapPort(QStringLiteral("COM1"), portPath);
    // Kept as bytes, not a QString, so a name that is not valid UTF-8 reaches the program
    // unchanged. With an empty slipName the path ends at in/ unless setUp replaces it.
    QByteArray slipPath = QFile::encodeName(home.path(QStringLiteral("in/"))) + c.slipName;
    if (!c.slipName.isEmpty()) {
        // Written by the bytes of its name: a Big5 name stays Big5.
        const int fd = ::open(slipPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(::write(fd, c.slip.constData(), static_cast<size_t>(c.slip.size())), c.slip.size());
        ::close(fd);
    }
    // Runs after the slip is written and COM1 is mapped, so setUp can overwrite ports.ini, lock
    // the written slip, or point slipPath at a folder or link instead.
    if (c.setUp) c.setUp(home, slipPath);
    QProcessEnvironment env = home.env();
    // Both runs get the same fixed time, so any time the programs write into their records is
    // identical between them.
    env.insert(QStringLiteral("QDX_NOW"), QStringLiteral("2026-03-04 05:06:07"));
    Outcome o;
    // The slip path is the first argument and the port word the second; both are passed as raw
    // bytes.
    o.exitCode = runProgramBytes(program, {slipPath, c.word}, env, home.path(QStringLiteral("stderr.txt")));
    // The two runs have different homes, so text naming a path under the home is masked before it
    // is compared.
    o.err = maskedHome(readAll(home.path(QStringLiteral("stderr.txt"))), home);
    o.port = c.onPty ? pty.drain() : readAll(home.path(QStringLiteral("port.bin")));
    o.log = maskedHome(readAll(home.prog() + QStringLiteral("/QDXPrintSlip.log")), home);
    o.errFile = maskedHome(readAll(home.prog() + QStringLiteral("/QDXPrintSlip.Err")), home);
    // Only names are compared for BAK and in/, not file contents.
    o.bak = folderListing(home.prog() + QStringLiteral("/BAK"));
    o.slipLeft = folderListing(home.path(QStringLiteral("in")));
    return o;
}

// Err records carry the time the record was written when the clock is not
// fixed; here it is, so records compare whole.
void expectSame(const Case& c) {
    SCOPED_TRACE(c.name);
    // The Qt program runs first. Its code is checked against the case, and the plain program's
    // against the Qt program's, so a wrong expectation shows up on the Qt line alone.
    const Outcome qt = runCase(c, QStringLiteral("qdxprintslip-qt"));
    const Outcome plain = runCase(c, QStringLiteral("qdxprintslip"));
    EXPECT_EQ(qt.exitCode, c.exitCode) << qt.err.constData();
    EXPECT_EQ(plain.exitCode, qt.exitCode) << plain.err.constData();
    // Compared as spaced hex so that a mismatch prints readable byte-by-byte output rather than
    // raw control bytes.
    EXPECT_EQ(plain.port.toHex(' '), qt.port.toHex(' '));
    EXPECT_EQ(plain.log, qt.log);
    EXPECT_EQ(plain.errFile, qt.errFile);
    EXPECT_EQ(plain.err, qt.err);
    EXPECT_EQ(plain.bak, qt.bak);
    EXPECT_EQ(plain.slipLeft, qt.slipLeft);
}

// Replaces the whole per-user QDX6.ini with the given lines.
void setting(const TestHome& home, const QByteArray& lines) { home.write(QStringLiteral("config/qdxprintslip/QDX6.ini"), lines); }
// ports.ini with this one mapping in place of the test's own.
void mapOnly(const TestHome& home, const QString& name, const QString& value) {
    // Overwrites prog/ports.ini with a single [PORTS] section, written with CR LF line ends.
    home.write(QStringLiteral("prog/ports.ini"), "[PORTS]\r\n" + (name + QLatin1Char('=') + value).toUtf8() + "\r\n");
}

} // namespace

TEST(SerialDifferential, SlipsPrintedAlike) {
    // Covers every tag, a reset tag in lower case with blanks around it, Big5 text, a rule of 34
    // dashes, and a line that starts with a tab.
    const QByteArray allTags =
        "<LEFT>\r\n<CENTER>\r\n<RIGHT>\r\n<BOLD>\r\n<WHITE>\r\n<X2>\r\n  <reset>  \r\n" + big5(QStringLiteral("牛肉麵 許功蓋")) + "\r\n" +
        QByteArray(34, '-') + "\r\n\tTAB\r\n";
    const Case cases[] = {
        {"plain slip", "slip.txt", "<CENTER>\r\nA\r\nB", "COM1", 0},
        {"every tag, Big5 text, rule, tab", "slip.txt", allTags, "COM1", 0},
        {"LF-only line ends", "slip.txt", "A\nB\n\nC", "COM1", 0},
        {"CR-only line ends", "slip.txt", "A\rB\r\rC\r", "COM1", 0},
        {"empty slip", "slip.txt", "", "COM1", 0},
        {"Big5 file name", big5(QStringLiteral("單據一.txt")), "A\r\n", "COM1", 0},
        {"UTF-8 file name", QStringLiteral("單據二.txt").toUtf8(), "A\r\n", "COM1", 0},
        {"file name with control characters", "a\tb\x01.txt", "A\r\n", "COM1", 0},
        {"port word with a colon", "slip.txt", "A\r\n", "COM1:", 0},
        {"mapping under the name with a colon", "slip.txt", "A\r\n", "COM1", 0,
         [](const TestHome& h, QByteArray&) {
             // A lower-case section name, a key that carries a colon, and blanks around both the
             // '=' and the value; both programs must still resolve the port word COM1 through it.
             h.write(QStringLiteral("prog/ports.ini"), "; ports\r\n[ports]\r\n  com1: = " + QFile::encodeName(h.path(QStringLiteral("port.bin"))) + "  \r\n");
         }},
        {"pseudo-terminal", "slip.txt", "A\nB\r\n", "COM1", 0, {}, true},
        {"pseudo-terminal through a link", "slip.txt", "A\nB\r\n", "COM1", 0, {}, true, true},
        {"settings beside", "slip.txt", "A\r\n", "COM1", 0,
         [](const TestHome& h, QByteArray&) {
             // An LF-only file with a comment and a UTF-8 value; the limit and wait settings are
             // set without changing the outcome of a small slip.
             setting(h, "# mine\n[KP]\nOPrinter=" + QStringLiteral("廚房").toUtf8() + "\n[SLIP]\nMaxMegabytes=2\n[PORT]\nWaitSeconds=1\n");
         }},
        {"port file with a second name", "slip.txt", "A\r\n", "COM1", 0,
         [](const TestHome& h, QByteArray&) {
             // Writes port.bin as a second hard link to other.bin, so the port file already holds
             // bytes and has two names.
             h.write(QStringLiteral("other.bin"), "other name's bytes");
             ASSERT_EQ(::link(QFile::encodeName(h.path(QStringLiteral("other.bin"))).constData(),
                              QFile::encodeName(h.path(QStringLiteral("port.bin"))).constData()), 0);
         }},
        {"log and error files past their size", "slip.txt", "A\r\n", "COM1", 0,
         [](const TestHome& h, QByteArray&) {
             // 102401 bytes is one byte past 100 KiB.
             h.write(QStringLiteral("prog/QDXPrintSlip.log"), QByteArray(102401, 'L'));
             h.write(QStringLiteral("prog/QDXPrintSlip.Err"), QByteArray(102401, 'E'));
         }},
    };
    for (const Case& c : cases) expectSame(c);
}

// The expected exit codes group the failures: 1 for a bad slip, 2 for a port that cannot be
// reached or a word that is refused, 3 for a slip that is too large or cannot be written, 4 for a
// BAK that cannot be made.
TEST(SerialDifferential, FailuresReportedAlike) {
    const Case cases[] = {
        {"missing slip", "", "", "COM1", 1},
        {"folder as slip", "", "", "COM1", 1,
         [](const TestHome& h, QByteArray& p) {
             QDir().mkpath(h.path(QStringLiteral("in/adir")));
             // The slip path now names a folder, so the slip argument is not a regular file.
             p = QFile::encodeName(h.path(QStringLiteral("in/adir")));
         }},
        {"link as slip", "real.txt", "A\r\n", "COM1", 1,
         [](const TestHome& h, QByteArray& p) {
             p = QFile::encodeName(h.path(QStringLiteral("in/link.txt")));
             // The link is made after real.txt is written, so it points at an existing slip.
             QFile::link(h.path(QStringLiteral("in/real.txt")), h.path(QStringLiteral("in/link.txt")));
         }},
        {"slip over the size setting", "slip.txt", QByteArray(1024 * 1024 + 1, 'A'), "COM1", 3,
         [](const TestHome& h, QByteArray&) { setting(h, "[SLIP]\nMaxMegabytes=1\n"); }},
        {"port held by another job", "slip.txt", "A\r\n", "COM1", 2,
         [](const TestHome& h, QByteArray&) {
             // A wait of 0 seconds makes a held lock fail at once instead of after a wait.
             setting(h, "[PORT]\nWaitSeconds=0\n");
             // port.bin must exist first, because the open below has no O_CREAT.
             h.write(QStringLiteral("port.bin"), "");
             // Held for the test's lifetime: the file descriptor is leaked on purpose.
             const int fd = ::open(QFile::encodeName(h.path(QStringLiteral("port.bin"))).constData(), O_RDWR | O_CLOEXEC);
             ::flock(fd, LOCK_EX);
         }},
        {"slip held by another run", "slip.txt", "A\r\n", "COM1", 2,
         [](const TestHome& h, QByteArray& p) {
             // The slip itself is locked here, not the port.
             setting(h, "[PORT]\nWaitSeconds=0\n");
             // Held for the test's lifetime: the file descriptor is leaked on purpose.
             ::flock(::open(p.constData(), O_RDONLY | O_CLOEXEC), LOCK_EX);
         }},
        {"unmapped port whose device is absent", "slip.txt", "A\r\n", "COM250", 2},
        {"mapped file in a missing folder", "slip.txt", "A\r\n", "COM1", 2,
         [](const TestHome& h, QByteArray&) { mapOnly(h, QStringLiteral("COM1"), h.path(QStringLiteral("no/dir/port.bin"))); }},
        {"mapped link to a plain file", "slip.txt", "A\r\n", "COM1", 2,
         [](const TestHome& h, QByteArray&) {
             h.write(QStringLiteral("victim.bin"), "victim");
             QFile::link(h.path(QStringLiteral("victim.bin")), h.path(QStringLiteral("link.bin")));
             // COM1 maps to a symbolic link whose target is an ordinary file.
             mapOnly(h, QStringLiteral("COM1"), h.path(QStringLiteral("link.bin")));
         }},
        {"mapped link to nothing", "slip.txt", "A\r\n", "COM1", 2,
         [](const TestHome& h, QByteArray&) {
             QFile::link(h.path(QStringLiteral("nowhere.bin")), h.path(QStringLiteral("link.bin")));
             // The link's target is never created.
             mapOnly(h, QStringLiteral("COM1"), h.path(QStringLiteral("link.bin")));
         }},
        {"mapped FIFO that nobody reads", "slip.txt", "A\r\n", "COM1", 2,
         [](const TestHome& h, QByteArray&) {
             ::mkfifo(QFile::encodeName(h.path(QStringLiteral("port.fifo"))).constData(), 0600);
             // With no reader on the FIFO, an open for writing cannot complete normally.
             mapOnly(h, QStringLiteral("COM1"), h.path(QStringLiteral("port.fifo")));
         }},
        {"port that takes no bytes", "slip.txt", "A\r\n", "COM1", 3,
         [](const TestHome& h, QByteArray&) { mapOnly(h, QStringLiteral("COM1"), QStringLiteral("/dev/full")); }},
        {"BAK that cannot be made", "slip.txt", "A\r\n", "COM1", 4,
         [](const TestHome& h, QByteArray&) { h.write(QStringLiteral("prog/BAK"), "a file"); }},
        {"refused port words", "slip.txt", "A\r\n", "COM0", 2},
        {"port word past 999", "slip.txt", "A\r\n", "COM1000", 2},
    };
    for (const Case& c : cases) expectSame(c);
}

// A single capture printer serves every case. Only the socket case prints through it, once per
// program, so it should see two jobs.
TEST(SerialDifferential, HandedOverRunsAlike) {
    CapturePrinter printer;
    // The URI is copied into the lambda, which runs inside runCase after this line.
    const QString socketUri = printer.uri();
    const Case cases[] = {
        {"lower-case com word is a printer name", "slip.txt", "A\r\n", "com1:", 2},
        {"printer word of the drawn road", "slip.txt", "A\r\n", "NoSuchPrinter", 2},
        {"parallel port word", "slip.txt", "A\r\n", "LPT1", 2},
        {"two blanks leave the printer word empty", "slip.txt", "A\r\n", "", 2,
         [](const TestHome&, QByteArray& p) { p += " "; }},
        {"socket mapping", "slip.txt", "<CENTER>\r\nHi\r\n", "COM7", 0,
         [socketUri](const TestHome& h, QByteArray&) { mapOnly(h, QStringLiteral("COM7"), socketUri); }},
        {"CUPS queue mapping to no queue", "slip.txt", "A\r\n", "COM1", 2,
         [](const TestHome& h, QByteArray&) { mapOnly(h, QStringLiteral("COM1"), QStringLiteral("cups:qdx-no-such-queue")); }},
        {"quoted port mapping", "slip.txt", "A\r\n", "COM1", 0,
         [](const TestHome& h, QByteArray&) {
             // The mapped value is wrapped in double quotes; exit 0 means both programs strip them
             // and print to port.bin.
             mapOnly(h, QStringLiteral("COM1"), QLatin1Char('"') + h.path(QStringLiteral("port.bin")) + QLatin1Char('"'));
         }},
        {"Big5 section line in ports.ini", "slip.txt", "A\r\n", "COM1", 0,
         [](const TestHome& h, QByteArray&) {
             // A Big5 section name comes before [PORTS], so the reader must skip a non-ASCII
             // section line to find COM1.
             h.write(QStringLiteral("prog/ports.ini"), big5(QStringLiteral("[印表機]\r\nX=1\r\n[PORTS]\r\nCOM1=")) +
                                                          QFile::encodeName(h.path(QStringLiteral("port.bin"))) + "\r\n");
         }},
        {"quoted size setting", "slip.txt", QByteArray(1024 * 1024 + 1, 'A'), "COM1", 0,
         [](const TestHome& h, QByteArray&) { setting(h, "[SLIP]\nMaxMegabytes=\"1\"\n"); }},
        {"settings file named in other letters", "slip.txt", QByteArray(1024 * 1024 + 1, 'A'), "COM1", 3,
         [](const TestHome& h, QByteArray&) { h.write(QStringLiteral("config/qdxprintslip/qdx6.ini"), "[SLIP]\nMaxMegabytes=1\n"); }},
    };
    // Ends with 0 for the quoted size setting, because both programs print the slip that is over 1
    // MB.
    for (const Case& c : cases) expectSame(c);
    // Each socket run printed the same job.
    ASSERT_TRUE(printer.waitForJobs(2));
    // Checks that the first job (Qt) and the second job (plain) carry the same bytes.
    EXPECT_EQ(printer.jobs().at(0), printer.jobs().at(1));
}
