// The serial slip road, run as the built program in a throw-away program
// folder with COM ports mapped to files, a pseudo-terminal and /dev/full.
#include "support/capture_printer.h"
#include "support/cups_jobs.h"
#include "support/test_home.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

using namespace qdxtest;

namespace {

// The two bytes every slip starts with on a port; each row below expects its body only after them,
// even for an empty slip.
const QByteArray kInit("\x1B\x40", 2);
// The eight bytes every slip ends with after its body, whatever the slip held; the empty-slip row
// gets only kInit followed by this.
const QByteArray kTail("\x1B\x64\x04\x1B\x69\x01\x1B\x40", 8);

// Pairs the program's result with the bytes the file standing in for the port held once the run
// had ended.
struct SlipRun {
    RunResult r;
    QByteArray port;
};

// Pins QDX_NOW so the time in log lines and error records is fixed and those files can be compared
// byte for byte.
QProcessEnvironment fixedClock(const TestHome& home) {
    QProcessEnvironment env = home.env();
    env.insert(QStringLiteral("QDX_NOW"), QStringLiteral("2026-03-04 05:06:07"));
    return env;
}

// Each call maps COM1 to port.bin in this home and writes the slip to in/slip.txt, so a test that
// reuses one home overwrites both. A `word` other than COM1 names a port this helper leaves
// unmapped.
SlipRun printSlip(const TestHome& home, const QByteArray& slip, const QString& word = QStringLiteral("COM1")) {
    home.mapPort(QStringLiteral("COM1"), home.path(QStringLiteral("port.bin")));
    const QString path = home.write(QStringLiteral("in/slip.txt"), slip);
    SlipRun run;
    run.r = runProgram(QStringLiteral("qdxprintslip"), {path, word}, fixedClock(home));
    run.port = readAll(home.path(QStringLiteral("port.bin")));
    return run;
}

} // namespace

// Each row gets its own TestHome, so the port file and the BAK copy it checks come from that row
// alone. The rows pin how lines are split: a lone LF, a lone CR and a missing last line end all
// come out as CR LF.
TEST(SerialSlip, BytesOnThePortForEachKindOfLine) {
    struct Row {
        const char* name;
        QByteArray slip;
        QByteArray body;   // between the initialise and the tail
    };
    const QByteArray zhong = big5(QStringLiteral("中文"));
    const Row rows[] = {
        {"empty slip", "", ""},
        {"left", "<LEFT>\r\n", QByteArray("\x1B\x61\x00", 3)},
        {"center", "<CENTER>\r\n", QByteArray("\x1B\x61\x01", 3)},
        {"right", "<RIGHT>\r\n", QByteArray("\x1B\x61\x02", 3)},
        {"bold", "<BOLD>\r\n", QByteArray("\x1B\x45\x01", 3)},
        {"white sends reverse only", "<WHITE>\r\n", QByteArray("\x1D\x42\x01", 3)},
        {"x2, text, reset",
         "<X2>\r\nAB\r\n<RESET>\r\n",
         QByteArray("\x1B\x21\x30\x1C\x21\x0C" "AB\r\n" "\x1D\x42\x00\x1B\x21\x00\x1C\x21\x00\x1B\x61\x00\x1B\x45\x00", 25)},
        {"tag in small letters with blanks", "  <center>  \r\n", QByteArray("\x1B\x61\x01", 3)},
        {"tag with text after it is text", "<BOLD> total\r\n", "<BOLD> total\r\n"},
        {"only blanks are trimmed: a tab keeps a tag-like line text", "\t<BOLD>\r\n<LEFT>\t\r\n", "\t<BOLD>\r\n<LEFT>\t\r\n"},
        {"tag behind a long run of blanks", QByteArray(300, ' ') + "<BOLD>\r\n", QByteArray("\x1B\x45\x01", 3)},
        {"chinese text as big5", zhong + "\r\n", zhong + "\r\n"},
        {"34 dashes unchanged on a port", QByteArray(34, '-') + "\r\n", QByteArray(34, '-') + "\r\n"},
        {"blank line kept", "A\r\n\r\nB\r\n", "A\r\n\r\nB\r\n"},
        {"lone LF ends a line", "A\nB\n", "A\r\nB\r\n"},
        {"lone CR ends a line", "A\rB", "A\r\nB\r\n"},
        {"last line without an end", "A\r\nB", "A\r\nB\r\n"},
        {"trail byte 5C is not a separator", big5(QStringLiteral("許功")) + "\r\n", big5(QStringLiteral("許功")) + "\r\n"},
    };
    // SCOPED_TRACE tags any failure inside the loop with the row's name, since every row checks
    // the same lines.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TestHome home;
        const SlipRun run = printSlip(home, row.slip);
        EXPECT_EQ(run.r.exitCode, 0) << run.r.err.constData();
        // Comparing hex with blanks between bytes makes a failure show which byte differs.
        EXPECT_EQ(run.port.toHex(' '), (kInit + row.body + kTail).toHex(' '));
        // A printed slip leaves in/ and reaches BAK unchanged, even when it held only a tag line.
        EXPECT_FALSE(QFile::exists(home.path(QStringLiteral("in/slip.txt"))));
        EXPECT_EQ(readAll(home.prog() + QStringLiteral("/BAK/slip.txt")), row.slip);
    }
}

