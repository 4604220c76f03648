// A run stopped by a signal while its CUPS job is open, on real queues: the
// slip printer drawing a long slip on a receipt printer (its job is open
// while the slip is drawn), the plain drawn program sending its PDF, and a
// library raw job opened through qdxcall, and a serial slip on a port
// mapped to a CUPS queue. SIGQUIT is taken as SIGTERM is; each child starts
// with SIGINT and SIGQUIT at their default action, as a till starts it. The job must end cancelled, not held and
// incoming, the slip stay where it was, the log say why, and the process
// end by the signal; once the job is complete, the slip is moved first. A job left arriving by SIGKILL (which no program can catch) must
// not read as paused.
#include "core/cp950.h"
#include "platform/printer_status.h"
#include "support/capture_printer.h"
#include "support/cups_jobs.h"
#include "support/cups_relay.h"
#include "support/test_home.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <csignal>
#include <optional>

using namespace qdxtest;

namespace {

// `count` order lines of a slip.
QByteArray orderLines(int count) {
    QByteArray lines;
    for (int n = 0; n < count; ++n) lines += big5(QStringLiteral("%1 牛肉麵 大碗 x1 %2\r\n").arg(n, 6, 10, QLatin1Char('0')).arg(n % 900 + 80));
    return lines;
}

// Long enough that the job is open for seconds while the rest is drawn:
// it opens with the first page (about 2,100 lines).
QByteArray longSlip() { return big5(QStringLiteral("<CENTER>\r\n點單號 - 0007\r\n<RESET>\r\n")) + orderLines(40000); }

// A raw queue set to take PDF, and a home whose face cache holds every
// character of orderLines (the Qt program printed them first), so that the
// plain program prints those slips itself.
struct WarmPdfQueue {
    CapturePrinter printer{false};
    CupsQueue queue;
    TestHome home;
    bool ready = false;

    explicit WarmPdfQueue(const QString& prefix) : queue(prefix, printer.uri()) {
        queue.drawnAsPdf();
        ready = queue.ok() && learnSlipFaces(home.write(QStringLiteral("spool/W.txt"), big5(QStringLiteral("0123456789 牛肉麵 大碗 x1\r\n"))),
                                             queue, printer, home.env(), 1);
    }

    // Starts `program` on the slip, talking to CUPS through `relay`, and
    // waits until the relay holds it up.
    bool startHeldUp(QProcess& p, const char* program, const QString& slip, CupsRelay& relay) const {
        QProcessEnvironment env = home.env();
        env.insert(QStringLiteral("CUPS_SERVER"), relay.server());
        giveStopSignalsTheirDefault(p);
        p.setProcessEnvironment(env);
        p.setStandardErrorFile(home.path(QStringLiteral("err.txt")));
        p.start(QStringLiteral(QDX_BIN_DIR "/") + QLatin1String(program), {slip, queue.name()});
        return relay.ok() && p.waitForStarted(10000) && relay.waitStalled();
    }
};

const char* nameOf(int sig) {
    switch (sig) {
    case SIGTERM: return "SIGTERM";
    case SIGINT: return "SIGINT";
    case SIGHUP: return "SIGHUP";
    case SIGQUIT: return "SIGQUIT";
    default: return "another signal";
    }
}

QString logOf(const TestHome& home) { return qdx::fromCp950(readAll(home.prog() + QStringLiteral("/QDXPrintSlip.log"))); }

// Starts the slip printer on `queue` and waits until its job is open; the
// job's id, or 0 when none opened in time.
int startSlipJob(QProcess& p, const TestHome& home, const QString& slip, const QString& queue) {
    giveStopSignalsTheirDefault(p);
    p.setProcessEnvironment(home.env());
    p.setStandardErrorFile(home.path(QStringLiteral("err.txt")));
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(QStringLiteral(QDX_BIN_DIR "/qdxprintslip"), {slip, queue});
    if (!p.waitForStarted(10000)) return 0;
    return waitForArrivingJob(queue);
}

// Waits until the job is no longer held (CUPS has handled the cancel).
qdxtest::QueueJob settledJob(const QString& queue, int id) {
    QueueJob job;
    waitUntil([&] { return (job = queueJob(queue, id)).state != IPP_JSTATE_HELD; }, 10000);
    return job;
}

} // namespace

