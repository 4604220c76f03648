/*
 * Builds a throw-away program home (prog, DAT, config and cache folders in a temporary folder) and
 * points QDX_HOME, XDG_CONFIG_HOME and XDG_CACHE_HOME at it for the test process, restoring the
 * old values on destruction. env() hands the same paths, plus headless and offscreen settings, to
 * child programs. Free helpers start the built programs from QDX_BIN_DIR through QProcess or
 * posix_spawn, collect their exit code and output, mask and list folders for comparison, poll for
 * conditions and read /proc/locks.
 */
#include "support/test_home.h"

#include "core/cp950.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

namespace qdxtest {

// The old values are read before the constructor body overwrites them; an unset variable reads as
// a null array, which the destructor takes as a cue to unset rather than set.
TestHome::TestHome()
    : oldHome_(qgetenv("QDX_HOME")), oldConfig_(qgetenv("XDG_CONFIG_HOME")), oldCache_(qgetenv("XDG_CACHE_HOME")) {
    QDir(dir_.path()).mkpath(QStringLiteral("prog"));
    QDir(dir_.path()).mkpath(QStringLiteral("DAT"));
    QDir(dir_.path()).mkpath(QStringLiteral("config"));
    QDir(dir_.path()).mkpath(QStringLiteral("cache"));
    qputenv("QDX_HOME", prog().toUtf8());
    qputenv("XDG_CONFIG_HOME", config().toUtf8());
    qputenv("XDG_CACHE_HOME", cache().toUtf8());
}

TestHome::~TestHome() {
    if (oldHome_.isNull()) qunsetenv("QDX_HOME"); else qputenv("QDX_HOME", oldHome_);
    if (oldConfig_.isNull()) qunsetenv("XDG_CONFIG_HOME"); else qputenv("XDG_CONFIG_HOME", oldConfig_);
    if (oldCache_.isNull()) qunsetenv("XDG_CACHE_HOME"); else qputenv("XDG_CACHE_HOME", oldCache_);
}

QString TestHome::write(const QString& rel, const QByteArray& bytes) const {
    const QString p = path(rel);
    QDir().mkpath(QFileInfo(p).absolutePath());
    QFile f(p);
    // A file that cannot be opened is silently left unwritten; the path is still returned.
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
    return p;
}

void TestHome::mapPort(const QString& name, const QString& value) const {
    // Every call appends to ports_ and rewrites the whole file with CRLF line ends, so
    // mapPort("A","x") then mapPort("B","y") gives "[PORTS]\r\nA=x\r\nB=y\r\n"; a repeated name
    // gets a second line.
    auto& ports = const_cast<QStringList&>(ports_);
    ports.append(name + QLatin1Char('=') + value);
    write(QStringLiteral("prog/ports.ini"), ("[PORTS]\r\n" + ports.join(QStringLiteral("\r\n")) + "\r\n").toUtf8());
}

QProcessEnvironment TestHome::env() const {
    // Starts from the test's own environment so PATH and the like reach the child, then overrides
    // the home paths.
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("QDX_HOME"), prog());
    e.insert(QStringLiteral("XDG_CONFIG_HOME"), config());
    e.insert(QStringLiteral("XDG_CACHE_HOME"), cache());
    e.insert(QStringLiteral("QDX_HEADLESS"), QStringLiteral("1"));
    e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return e;
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    // A missing or unreadable file gives an empty array, the same as an empty file.
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

std::unique_ptr<QProcess> startProgram(const QString& program, const QStringList& args, const QProcessEnvironment& env,
                                       const QByteArray& input) {
    auto p = std::make_unique<QProcess>();
    p->setProcessEnvironment(env);
    p->start(QStringLiteral(QDX_BIN_DIR "/") + program, args);
    p->write(input);
    // Into the pipe now, not when the caller next waits on this process.
    while (p->bytesToWrite() > 0 && p->waitForBytesWritten(60000)) {}
    p->closeWriteChannel();
    return p;
}

RunResult runProgram(const QString& program, const QStringList& args, const QProcessEnvironment& env,
                     const QByteArray& input, int timeoutMs) {
    QProcess p;
    // A leading slash marks an absolute path used as given; any other name is looked up in
    // QDX_BIN_DIR.
    return runProcess(p, program.startsWith(QLatin1Char('/')) ? program : QStringLiteral(QDX_BIN_DIR "/") + program, args, env,
                      input, timeoutMs);
}

RunResult runProcess(QProcess& p, const QString& executable, const QStringList& args, const QProcessEnvironment& env,
                     const QByteArray& input, int timeoutMs) {
    p.setProcessEnvironment(env);
    p.start(executable, args);
    return finishProgram(p, input, timeoutMs);
}

RunResult finishProgram(QProcess& p, const QByteArray& input, int timeoutMs) {
    RunResult r;
    // A program not started within 10 s returns the default result: exit code -1, no output.
    if (!p.waitForStarted(10000)) return r;
    if (!input.isEmpty()) p.write(input);
    p.closeWriteChannel();
    // On time-out the child is killed and reaped, and its output is discarded.
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    // A crash gives -1 rather than Qt's exit code for a crashed process.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

int runProgramBytes(const QString& program, const QList<QByteArray>& words, const QProcessEnvironment& env, const QString& errPath,
                    qint64* pidOut, long* peakKb) {
    QByteArray exe = QFile::encodeName(QStringLiteral(QDX_BIN_DIR "/") + program);
    QList<QByteArray> all{exe};
    all += words;
    std::vector<char*> argv;
    // argv points into the arrays in `all` and envp into envBytes, so both lists must live until
    // posix_spawn returns.
    for (QByteArray& w : all) argv.push_back(w.data());
    argv.push_back(nullptr);
    QList<QByteArray> envBytes;
    for (const QString& e : env.toStringList()) envBytes.append(e.toUtf8());
    std::vector<char*> envp;
    for (QByteArray& e : envBytes) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    const QByteArray errFile = QFile::encodeName(errPath);
    // Standard error goes to errPath, truncated, and standard output to /dev/null; standard input
    // is inherited.
    posix_spawn_file_actions_addopen(&fa, 2, errFile.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, exe.constData(), &fa, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    // A failed spawn returns -1 without touching *pidOut or *peakKb.
    if (rc != 0) return -1;
    if (pidOut) *pidOut = pid;
    int status = 0;
    rusage usage{};
    // A signal interrupting wait4 only retries it; ru_maxrss, in KB on Linux, covers the child and
    // any program it became by exec.
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {}
    if (peakKb) *peakKb = usage.ru_maxrss;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

QByteArray big5(const QString& text) { return qdx::toCp950(text).raw(); }

QByteArray maskedHome(QByteArray bytes, const TestHome& home) {
    bytes.replace(QFile::encodeName(home.root()), "<home>");
    return bytes;
}

QByteArray folderListing(const QString& folder) {
    QByteArray out;
    for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        out += QFile::encodeName(f.fileName()) + "=" + (f.isDir() ? QByteArray("<dir>") : readAll(f.filePath())) + "\n";
    return out;
}

void giveStopSignalsTheirDefault(QProcess& p) {
    // The lambda runs in the child after the fork and before exec, so only the child's signal
    // dispositions and core limit change.
    p.setChildProcessModifier([] {
        ::signal(SIGINT, SIG_DFL);
        ::signal(SIGQUIT, SIG_DFL);
        const rlimit none{0, 0};
        ::setrlimit(RLIMIT_CORE, &none);
    });
}

bool waitUntil(const std::function<bool()>& ready, int timeoutMs, int pollMs) {
    QElapsedTimer t;
    t.start();
    for (;;) {
        if (ready()) return true;
        // ready() is asked before the clock is checked, so a timeoutMs of 0 still gives one check.
        if (t.elapsed() >= timeoutMs) return false;
        QThread::msleep(static_cast<unsigned long>(pollMs));
    }
}

bool procLocksShow(ino_t inode, bool waiting) {
    // The needle matches the field ending in ":<inode>"; for inode 5678, ":5678 " matches
    // "08:01:5678 ". The trailing space keeps 56789 from matching.
    const QByteArray needle = ":" + QByteArray::number(static_cast<qulonglong>(inode)) + " ";
    for (const QByteArray& line : readAll(QStringLiteral("/proc/locks")).split('\n')) {
        if (!line.contains(needle)) continue;
        // A waiter's line is marked "->".
        if (waiting ? line.contains("->") : (!line.contains("->") && line.contains("FLOCK"))) return true;
    }
    return false;
}

const std::vector<NotAFile>& notAFileKinds() {
    // Built once on first call; each maker creates its kind at the path and reports success.
    static const std::vector<NotAFile> kinds = {
        {"a folder", [](const QString& p) { return QDir().mkpath(p); }},
        {"a FIFO", [](const QString& p) { return ::mkfifo(QFile::encodeName(p).constData(), 0644) == 0; }},
    };
    return kinds;
}

} // namespace qdxtest