// A copy already in BAK under the same name is replaced by the new slip, not kept beside it.
TEST(SerialSlip, LogLineAndBakOverwrite) {
    TestHome home;
    home.write(QStringLiteral("prog/BAK/slip.txt"), "old copy");
    // The log holds exactly one line, naming the slip's full path after "PrintByESC:".
    const SlipRun run = printSlip(home, "NEW\r\n");
    ASSERT_EQ(run.r.exitCode, 0);
    const QString slipPath = home.path(QStringLiteral("in/slip.txt"));
    EXPECT_EQ(readAll(home.prog() + QStringLiteral("/QDXPrintSlip.log")),
              ("2026-03-04 05:06:07 => PrintByESC:" + slipPath + "\r\n").toUtf8());
    EXPECT_EQ(readAll(home.prog() + QStringLiteral("/BAK/slip.txt")), QByteArray("NEW\r\n"));
    // A run that ends 0 creates no error file at all.
    EXPECT_FALSE(QFile::exists(home.prog() + QStringLiteral("/QDXPrintSlip.Err")));
}

// Because COM1 is mapped to port.bin and port.bin must not exist afterwards, the port is never
// opened before the slip is found.
TEST(SerialSlip, MissingSlipTouchesNoPortAndSaysWhyOnStandardError) {
    // No box, no error record, no log line past "PrintByESC:"; standard error
    // says why in the words of the drawn road's box, on either program.
    for (const char* program : {"qdxprintslip", "qdxprintslip-qt"}) {
        SCOPED_TRACE(program);
        TestHome home;
        home.mapPort(QStringLiteral("COM1"), home.path(QStringLiteral("port.bin")));
        const QString missing = home.path(QStringLiteral("none.txt"));
        const RunResult r = runProgram(QString::fromLatin1(program), {missing, QStringLiteral("COM1")}, fixedClock(home));
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_FALSE(QFile::exists(home.path(QStringLiteral("port.bin"))));
        // The whole of standard error is checked, so any extra output fails the test.
        EXPECT_EQ(QString::fromUtf8(r.err), QStringLiteral("QDXPrintSlip: File Not Found:") + missing + QStringLiteral("\n"));
        EXPECT_EQ(readAll(home.prog() + QStringLiteral("/QDXPrintSlip.log")),
                  ("2026-03-04 05:06:07 => PrintByESC:" + missing + "\r\n").toUtf8());
        EXPECT_FALSE(QFile::exists(home.prog() + QStringLiteral("/QDXPrintSlip.Err")));
    }
}

