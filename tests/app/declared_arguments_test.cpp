// Every registered procedure reads as many arguments as it declares: qdxcall
// refuses a call with more than the declared number, so a declaration below
// what the code reads refuses valid calls (ADD_ORDERH with all 21 slots was
// refused when the limit came from its usage text), and one above it lets a
// split path through. Each procedure runs in a child of its own, with more
// arguments than it declares, in a sandbox: a program folder with the
// SQLite sample shop, its own home and settings folders, every COM and LPT
// port a file in the sandbox, and a print server that is not there.
#include "support/test_home.h"

#include "core/calls.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace qdxtest;

namespace {

struct Probe {
    bool finished = false;   // the child reported before it ended
    QString why;             // what happened instead
    qsizetype read = 0;      // arguments read: the highest index asked for + 1
    bool readAll = false;    // it asked how many there are
};

// Sets an environment variable for the children, and back afterwards.
class EnvFor {
public:
    EnvFor(const char* name, const QByteArray& value) : name_(name), old_(qgetenv(name)) { qputenv(name, value); }
    ~EnvFor() {
        if (old_.isNull()) qunsetenv(name_);
        else qputenv(name_, old_);
    }

private:
    const char* name_;
    QByteArray old_;
};

void writeAllTo(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += n;
    }
}

// What a child reports: the arguments its procedure read. Also sent at
// exit(), for a procedure that ends the program (InitGCNT without a
// connection does).
struct ChildReport {
    const qdx::CallArgs* args = nullptr;
    int fd = -1;
};
ChildReport& childReport() {
    static ChildReport r;
    return r;
}
void sendReport() {
    ChildReport& r = childReport();
    if (!r.args || r.fd < 0) return;
    writeAllTo(r.fd, QByteArray::number(r.args->argumentsRead()) + ' ' + (r.args->readAllArguments() ? '1' : '0'));
    ::close(r.fd);
    r.fd = -1;
}

// Runs `entry` with `given` empty arguments in a child of its own process
// group, started in `work`, its output in `outPath`; ended (with the whole
// group) when it has not reported within `timeoutMs`.
Probe probe(const qdx::CallEntry& entry, qsizetype given, const QString& work, const QString& outPath, int timeoutMs) {
    Probe p;
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        p.why = QStringLiteral("no pipe");
        return p;
    }
    const QByteArray workDir = QFile::encodeName(work);
    const QByteArray out = QFile::encodeName(outPath);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setpgid(0, 0);
        ::close(pipeFds[0]);
        const int in = ::open("/dev/null", O_RDONLY);
        const int log = ::open(out.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || log < 0 || ::chdir(workDir.constData()) != 0) ::_exit(120);
        ::dup2(in, 0);
        ::dup2(log, 1);
        ::dup2(log, 2);
        qdx::CallArgs args(QStringList(given, QString()));
        childReport() = ChildReport{&args, pipeFds[1]};
        std::atexit(sendReport);
        try {
            (void)entry.fn(args);
        } catch (...) {
            // A refusal still shows what was read before it.
        }
        sendReport();
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    if (pid < 0) {
        ::close(pipeFds[0]);
        p.why = QStringLiteral("no fork");
        return p;
    }
    QByteArray answer;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bool timedOut = false;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) {
            timedOut = true;
            break;
        }
        pollfd pf{pipeFds[0], POLLIN, 0};
        const int r = ::poll(&pf, 1, static_cast<int>(left));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) continue;
        char buf[64];
        const ssize_t n = ::read(pipeFds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;   // the child closed it: reported, or ended without
        answer.append(buf, n);
    }
    ::close(pipeFds[0]);
    // The child and whatever it started, by the group the child leads.
    if (timedOut) ::kill(-pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    ::kill(-pid, SIGKILL);
    if (timedOut) {
        p.why = QStringLiteral("no report within %1 ms").arg(timeoutMs);
        return p;
    }
    const QList<QByteArray> words = answer.split(' ');
    if (words.size() != 2) {
        p.why = WIFSIGNALED(status) ? QStringLiteral("ended by signal %1").arg(WTERMSIG(status))
                                    : QStringLiteral("ended with %1 before it reported").arg(WEXITSTATUS(status));
        return p;
    }
    p.finished = true;
    p.read = words.at(0).toLongLong();
    p.readAll = words.at(1) == "1";
    return p;
}

} // namespace

TEST(DeclaredArguments, EveryProcedureReadsAsManyAsItDeclares) {
    TestHome home;
    for (const char* sub : {"home", "data", "state", "runtime", "tmp", "trace", "work", "out", "ports"})
        QDir(home.root()).mkpath(QString::fromLatin1(sub));
    QFile::setPermissions(home.path(QStringLiteral("runtime")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Every port a file of the sandbox: nothing reaches a device.
    QByteArray ports = "[PORTS]\r\n";
    for (int n = 1; n <= 999; ++n) ports += "COM" + QByteArray::number(n) + '=' + QFile::encodeName(home.path(QStringLiteral("ports/COM%1").arg(n))) + "\r\n";
    for (int n = 1; n <= 9; ++n) ports += "LPT" + QByteArray::number(n) + '=' + QFile::encodeName(home.path(QStringLiteral("ports/LPT%1").arg(n))) + "\r\n";
    home.write(QStringLiteral("prog/ports.ini"), ports);

    const auto at = [&](const char* sub) { return QFile::encodeName(home.path(QString::fromLatin1(sub))); };
    const EnvFor env[] = {
        {"HOME", at("home")},
        {"XDG_DATA_HOME", at("data")},
        {"XDG_STATE_HOME", at("state")},
        {"XDG_RUNTIME_DIR", at("runtime")},
        {"TMPDIR", at("tmp")},
        {"QDX_TRACE_DIR", at("trace")},
        {"QDX_HEADLESS", "1"},
        {"QT_QPA_PLATFORM", "offscreen"},
        // A print server that is not there: no job reaches a real queue.
        {"CUPS_SERVER", at("no-cups.sock")},
    };

    // The sample shop, made by a program of its own so that this process
    // never holds the database the children open.
    QProcessEnvironment shopEnv = home.env();
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR", "TMPDIR", "CUPS_SERVER"})
        shopEnv.insert(QString::fromLatin1(name), QString::fromLocal8Bit(qgetenv(name)));
    const RunResult shop = runProgram(QStringLiteral("qdxcall"), {QStringLiteral("-")}, shopEnv, "InitSchema\nLoadSample\n");
    ASSERT_EQ(shop.exitCode, 0) << shop.err.constData();
    ASSERT_EQ(shop.out, QByteArray("True\nTrue\n")) << shop.err.constData();

    int measured = 0;
    QStringList wrong;
    for (const auto& [name, entry] : qdx::callRegistry()) {
        // A bare name is its form procedure again.
        if (!entry.bareOf.isEmpty()) continue;
        const qsizetype given = entry.most ? *entry.most + 2 : 5;
        const Probe p = probe(entry, given, home.path(QStringLiteral("work")), home.path(QStringLiteral("out/") + name), 30000);
        if (!p.finished) {
            wrong << name + QStringLiteral(": ") + p.why;
            continue;
        }
        ++measured;
        const QString declared = entry.most ? QString::number(*entry.most) : QStringLiteral("any number");
        const QString read = p.readAll ? QStringLiteral("any number") : QString::number(p.read);
        if (declared != read) wrong << name + QStringLiteral(": declares ") + declared + QStringLiteral(", reads ") + read;
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(QLatin1Char('\n')).toStdString();
    EXPECT_GT(measured, 0);
    std::printf("measured %d procedures\n", measured);
}