TEST(SignalDuringJob, TheSlipRoadCancelsItsJobKeepsTheSlipAndLogsIt) {
    CapturePrinter printer(false);
    CupsQueue queue(QStringLiteral("qdx-sigslip-"), printer.uri());
    ASSERT_TRUE(queue.ok());
    const QByteArray slip = longSlip();
    for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
        SCOPED_TRACE(nameOf(sig));
        TestHome home;
        const QString path = home.write(QStringLiteral("spool/S0007.txt"), slip);
        QProcess p;
        const int job = startSlipJob(p, home, path, queue.name());
        ASSERT_GT(job, 0) << "the job never opened: " << readAll(home.path(QStringLiteral("err.txt"))).toStdString();
        ASSERT_EQ(::kill(static_cast<pid_t>(p.processId()), sig), 0);
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitStatus(), QProcess::CrashExit) << "ends by the signal, exit " << p.exitCode();
        EXPECT_EQ(p.exitCode(), sig);

        const QueueJob after = settledJob(queue.name(), job);
        EXPECT_EQ(after.state, IPP_JSTATE_CANCELED) << after.reasons.join(u',').toStdString();
        EXPECT_EQ(readAll(path), slip) << "the slip stays where it was";
        EXPECT_FALSE(QFile::exists(home.prog() + QStringLiteral("/BAK/S0007.txt")));
        const QString log = logOf(home);
        EXPECT_TRUE(log.contains(QStringLiteral(" => PrintOrder 中斷:S0007.txt (%1)\r\n").arg(QLatin1String(nameOf(sig)))))
            << log.toStdString();
        EXPECT_FALSE(log.contains(QStringLiteral("PrintOrder OK")));
    }
    ASSERT_TRUE(queue.waitIdle());
    EXPECT_TRUE(printer.jobSizes().isEmpty()) << "no part of a cut slip reached the printer";
}

// The plain drawn program sends a PDF whole, so its job is open only while
// the document goes to CUPS: held up on its way (a relay between the
// program and CUPS stops reading it), the job stays open for the signal.
TEST(SignalDuringJob, ThePlainDrawnProgramCancelsItsJobToo) {
    WarmPdfQueue pdf(QStringLiteral("qdx-sigpdf-"));
    ASSERT_TRUE(pdf.ready);
    const QByteArray slip = orderLines(20000);
    int printed = 1;
    for (int sig : {SIGTERM, SIGQUIT}) {
        SCOPED_TRACE(nameOf(sig));
        const QString name = QStringLiteral("S%1.txt").arg(sig);
        const QString path = pdf.home.write(QStringLiteral("spool/") + name, slip);
        CupsRelay relay(64 * 1024);
        QProcess p;
        ASSERT_TRUE(pdf.startHeldUp(p, "qdxprintslip", path, relay)) << readAll(pdf.home.path(QStringLiteral("err.txt"))).toStdString();
        const int job = waitForArrivingJob(pdf.queue.name());
        ASSERT_GT(job, 0);
        EXPECT_TRUE(QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(p.processId())).endsWith(QLatin1String("/qdxprintslip-drawn")))
            << "the plain program prints it";

        ASSERT_EQ(::kill(static_cast<pid_t>(p.processId()), sig), 0);
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitStatus(), QProcess::CrashExit);
        EXPECT_EQ(p.exitCode(), sig);
        EXPECT_EQ(settledJob(pdf.queue.name(), job).state, IPP_JSTATE_CANCELED);
        EXPECT_EQ(readAll(path), slip);
        EXPECT_FALSE(QFile::exists(pdf.home.prog() + QStringLiteral("/BAK/") + name));
        const QString log = logOf(pdf.home);
        EXPECT_TRUE(log.contains(QStringLiteral(" => PrintOrder 中斷:%1 (%2)\r\n").arg(name, QLatin1String(nameOf(sig))))) << log.toStdString();
        ASSERT_TRUE(pdf.queue.waitIdle());
        EXPECT_EQ(pdf.printer.jobSizes().size(), printed) << "only the first slip printed";
    }
}