// The port maps into a folder that does not exist, so opening the port fails: exit 2, and the slip
// stays for another run.
TEST(SerialSlip, UnopenablePortKeepsTheSlipAndWritesTheErrorRecord) {
    TestHome home;
    home.mapPort(QStringLiteral("COM3"), home.path(QStringLiteral("no/such/dir/port.bin")));
    const QString path = home.write(QStringLiteral("in/slip.txt"), "A\r\n");
    const RunResult r = runProgram(QStringLiteral("qdxprintslip"), {path, QStringLiteral("COM3")}, fixedClock(home));
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(QFile::exists(path));
    const QByteArray rec = readAll(home.prog() + QStringLiteral("/QDXPrintSlip.Err"));
    // The record is Big5 and has a fixed form: a time line, the routine's name, code 53 and the
    // message. Every record ends with a blank line.
    EXPECT_TRUE(rec.startsWith(big5(QStringLiteral("**記錄時間 - 26/03/04, 05:06:07 \r\n處理程序: (fmQDXPrinteSlip_PrintByESC)\r\n執行錯誤, 代碼:  53\r\n訊息: \r\n     File not found"))))
        << rec.constData();
    EXPECT_TRUE(rec.endsWith("\r\n\r\n"));
    // The box goes to standard error, without the time line.
    EXPECT_TRUE(r.err.contains("fmQDXPrinteSlip_PrintByESC")) << r.err.constData();
    EXPECT_FALSE(r.err.contains(QStringLiteral("記錄時間").toUtf8()));
}

// /dev/full opens but fails every write with ENOSPC, so the run gets past opening and fails while
// writing: exit 3, and no BAK copy.
TEST(SerialSlip, WriteFailureKeepsTheSlip) {
    TestHome home;
    home.mapPort(QStringLiteral("COM2"), QStringLiteral("/dev/full"));
    const QString path = home.write(QStringLiteral("in/slip.txt"), "A\r\n");
    const RunResult r = runProgram(QStringLiteral("qdxprintslip"), {path, QStringLiteral("COM2")}, fixedClock(home));
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_FALSE(QFile::exists(home.prog() + QStringLiteral("/BAK/slip.txt")));
    EXPECT_TRUE(readAll(home.prog() + QStringLiteral("/QDXPrintSlip.Err")).contains("Disk full"));
}

// A plain file named BAK stops the folder from being made. The slip is still printed in full, yet
// the run ends 4 and the slip stays in in/.
TEST(SerialSlip, BakThatCannotBeMadeLeavesTheSlipAndSaysSo) {
    TestHome home;
    home.write(QStringLiteral("prog/BAK"), "a file where the folder should be");
    const SlipRun run = printSlip(home, "A\r\n");
    EXPECT_EQ(run.r.exitCode, 4);
    EXPECT_EQ(run.port, kInit + "A\r\n" + kTail);
    EXPECT_TRUE(QFile::exists(home.path(QStringLiteral("in/slip.txt"))));
}

// A socket URI mapped directly as a port sends the same bytes a file would get, as one job on the
// capture printer.
TEST(SerialSlip, NetworkPrinterMappedAsSocket) {
    TestHome home;
    CapturePrinter printer;
    home.mapPort(QStringLiteral("COM7"), printer.uri());
    const QString path = home.write(QStringLiteral("in/slip.txt"), "<CENTER>\r\nHi\r\n");
    const RunResult r = runProgram(QStringLiteral("qdxprintslip"), {path, QStringLiteral("COM7")}, fixedClock(home));
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    ASSERT_TRUE(printer.waitForJobs(1));
    EXPECT_EQ(printer.jobs().at(0), kInit + QByteArray("\x1B\x61\x01", 3) + "Hi\r\n" + kTail);
}

