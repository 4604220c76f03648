#include "support/capture_printer.h"

#include "platform/settings_store.h"
#include "support/test_home.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryFile>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace qdxtest {

CapturePrinter::CapturePrinter(bool keepBytes) : keepBytes_(keepBytes) {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port, and getsockname below reads back the one chosen.
    // Each printer therefore gets its own port.
    addr.sin_port = 0;
    ::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(listenFd_, 8);
    socklen_t len = sizeof addr;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // The thread starts last, once listenFd_ and port_ are set, because run() polls listenFd_ from
    // its first pass.
    thread_ = std::thread([this] { run(); });
}

CapturePrinter::~CapturePrinter() {
    // stop() only sets the flag and shuts the socket down. The join then waits for run() to see
    // the flag on its next poll tick, close the socket and return.
    stop();
    if (thread_.joinable()) thread_.join();
}

void CapturePrinter::stop() {
    stopping_ = true;
    if (listenFd_ >= 0) {
        ::shutdown(listenFd_, SHUT_RDWR);
    }
}

void CapturePrinter::run() {
    while (!stopping_) {
        pollfd pfd{listenFd_, POLLIN, 0};
        // The 100 ms timeout makes the loop recheck stopping_ about ten times a second, even when
        // no connection arrives.
        if (::poll(&pfd, 1, 100) <= 0) continue;
        if (stopping_) break;
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        QByteArray job;
        qint64 size = 0;
        char buf[65536];
        for (;;) {
            pollfd cp{fd, POLLIN, 0};
            // A job ends when the peer closes (read returns 0), when read fails, or after 30 s
            // without data.
            if (::poll(&cp, 1, 30000) <= 0) break;
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n <= 0) break;
            size += n;
            // With keepBytes_ false, job stays empty but is still appended below. As a result,
            // jobs().size() and waitForJobs count every job, and jobSizes() keeps the real length.
            if (keepBytes_) job.append(buf, n);
        }
        ::close(fd);
        // A status probe of the CUPS backend (connect and close) is no job.
        if (size == 0) continue;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            jobs_.append(job);
            sizes_.append(size);
        }
        arrived_.notify_all();
    }
    ::close(listenFd_);
    listenFd_ = -1;
}

bool CapturePrinter::waitForJobs(int count, int timeoutMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate is checked under the lock before any wait, so jobs stored earlier count at
    // once. For example, count 2 with two jobs already stored returns true immediately.
    return arrived_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return jobs_.size() >= count; });
}

QList<QByteArray> CapturePrinter::jobs() {
    std::lock_guard<std::mutex> lock(mutex_);
    return jobs_;
}

QList<qint64> CapturePrinter::jobSizes() {
    std::lock_guard<std::mutex> lock(mutex_);
    return sizes_;
}

int runCommand(const QString& program, const QStringList& args, QByteArray* out) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    // Gives -1 both when the program fails to start within 10 s and when it runs past 60 s.
    if (!p.waitForStarted(10000) || !p.waitForFinished(60000)) return -1;
    if (out) *out = p.readAll();
    // A crashed process also gives -1, so 0 means a normal exit with code 0.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

CupsQueue::CupsQueue(const QString& name, const QString& uri, const QString& model) : name_(name) {
    static int counter = 0;
    // For pid 4321, the first name "qdx-" becomes "qdx-4321-1" and the next becomes "qdx-4321-2".
    // Queues differ across processes and within one process.
    if (name_.endsWith(u'-')) name_ += QStringLiteral("%1-%2").arg(QCoreApplication::applicationPid()).arg(++counter);
    QByteArray out;
    ok_ = runCommand(QStringLiteral("lpadmin"), {QStringLiteral("-p"), name_, QStringLiteral("-E"), QStringLiteral("-v"), uri,
                                                 QStringLiteral("-m"), model}, &out) == 0;
    if (!ok_) qWarning("lpadmin failed: %s", out.constData());
}

void CupsQueue::drawnAsPdf() const {
    qdx::SaveSetting(QStringLiteral("QDX6"), QStringLiteral("PRINTERS"), name_, QStringLiteral("PDF"));
}

CupsQueue::~CupsQueue() {
    // Pending jobs are cancelled before the queue itself is deleted.
    runCommand(QStringLiteral("cancel"), {QStringLiteral("-a"), name_});
    runCommand(QStringLiteral("lpadmin"), {QStringLiteral("-x"), name_});
}

void CupsQueue::disable() { runCommand(QStringLiteral("cupsdisable"), {name_}); }
void CupsQueue::enable() { runCommand(QStringLiteral("cupsenable"), {name_}); }
void CupsQueue::reject() { runCommand(QStringLiteral("cupsreject"), {name_}); }
void CupsQueue::accept() { runCommand(QStringLiteral("cupsaccept"), {name_}); }

bool CupsQueue::waitIdle(int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        QByteArray out;
        runCommand(QStringLiteral("lpstat"), {QStringLiteral("-o"), name_}, &out);
        // lpstat -o lists one line per unfinished job, so output that is empty after trimming ends
        // the wait with true.
        if (out.trimmed().isEmpty()) return true;
        QThread::msleep(100);
    }
    return false;
}

QString pdfText(const QByteArray& pdf) {
    QTemporaryFile f;
    if (!f.open()) return {};
    // The flush is needed because pdftotext, a separate process, must see the whole file on disk.
    f.write(pdf);
    f.flush();
    QByteArray out;
    QProcess p;
    // The output name "-" makes pdftotext write the text to standard output, which is read below.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), f.fileName(), QStringLiteral("-")});
    if (!p.waitForFinished(30000)) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

bool learnSlipFaces(const QString& slip, const CupsQueue& queue, CapturePrinter& printer, const QProcessEnvironment& env,
                    int jobsAfter) {
    // The program must exit with code 0 before the printer is waited on. jobsAfter is a total, so
    // a test already holding two jobs passes 3.
    return runProgram(QStringLiteral("qdxprintslip-qt"), {slip, queue.name()}, env).exitCode == 0 && printer.waitForJobs(jobsAfter);
}

} // namespace qdxtest