// A signal that comes once the job is complete (the slip prints) while the
// program still waits to hear so, lets the run move the slip into BAK
// before it ends the program: left where it was, the slip would print again.
TEST(SignalDuringJob, ASignalOnceTheJobIsCompleteWaitsForTheSlipsMove) {
    WarmPdfQueue pdf(QStringLiteral("qdx-sigdone-"));
    ASSERT_TRUE(pdf.ready);
    const QByteArray slip = orderLines(3000);
    int printed = 1;
    const struct {
        const char* program;
        int sig;
    } rows[] = {{"qdxprintslip", SIGTERM}, {"qdxprintslip-qt", SIGTERM}, {"qdxprintslip", SIGQUIT}, {"qdxprintslip-qt", SIGQUIT}};
    for (const auto& [program, sig] : rows) {
        SCOPED_TRACE(std::string(program) + ", " + nameOf(sig));
        const QString name = QStringLiteral("S%1.txt").arg(printed);
        const QString path = pdf.home.write(QStringLiteral("spool/") + name, slip);
        CupsRelay relay(32 * 1024, CupsRelay::Hold::Answers);
        QProcess p;
        ASSERT_TRUE(pdf.startHeldUp(p, program, path, relay)) << readAll(pdf.home.path(QStringLiteral("err.txt"))).toStdString();
        ASSERT_TRUE(pdf.printer.waitForJobs(++printed)) << "the job completed and printed";

        ASSERT_EQ(::kill(static_cast<pid_t>(p.processId()), sig), 0);
        relay.release();
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitStatus(), QProcess::CrashExit);
        EXPECT_EQ(p.exitCode(), sig);
        EXPECT_FALSE(QFile::exists(path)) << "the printed slip is not left to print again";
        EXPECT_EQ(readAll(pdf.home.prog() + QStringLiteral("/BAK/") + name), slip);
        const QString log = logOf(pdf.home);
        EXPECT_TRUE(log.endsWith(QStringLiteral(" => PrintOrder OK") + name + QStringLiteral("\r\n"))) << log.toStdString();
    }
    ASSERT_TRUE(pdf.queue.waitIdle());
    EXPECT_EQ(pdf.printer.jobSizes().size(), printed);
}

