// A throw-away program folder for a test: prog/ (QDX_HOME), DAT/ and LOG/
// beside it, and a private settings folder (XDG_CONFIG_HOME) and cache
// folder (XDG_CACHE_HOME, for the children it runs).
#pragma once

#include <functional>
#include <sys/types.h>

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace qdxtest {

class TestHome {
public:
    TestHome();
    ~TestHome();
    QString root() const { return dir_.path(); }
    QString prog() const { return dir_.path() + QStringLiteral("/prog"); }
    QString dat() const { return dir_.path() + QStringLiteral("/DAT"); }
    QString log() const { return dir_.path() + QStringLiteral("/LOG"); }
    QString config() const { return dir_.path() + QStringLiteral("/config"); }
    // The user's cache folder (XDG_CACHE_HOME): the drawn-face cache.
    QString cache() const { return dir_.path() + QStringLiteral("/cache"); }
    QString path(const QString& rel) const { return dir_.path() + QLatin1Char('/') + rel; }

    // Writes bytes to a file below the root (folders made as needed).
    QString write(const QString& rel, const QByteArray& bytes) const;
    // Writes prog/ports.ini with [PORTS] name=value lines.
    void mapPort(const QString& name, const QString& value) const;

    // The environment a child program of the test gets.
    QProcessEnvironment env() const;

private:
    QTemporaryDir dir_;
    QByteArray oldHome_, oldConfig_, oldCache_;
    QStringList ports_;
};

QByteArray readAll(const QString& path);

// The home's own path shown as "<home>", so that what two homes left
// compares.
QByteArray maskedHome(QByteArray bytes, const TestHome& home);
// A folder's entries in name order, one line each: name=contents, or
// name=<dir> for a folder.
QByteArray folderListing(const QString& folder);

struct RunResult {
    int exitCode = -1;
    QByteArray out, err;
};
// Waits for a process the caller started: `input` written and closed, then
// its end within `timeoutMs` (killed past it, exit code -1), its output.
RunResult finishProgram(QProcess& p, const QByteArray& input = {}, int timeoutMs = 60000);

// Runs one of the built programs (qdxprintslip, qdxcall; or a program by
// its absolute path) with an argument vector and the test home's
// environment.
RunResult runProgram(const QString& program, const QStringList& args, const QProcessEnvironment& env,
                     const QByteArray& input = {}, int timeoutMs = 60000);

// Runs `executable` in `p` (set up by the caller, as with a child process
// modifier) as runProgram runs a built program.
RunResult runProcess(QProcess& p, const QString& executable, const QStringList& args, const QProcessEnvironment& env,
                     const QByteArray& input = {}, int timeoutMs = 60000);

// Starts one of the built programs with its whole standard input written
// and closed at once, so programs started one after the other all run at the
// same time; the caller waits for it to finish.
std::unique_ptr<QProcess> startProgram(const QString& program, const QStringList& args, const QProcessEnvironment& env,
                                       const QByteArray& input);

// Runs one of the built programs with byte words (a Big5 file name stays
// Big5), its standard error written to `errPath` and its output dropped;
// the exit code (-1 when it did not end normally), its process id in `pid`
// and its peak resident memory in KB (the programs it became by exec
// included) in `peakKb` when given.
int runProgramBytes(const QString& program, const QList<QByteArray>& words, const QProcessEnvironment& env, const QString& errPath,
                    qint64* pid = nullptr, long* peakKb = nullptr);

// Big5 bytes of a UTF-8 text, for building slips in tests.
QByteArray big5(const QString& text);

// What can stand at a file's name and not be read as a file: a folder, and
// a FIFO (a reader that opened it without care would wait for a writer).
struct NotAFile {
    const char* what;
    bool (*make)(const QString& path);
};
const std::vector<NotAFile>& notAFileKinds();

// Starts the child with SIGINT and SIGQUIT at their default action, as a
// till starts it (a non-interactive shell starts its background jobs, and
// so perhaps the tests, with both ignored, which would hide how a program
// takes them), and with no core file from SIGQUIT.
void giveStopSignalsTheirDefault(QProcess& p);

// Asks `ready` every `pollMs` until it answers true (true), or until
// `timeoutMs` has passed (false): what a test waits for, never a fixed sleep.
bool waitUntil(const std::function<bool()>& ready, int timeoutMs = 30000, int pollMs = 10);

// Whether /proc/locks shows a flock held on the file `inode` (`waiting`
// false), or a process waiting for a lock on it (`waiting` true).
bool procLocksShow(ino_t inode, bool waiting);

} // namespace qdxtest
