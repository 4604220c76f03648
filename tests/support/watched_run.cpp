/*
 * Forks and execs a command with standard input from /dev/null, output and errors into files in a
 * temporary folder, an address-space limit unless built with the address sanitizer, and no core
 * file. The parent polls wait4 every 5 ms, sampling VmRSS from /proc to track peak memory, and
 * kills the child at the deadline or past the memory bound. It then records how the run ended and
 * reads both files back. describe() turns the result into one line for failure messages.
 */
#include "support/watched_run.h"

#include "support/test_home.h"

#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace qdxtest {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSpaceLimited = false;   // the sanitizer reserves terabytes of address space
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSpaceLimited = false;
#else
constexpr bool kAddressSpaceLimited = true;
#endif
#else
constexpr bool kAddressSpaceLimited = true;
#endif

// The resident memory of a running process in KB, 0 when it cannot be read.
long residentKb(pid_t pid) {
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

} // namespace

QByteArray WatchedRun::describe() const {
    // Checked in this order, so a run killed for time or memory is never also reported by its
    // signal or exit code.
    if (!started) return "not started";
    if (timedOut) return "killed at the time-out (it waited)";
    if (pastMemoryBound) return "killed past the memory bound (" + QByteArray::number(peakKb) + " KB)";
    if (signal) return "ended by signal " + QByteArray::number(signal) + " (" + QByteArray(strsignal(signal)) + ")";
    return "exit " + QByteArray::number(exitCode) + ", peak " + QByteArray::number(peakKb) + " KB";
}

WatchedRun runWatched(const QStringList& command, const QProcessEnvironment& env, int timeoutMs, long addressLimitMb,
                      long killPastKb) {
    WatchedRun run;
    QTemporaryDir outputs;
    const QByteArray outPath = QFile::encodeName(outputs.filePath(QStringLiteral("out")));
    const QByteArray errPath = QFile::encodeName(outputs.filePath(QStringLiteral("err")));
    // Everything the child needs is made before the fork.
    QList<QByteArray> words;
    for (const QString& w : command) words.append(QFile::encodeName(w));
    std::vector<char*> argv;
    for (QByteArray& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    QList<QByteArray> envWords;
    for (const QString& e : env.toStringList()) envWords.append(e.toUtf8());
    std::vector<char*> envp;
    for (QByteArray& e : envWords) envp.push_back(e.data());
    envp.push_back(nullptr);
    // dup2 in the child gives copies on 0, 1 and 2 that do not close on exec, while these
    // originals do.
    const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int out = ::open(outPath.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int err = ::open(errPath.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // Megabytes to bytes: the default 1024 gives 1073741824.
    const rlim_t addressLimit = static_cast<rlim_t>(addressLimitMb) * 1024 * 1024;

    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        if (kAddressSpaceLimited) {
            // Soft and hard limits alike, so the program cannot raise its own limit.
            const rlimit as{addressLimit, addressLimit};
            ::setrlimit(RLIMIT_AS, &as);
        }
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(in);
    ::close(out);
    ::close(err);
    // The parent closes its descriptors before checking, so a failed fork leaks none and reports
    // not started.
    if (pid < 0) return run;
    run.started = true;

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int status = 0;
    rusage usage{};
    for (;;) {
        const pid_t done = ::wait4(pid, &status, WNOHANG, &usage);
        if (done == pid) break;
        // A wait error other than an interrupt returns a started run with no exit code and no
        // output read.
        if (done < 0 && errno != EINTR) return run;
        const long rss = residentKb(pid);
        if (rss > run.peakKb) run.peakKb = rss;
        const bool late = std::chrono::steady_clock::now() > deadline;
        // The deadline takes precedence: a run both late and too large is reported as timed out.
        // After SIGKILL a blocking wait reaps the child.
        if (late || rss > killPastKb) {
            (late ? run.timedOut : run.pastMemoryBound) = true;
            ::kill(pid, SIGKILL);
            while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {}
            break;
        }
        // A poll, not a wait for a fixed time: the run ends the loop as soon
        // as it ends.
        ::usleep(5000);
    }
    // ru_maxrss catches peaks that fell between 5 ms samples.
    run.peakKb = std::max(run.peakKb, static_cast<long>(usage.ru_maxrss));
    if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status) && !run.timedOut && !run.pastMemoryBound) run.signal = WTERMSIG(status);
    run.out = readAll(QFile::decodeName(outPath));
    run.err = readAll(QFile::decodeName(errPath));
    return run;
}

} // namespace qdxtest