// A slip on a COM port mapped to a CUPS queue goes out as one raw job, on
// the Qt program's serial road (the plain program hands such a port to it).
// A signal while the job is open (its document held up on the way) cancels
// it: nothing prints, the slip stays. One that comes once the job is
// complete (it printed) lets the run move the slip into BAK first, so the
// next run finds nothing to print: whether it comes while the program still
// waits to hear that the job is complete (CUPS's answer held up), or while
// the slip is on its way into BAK (strace holds the move for 3 seconds).
TEST(SignalDuringJob, ASlipOnAPortMappedToAQueueIsCancelledOrMovedFirst) {
    CapturePrinter printer(false);
    CupsQueue queue(QStringLiteral("qdx-sigcom-"), printer.uri());
    ASSERT_TRUE(queue.ok());
    // Larger than what the sockets between the program and CUPS hold, so a
    // document held up on its way keeps the program writing, its job open.
    const QByteArray slip = orderLines(20000);
    const qint64 jobSize = 2 + slip.size() + 8;   // ESC @, the lines, the feed, cut and ESC @
    enum class Held { Document, Answer, Move };
    const struct {
        const char* program;
        int sig;
        Held held;
    } rows[] = {
        {"qdxprintslip", SIGTERM, Held::Answer}, {"qdxprintslip-qt", SIGHUP, Held::Answer},
        {"qdxprintslip", SIGHUP, Held::Move},    {"qdxprintslip-qt", SIGTERM, Held::Move},
        {"qdxprintslip", SIGTERM, Held::Document}, {"qdxprintslip-qt", SIGHUP, Held::Document},
        {"qdxprintslip", SIGQUIT, Held::Document}, {"qdxprintslip-qt", SIGQUIT, Held::Answer},
    };
    const char* heldNames[] = {"document held", "answer held", "move held"};
    const QString moves = QStringLiteral("rename,renameat,renameat2,link,linkat");
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.program) + ", " + nameOf(row.sig) + ", " + heldNames[static_cast<int>(row.held)]);
        const bool complete = row.held != Held::Document;
        TestHome home;
        home.mapPort(QStringLiteral("COM5"), QStringLiteral("cups:") + queue.name());
        const QString path = home.write(QStringLiteral("spool/S0011.txt"), slip);
        const QString bak = home.prog() + QStringLiteral("/BAK/S0011.txt");
        const int printedBefore = printer.jobSizes().size();

        QProcessEnvironment env = home.env();
        QString program = QStringLiteral(QDX_BIN_DIR "/") + QLatin1String(row.program);
        QStringList args{path, QStringLiteral("COM5")};
        std::optional<CupsRelay> relay;
        if (row.held == Held::Move) {
            args = QStringList{QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                               QStringLiteral("-e"), QStringLiteral("trace=") + moves,
                               QStringLiteral("-e"), QStringLiteral("inject=") + moves + QStringLiteral(":delay_enter=3000000"), program} +
                   args;
            program = QStringLiteral("strace");
        } else {
            relay.emplace(64 * 1024, row.held == Held::Answer ? CupsRelay::Hold::Answers : CupsRelay::Hold::Requests);
            ASSERT_TRUE(relay->ok());
            env.insert(QStringLiteral("CUPS_SERVER"), relay->server());
        }
        QProcess p;
        giveStopSignalsTheirDefault(p);
        p.setProcessEnvironment(env);
        p.setStandardErrorFile(home.path(QStringLiteral("err.txt")));
        p.setStandardOutputFile(QProcess::nullDevice());
        p.start(program, args);
        ASSERT_TRUE(p.waitForStarted(10000)) << program.toStdString() << " did not start";
        if (relay) ASSERT_TRUE(relay->waitStalled()) << readAll(home.path(QStringLiteral("err.txt"))).toStdString();
        // Under strace the slip printer is strace's child, once it runs the
        // program (strace starts a short-lived helper first).
        QString slipProcess = QString::number(p.processId());
        if (row.held == Held::Move) {
            const QString children = QStringLiteral("/proc/%1/task/%1/children").arg(p.processId());
            const bool found = waitUntil([&] {
                slipProcess = QString::fromLatin1(readAll(children).trimmed());
                return !slipProcess.isEmpty() && !slipProcess.contains(u' ') &&
                       QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(slipProcess)).contains(QLatin1String("/qdxprintslip"));
            }, 10000);
            ASSERT_TRUE(found) << "strace did not start the program: " << readAll(home.path(QStringLiteral("err.txt"))).toStdString();
        }
        int job = 0;
        if (complete) ASSERT_TRUE(printer.waitForJobs(printedBefore + 1)) << "the job completed and printed";
        else ASSERT_GT(job = waitForArrivingJob(queue.name()), 0);

        ASSERT_EQ(::kill(static_cast<pid_t>(slipProcess.toLongLong()), row.sig), 0);
        if (relay) relay->release();
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitStatus(), QProcess::CrashExit) << "ends by the signal, exit " << p.exitCode();
        EXPECT_EQ(p.exitCode(), row.sig);
        const QString log = logOf(home);
        EXPECT_TRUE(log.contains(QStringLiteral(" => PrintByESC:") + path + QStringLiteral("\r\n"))) << log.toStdString();
        if (complete) {
            EXPECT_FALSE(QFile::exists(path)) << "the printed slip is not left to print again";
            EXPECT_EQ(readAll(bak), slip);
            EXPECT_FALSE(log.contains(QStringLiteral("中斷"))) << log.toStdString();
            const RunResult again = runProgram(QStringLiteral("qdxprintslip"), {path, QStringLiteral("COM5")}, home.env());
            EXPECT_EQ(again.exitCode, 1) << "nothing left to print: " << again.err.constData();
        } else {
            EXPECT_EQ(settledJob(queue.name(), job).state, IPP_JSTATE_CANCELED);
            EXPECT_EQ(readAll(path), slip) << "the slip stays where it was";
            EXPECT_FALSE(QFile::exists(bak));
            EXPECT_TRUE(log.contains(QStringLiteral(" => 列印工作中斷:%1 (%2)\r\n").arg(queue.name(), QLatin1String(nameOf(row.sig)))))
                << log.toStdString();
        }
        ASSERT_TRUE(queue.waitIdle());
        const QList<qint64> sizes = printer.jobSizes();
        ASSERT_EQ(sizes.size(), printedBefore + (complete ? 1 : 0)) << "the slip printed once, or not at all";
        if (complete) EXPECT_EQ(sizes.last(), jobSize) << "the whole slip";
    }
}