// A port that ports.ini maps to a CUPS queue takes the slip as one raw job
// on that queue, named after the port, holding exactly what a file standing
// in for the port gets; the exit codes are those of any port.
TEST(SerialSlip, PortMappedToACupsQueuePrintsOneRawJob) {
    // The reference bytes come from printing the same slip to a file in a separate home; each
    // queue row must match them exactly.
    CapturePrinter printer;
    CupsQueue queue(QStringLiteral("qdx-com5-"), printer.uri());
    ASSERT_TRUE(queue.ok());
    const QByteArray slip = "<CENTER>\r\n<X2>\r\n" + big5(QStringLiteral("點單號 K0001")) + "\r\n<RESET>\r\n" + QByteArray(34, '-') + "\r\nA\r\n";
    QByteArray onAFile;
    {
        TestHome home;
        const SlipRun run = printSlip(home, slip);
        ASSERT_EQ(run.r.exitCode, 0) << run.r.err.constData();
        onAFile = run.port;
    }
    // Exit codes follow the port rules: 2 when the queue refuses or is missing, 4 when only the
    // BAK step fails after printing.
    enum class Set { Nothing, Refusing, NoQueue, BakIsAFile };
    const struct {
        const char* name;
        Set set;
        int exit;
        bool printed;
    } rows[] = {
        {"a queue taking jobs", Set::Nothing, 0, true},
        {"a queue refusing jobs", Set::Refusing, 2, false},
        {"no queue of that name", Set::NoQueue, 2, false},
        {"BAK that cannot be made", Set::BakIsAFile, 4, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TestHome home;
        home.mapPort(QStringLiteral("COM5"), QStringLiteral("cups:") + (row.set == Set::NoQueue ? QStringLiteral("qdx-no-such-queue") : queue.name()));
        if (row.set == Set::BakIsAFile) home.write(QStringLiteral("prog/BAK"), "a file where the folder should be");
        // The queue is shared by all rows, so it is set to refuse only for this row.
        if (row.set == Set::Refusing) queue.reject();
        const QString path = home.write(QStringLiteral("in/slip.txt"), slip);
        const int jobsBefore = printer.jobs().size();
        const RunResult r = runProgram(QStringLiteral("qdxprintslip"), {path, QStringLiteral("COM5")}, fixedClock(home));
        // Accepting again before any EXPECT means a failing row cannot leave the queue refusing
        // jobs for later rows.
        queue.accept();
        EXPECT_EQ(r.exitCode, row.exit) << r.err.constData();
        // The slip stays in in/ exactly when the run failed; row 4 shows that this holds even
        // after a full print.
        EXPECT_EQ(QFile::exists(path), row.exit != 0) << "a slip that failed stays";
        EXPECT_EQ(readAll(home.prog() + QStringLiteral("/QDXPrintSlip.Err")).isEmpty(), row.exit == 0);
        // Waiting for the queue to go idle before counting jobs keeps a job still in flight from
        // being missed or counted late.
        ASSERT_TRUE(queue.waitIdle());
        if (row.printed) {
            ASSERT_TRUE(printer.waitForJobs(jobsBefore + 1));
            EXPECT_EQ(printer.jobs().at(jobsBefore).toHex(' '), onAFile.toHex(' '));
            // The job is named after the port word, not after the slip.
            EXPECT_EQ(newestJobTitle(queue.name()), QStringLiteral("COM5"));
        }
        // For rows that did not print, no job reached the printer at all.
        EXPECT_EQ(printer.jobs().size(), jobsBefore + (row.printed ? 1 : 0));
    }
}

// A number out of range, a word that is not a number, and a missing number are all refused the
// same way: exit 2, an error record, and the slip kept.
TEST(SerialSlip, RefusedPortWordsAndClosedPeer) {
    struct Row { const char* word; int exit; } rows[] = {
        {"COM0", 2}, {"COM1000", 2}, {"COMX", 2}, {"COM", 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.word);
        TestHome home;
        const QString path = home.write(QStringLiteral("in/slip.txt"), "A\r\n");
        const RunResult r = runProgram(QStringLiteral("qdxprintslip"), {path, QString::fromLatin1(row.word)}, fixedClock(home));
        EXPECT_EQ(r.exitCode, row.exit);
        EXPECT_TRUE(QFile::exists(path));
        EXPECT_TRUE(readAll(home.prog() + QStringLiteral("/QDXPrintSlip.Err")).contains("(fmQDXPrinteSlip_PrintByESC)"));
    }
    // Nobody listening on the mapped socket: the printer is not available.
    TestHome home;
    quint16 deadPort;
    { CapturePrinter gone; deadPort = gone.port(); }
    home.mapPort(QStringLiteral("COM9"), QStringLiteral("socket://127.0.0.1:%1").arg(deadPort));
    const QString path = home.write(QStringLiteral("in/slip.txt"), "A\r\n");
    const RunResult r = runProgram(QStringLiteral("qdxprintslip"), {path, QStringLiteral("COM9")}, fixedClock(home));
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(QFile::exists(path));
}

// Each `%1` is replaced by the slip path. Any pair of words that is not an exact COMn port takes
// the printer-name road, logs "PrintOrder:", and ends 2 when that printer is not installed.
TEST(CommandLine, WordsDecideTheRoad) {
    struct Row {
        const char* name;
        QStringList args;   // %1 is the slip path
        const char* logTail;
        int exit;
    } rows[] = {
        {"small-letter com is a printer name", {"%1", "com2"}, "PrintOrder:%1\r\n", 2},
        {"two blanks leave the printer empty", {"%1 ", "COM1"}, "PrintOrder:%1\r\n", 2},
        {"no words", {}, "PrintOrder:\r\n", 1},
        {"one word", {"%1"}, "PrintOrder:\r\n", 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TestHome home;
        home.mapPort(QStringLiteral("COM1"), home.path(QStringLiteral("port.bin")));
        const QString path = home.write(QStringLiteral("in/slip.txt"), "A\r\n");
        QStringList args;
        // Replacing inside a copy keeps the row's own list unchanged.
        for (const QString& a : row.args) args.append(QString(a).replace(QStringLiteral("%1"), path));
        const RunResult r = runProgram(QStringLiteral("qdxprintslip"), args, fixedClock(home));
        EXPECT_EQ(r.exitCode, row.exit) << r.err.constData();
        const QByteArray log = readAll(home.prog() + QStringLiteral("/QDXPrintSlip.log"));
        EXPECT_TRUE(log.startsWith("2026-03-04 05:06:07 => " + QString::fromLatin1(row.logTail).replace(QStringLiteral("%1"), path).toUtf8()))
            << log.constData();
        // On neither road is the COM1 file touched, even in the row whose second word is COM1.
        EXPECT_FALSE(QFile::exists(home.path(QStringLiteral("port.bin"))));
        EXPECT_TRUE(QFile::exists(path));
        // With fewer than two words there is no slip path, so the run ends 1 with File Not Found
        // instead of looking for a printer.
        if (row.exit == 1) {
            EXPECT_TRUE(r.err.contains("File Not Found:")) << r.err.constData();
        } else {
            EXPECT_TRUE(log.contains(big5(QStringLiteral("單據印表機:"))));
            EXPECT_TRUE(log.contains(big5(QStringLiteral("沒有安裝印表機:"))));
        }
    }
}

// The rows cover every program and both roads. Exit 3 and the exact message on standard error must
// be the same in each case.
TEST(CommandLine, ProgramFolderThatCannotBeEnteredEndsTheRun) {
    // QDX_HOME names a folder that is missing, or a file. No log or error
    // file can be written without it: standard error says why, in the same
    // words whichever program and road took the run.
    struct Road { const char* program; const char* word; } roads[] = {
        {"qdxprintslip", "COM99"}, {"qdxprintslip", "PK"}, {"qdxprintslip-drawn", "PK"},
        {"qdxprintslip-qt", "COM99"}, {"qdxprintslip-qt", "PK"},
    };
    // "missing" is never created; "afile" is written below, so QDX_HOME names a plain file.
    for (const char* home_ : {"missing", "afile"}) {
        for (const Road& road : roads) {
            SCOPED_TRACE(std::string(home_) + " " + road.program + " " + road.word);
            TestHome home;
            home.write(QStringLiteral("afile"), "x");
            const QString path = home.write(QStringLiteral("in/slip.txt"), "A\r\n");
            QProcessEnvironment env = fixedClock(home);
            const QString folder = home.path(QString::fromLatin1(home_));
            env.insert(QStringLiteral("QDX_HOME"), folder);
            const RunResult r = runProgram(QString::fromLatin1(road.program), {path, QString::fromLatin1(road.word)}, env);
            EXPECT_EQ(r.exitCode, 3) << r.err.constData();
            EXPECT_EQ(QString::fromUtf8(r.err), QStringLiteral("QDXPrintSlip: Path not found (program folder ") + folder + QStringLiteral(")\n"));
            EXPECT_TRUE(QFile::exists(path));
            // The run must not create the missing program folder.
            EXPECT_FALSE(QFile::exists(home.path(QStringLiteral("missing"))));
            // Nor may it write into the file it was given as a folder.
            EXPECT_EQ(readAll(home.path(QStringLiteral("afile"))), QByteArray("x"));
        }
    }
}

// A raw pseudo-terminal is set up here by hand, so the test can time when each byte arrives on the
// master side.
TEST(SerialSlip, HalfSecondWaitAfterInitialiseOnATerminal) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const QString slave = QString::fromLatin1(::ptsname(master));
    // Keep the slave open here too so the terminal survives the program's close.
    const int keep = ::open(slave.toLatin1().constData(), O_RDWR | O_NOCTTY);
    termios tio{};
    ::tcgetattr(keep, &tio);
    ::cfmakeraw(&tio);
    tio.c_oflag |= OPOST | ONLCR;   // the program must switch output processing off itself
    ::tcsetattr(keep, TCSANOW, &tio);

    TestHome home;
    home.mapPort(QStringLiteral("COM4"), slave);
    const QString path = home.write(QStringLiteral("in/slip.txt"), "A\nB\r\n");
    QProcess p;
    p.setProcessEnvironment(home.env());
    // Timed from before the start: the body can only come after the wait,
    // however late this side gets to read (the machine may be loaded).
    QElapsedTimer clock;
    clock.start();
    // The clock starts before the process, so bodyAt can only grow when this side is slow to read
    // and never hides a missing wait.
    p.start(QStringLiteral(QDX_BIN_DIR "/qdxprintslip"), {path, QStringLiteral("COM4")});
    ASSERT_TRUE(p.waitForStarted());

    QByteArray got;
    qint64 bodyAt = -1;
    // The loop stops after 10 s, or once 16 bytes have arrived: 2 of kInit, 6 of body ("A\nB\r\n"
    // sent as "A\r\nB\r\n") and 8 of kTail.
    while (clock.elapsed() < 10000 && got.size() < 2 + 6 + 8) {
        pollfd pfd{master, POLLIN, 0};
        // A 100 ms poll lets the time-out be checked even when nothing arrives.
        if (::poll(&pfd, 1, 100) <= 0) continue;
        char buf[256];
        const ssize_t n = ::read(master, buf, sizeof buf);
        // A read of zero or an error means the terminal is gone, so the loop stops with whatever
        // it has.
        if (n <= 0) break;
        got.append(buf, n);
        // This is the first moment more than the two initialise bytes have arrived, which is when
        // the body starts.
        if (bodyAt < 0 && got.size() > 2) bodyAt = clock.elapsed();
    }
    p.waitForFinished();
    ::close(keep);
    ::close(master);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
    // An exact match also shows that output processing was off: with ONLCR still on, each CR LF
    // would arrive as CR CR LF.
    EXPECT_EQ(got.toHex(' '), (kInit + "A\r\nB\r\n" + kTail).toHex(' '));
    ASSERT_GE(bodyAt, 0);
    // The body must come at least 500 ms after the start.
    EXPECT_GE(bodyAt, 500);
}