// A library procedure's raw job holds its job open between calls; a
// session ended by a signal while it waits for its next line cancels it.
TEST(SignalDuringJob, ALibraryRawJobOpenThroughQdxcallIsCancelled) {
    CapturePrinter printer(false);
    CupsQueue queue(QStringLiteral("qdx-sigraw-"), printer.uri());
    ASSERT_TRUE(queue.ok());
    TestHome home;
    QProcess p;
    p.setProcessEnvironment(home.env());
    p.start(QStringLiteral(QDX_BIN_DIR "/qdxcall"), {QStringLiteral("-")});
    ASSERT_TRUE(p.waitForStarted(10000));
    p.write(QStringLiteral("EscP_Open\t%1\nEscP_Text\t1\t牛肉麵\n").arg(queue.name()).toUtf8());
    QByteArray out;
    QElapsedTimer t;
    t.start();
    while (out.count('\n') < 3 && t.elapsed() < 20000 && p.waitForReadyRead(1000)) out += p.readAllStandardOutput();
    ASSERT_EQ(out, "True\nhandle=1\nTrue\n");
    const int job = waitForArrivingJob(queue.name());
    ASSERT_GT(job, 0);

    ASSERT_EQ(::kill(static_cast<pid_t>(p.processId()), SIGTERM), 0);
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(p.exitCode(), SIGTERM);
    EXPECT_EQ(settledJob(queue.name(), job).state, IPP_JSTATE_CANCELED);
    const QString log = logOf(home);
    EXPECT_TRUE(log.contains(QStringLiteral(" => 列印工作中斷:%1 (SIGTERM)\r\n").arg(queue.name()))) << log.toStdString();
    ASSERT_TRUE(queue.waitIdle());
    EXPECT_TRUE(printer.jobSizes().isEmpty());
}

// SIGKILL leaves the job held while its data "still arrives": the printer
// is healthy, so the status calls must not answer "Paused".
TEST(SignalDuringJob, AJobLeftArrivingBySigkillIsNotPaused) {
    CapturePrinter printer(false);
    CupsQueue queue(QStringLiteral("qdx-sigkill-"), printer.uri());
    ASSERT_TRUE(queue.ok());
    TestHome home;
    const QString path = home.write(QStringLiteral("spool/S0008.txt"), longSlip());
    QProcess p;
    const int job = startSlipJob(p, home, path, queue.name());
    ASSERT_GT(job, 0);
    p.kill();
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_EQ(queueJob(queue.name(), job).state, IPP_JSTATE_HELD) << "left arriving";

    QString status = QStringLiteral("old"), report, jobs;
    EXPECT_EQ(qdx::GetPrinterStatus(queue.name(), status), QString());
    EXPECT_EQ(status, QString());
    EXPECT_EQ(qdx::PrinterReport(queue.name(), report, jobs), QString());
    EXPECT_EQ(jobs, QStringLiteral("Job ID = %1\r\nTotal Pages = 0\r\nSpooling  \r\n").arg(job));

    const RunResult asked = runProgram(QStringLiteral("qdxcall"), {QStringLiteral("GetPrinterStatus"), queue.name()}, home.env());
    EXPECT_EQ(asked.out, "\nstatus=\n");
    const RunResult reported = runProgram(QStringLiteral("qdxcall"), {QStringLiteral("PrinterReport"), queue.name()}, home.env());
    EXPECT_TRUE(reported.out.contains("\r\nSpooling  \r\n")) << reported.out.toStdString();
    EXPECT_FALSE(reported.out.contains("Paused")) << reported.out.toStdString();
}
