/*
 * Starts other programs with posix_spawnp from argument vectors, waits for them, and answers small
 * system queries from /proc, the password database and the host name. The Run routines split a
 * command line with splitProgramCommand and start it with startProgram. They then either wait in
 * waitProgram, which polls a pidfd or sleeps while letting window events run, or hand the pid to
 * releaseProgram, whose detached thread reaps it. SetIDRun passes the identity hand-over as extra
 * environment entries, which startProgram otherwise strips from every child's inherited
 * environment; takeIdentityHandOver reads and clears them in the receiving program.
 */
#include "common/processes.h"

#include "common/files.h"
#include "core/log.h"
#include "core/run_error.h"
#include "core/ui.h"
#include "common/conn_string.h"
#include "platform/program_paths.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// The process environment, copied entry by entry into each child's environment.
extern char** environ;

namespace qdx {
namespace {

// Successful start of the desktop opener, as the classic open call reports
// success with a value above 32.
constexpr int kOpenStarted = 42;
// Results of ShellOpenFile, in the numbering the header lists: 2 not found, 5 refused, 31 no
// opener.
constexpr int kOpenFileNotFound = 2;
constexpr int kOpenAccessDenied = 5;
constexpr int kOpenNoAssociation = 31;

// An entry counts only when the whole name is followed by "=", so QDX_ID_USERX=1 is kept while
// QDX_ID_USER=7 is dropped.
bool isHandOverEntry(const char* entry) {
    for (const char* name : {kIdUserVar, kIdGroupVar, kIdMenuDbVar}) {
        const size_t n = std::strlen(name);
        if (std::strncmp(entry, name, n) == 0 && entry[n] == '=') return true;
    }
    return false;
}

// The signals a child should find at their default action even when this
// program ignores them (a child started with SIGPIPE ignored misbehaves).
sigset_t defaultedSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGCHLD, SIGALRM, SIGUSR1, SIGUSR2, SIGTTIN,
                    SIGTTOU, SIGTSTP})
        sigaddset(&set, sig);
    return set;
}

// Turns a wait status into one number: a normal exit gives its code, death by a signal gives 128
// plus the signal (SIGKILL, 9, gives 137), and anything else gives the wait-failure value.
int decodeStatus(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return kWaitFailed;
}

// A pidfd becomes readable when the process ends, which lets waitProgram block in poll. When the
// system call is not available at build time, this reports ENOSYS and the caller falls back to
// short sleeps.
int pidfdOpen(pid_t pid) {
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    errno = ENOSYS;
    return -1;
#endif
}

// The text after the last slash; a path without a slash is returned whole.
QString baseName(const QByteArray& path) {
    const qsizetype i = path.lastIndexOf('/');
    return QFile::decodeName(i < 0 ? path : path.mid(i + 1));
}

// Reads until end of file, an error, or just over 64 KiB. Interrupted reads are retried, and a
// file that cannot be opened gives empty bytes, which processFileName treats as a process that is
// gone.
QByteArray readSmallFile(const QByteArray& path) {
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    QByteArray out;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        out.append(buf, n);
        if (out.size() > 65536) break;
    }
    ::close(fd);
    return out;
}

// The program file name of a process; empty for a zombie or a process gone.
QString processFileName(const QByteArray& procDir) {
    // The state letter sits two bytes after the last ")". The search runs from the end because the
    // short name inside the parentheses may itself hold ")".
    const QByteArray stat = readSmallFile(procDir + "/stat");
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0 || close + 2 >= stat.size()) return {};
    if (stat.at(close + 2) == 'Z' || stat.at(close + 2) == 'X') return {};

    char link[4096];
    // One byte is kept back so the result stays within the buffer, since readlink does not
    // terminate it. A result of 0 or -1 (no permission, or no program file) falls through to
    // cmdline.
    const ssize_t n = ::readlink((procDir + "/exe").constData(), link, sizeof link - 1);
    if (n > 0) {
        QByteArray target(link, n);
        // The kernel marks a replaced program file with this 10-character suffix; chopping it off
        // keeps matching on the real name.
        if (target.endsWith(" (deleted)")) target.chop(10);
        return baseName(target);
    }
    const QByteArray cmdline = readSmallFile(procDir + "/cmdline");
    const QByteArray first = cmdline.left(cmdline.indexOf('\0'));
    if (!first.isEmpty()) return baseName(first);
    // Last resort: the short name between the first "(" and the last ")" of stat.
    const qsizetype open = stat.indexOf('(');
    return open < 0 ? QString() : QFile::decodeName(stat.mid(open + 1, close - open - 1));
}

bool looksLikeAddress(const QString& file) {
    return file.contains(QLatin1String("://")) || file.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive);
}

} // namespace

// Walks the text one character at a time with two flags. inWord records that a word has begun even
// when it has no characters yet, which is what lets "" give an empty word; quoted switches to the
// quoted rules. Example: say "a b"c d gives the three words say, a bc and d.
QStringList splitProgramCommand(const QString& commandLine) {
    QStringList words;
    QString word;
    bool inWord = false;
    bool quoted = false;
    const qsizetype n = commandLine.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = commandLine.at(i);
        if (quoted) {
            if (c == u'"') {
                // A doubled quote inside quotes gives one literal quote, and the second quote is
                // skipped.
                if (i + 1 < n && commandLine.at(i + 1) == u'"') {
                    word += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                word += c;
            }
            continue;
        }
        if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n') {
            if (inWord) {
                words.append(word);
                word.clear();
                inWord = false;
            }
            continue;
        }
        inWord = true;
        if (c == u'"') quoted = true;
        else word += c;
    }
    if (inWord) words.append(word);
    return words;
}

StartedProgram startProgram(const QStringList& argv, const QString& workDir, const QStringList& extraEnv,
                            const ProgramStdio& stdio, bool ownGroup) {
    StartedProgram result;
    // An empty argv or an empty program name fails as ENOENT without spawning.
    if (argv.isEmpty() || argv.first().isEmpty()) {
        result.error = ENOENT;
        return result;
    }
    // args and env point into these byte arrays, so the arrays must outlive the spawn call. Each
    // vector is filled before any pointer into it is taken and is never grown afterwards.
    std::vector<QByteArray> argStore;
    argStore.reserve(static_cast<size_t>(argv.size()));
    for (const QString& a : argv) argStore.push_back(QFile::encodeName(a));
    std::vector<char*> args;
    for (QByteArray& a : argStore) args.push_back(a.data());
    args.push_back(nullptr);

    std::vector<QByteArray> envStore;
    for (const QString& e : extraEnv) envStore.push_back(e.toUtf8());
    // An inherited entry of a name given in extraEnv is left out: the child
    // would otherwise find the inherited value first.
    auto overridden = [&envStore](const char* entry) {
        for (const QByteArray& e : envStore) {
            const qsizetype eq = e.indexOf('=');
            // Compares up to and including "=", so PATH=... in extraEnv hides an inherited PATH
            // but not PATHX.
            if (eq > 0 && std::strncmp(entry, e.constData(), static_cast<size_t>(eq + 1)) == 0) return true;
        }
        return false;
    };
    std::vector<char*> env;
    for (char** e = environ; e && *e; ++e)
        if (!isHandOverEntry(*e) && !overridden(*e)) env.push_back(*e);
    // The extra entries come last, after the filtered inherited ones.
    for (QByteArray& e : envStore) env.push_back(e.data());
    env.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray dir = QFile::encodeName(workDir);
    if (!workDir.isEmpty()) posix_spawn_file_actions_addchdir_np(&actions, dir.constData());
    // The dup2 actions are queued before closefrom, so a stdio descriptor of 3 or above is copied
    // to 0 or 1 before it is closed in the child. Closing everything from 3 up is what keeps this
    // program's open files out of the child.
    if (stdio.in >= 0) posix_spawn_file_actions_adddup2(&actions, stdio.in, 0);
    if (stdio.out >= 0) posix_spawn_file_actions_adddup2(&actions, stdio.out, 1);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none;
    sigemptyset(&none);
    const sigset_t defaults = defaultedSignals();
    // An empty signal mask plus default actions for the listed signals give the child a fresh
    // signal state, whatever this program blocks or ignores.
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (ownGroup) {
        posix_spawnattr_setpgroup(&attr, 0);   // a new group, numbered by the child's pid
        flags |= POSIX_SPAWN_SETPGROUP;
    }
    posix_spawnattr_setflags(&attr, flags);

    pid_t pid = -1;
    // posix_spawnp returns an error number instead of setting errno; it is kept in result.error,
    // from which callers build kStartErrorBase plus errno.
    const int rc = ::posix_spawnp(&pid, args.front(), &actions, &attr, args.data(), env.data());
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        result.error = rc;
        return result;
    }
    result.pid = pid;
    return result;
}

int waitProgram(pid_t pid, qint64 timeoutMs, int* exitCode) {
    if (pid <= 0) return kWaitFailed;
    using Clock = std::chrono::steady_clock;
    // A negative limit still yields a deadline, but the deadline is never checked, because the
    // timeout branch below requires timeoutMs >= 0.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    const int pidfd = pidfdOpen(pid);
    int result = kWaitFailed;
    for (;;) {
        int status = 0;
        // A non-blocking reap comes first in each turn, so a program that ended before the pidfd
        // was opened, or between polls, is seen at once.
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) {
            if (exitCode) *exitCode = decodeStatus(status);
            result = kWaitEnded;
            break;
        }
        // An interrupted call retries; any other error, such as a pid that is not a child or was
        // already reaped, ends in kWaitFailed.
        if (r < 0) {
            if (errno == EINTR) continue;
            result = kWaitFailed;
            break;
        }
        // Each turn waits at most 100 ms, or less when the deadline is nearer: a 250 ms limit
        // gives turns of 100, 100 and 50 ms.
        qint64 slice = 100;
        if (timeoutMs >= 0) {
            const auto now = Clock::now();
            if (now >= deadline) {
                result = kWaitTimedOut;
                break;
            }
            // Rounded up, so the wait never ends before the limit.
            const qint64 left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
            slice = std::min(slice, left);
        }
        if (pidfd >= 0) {
            pollfd p{pidfd, POLLIN, 0};
            ::poll(&p, 1, static_cast<int>(slice));
        } else {
            // Without a pidfd the sleep is capped at 5 ms, so an ended program is noticed quickly.
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min<qint64>(slice, 5)));
        }
        // Window events run after every turn, so the interface keeps responding during long waits.
        DoEvents();
    }
    if (pidfd >= 0) ::close(pidfd);
    return result;
}

void endProgramGroup(pid_t pid) {
    if (pid <= 0) return;
    // The leader is not reaped yet, so its number still names this group.
    ::kill(-pid, SIGKILL);
    ::kill(pid, SIGKILL);   // one that left its group would keep the wait below open
    // Reaps the leader so that it leaves no zombie. The wait blocks, which is why the leader is
    // killed directly as well as through its group.
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

void releaseProgram(pid_t pid) {
    if (pid <= 0) return;
    // One detached thread per released program does a blocking waitpid, so the program leaves no
    // zombie. A pid of -1 from a failed start has already returned above.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

int RunAndWait(const QStringList& argv, int /*windowStyle*/) {
    const StartedProgram p = startProgram(argv);
    // A failed start returns kStartErrorBase plus errno, e.g. ENOENT (2) gives -2147221502.
    if (!p.started()) return kStartErrorBase + p.error;
    int code = 0;
    // The exit code after a normal end, or -1 when waiting failed.
    return waitProgram(p.pid, -1, &code) == kWaitEnded ? code : kWaitFailed;
}

int RunAndWait(const QString& commandLine, int windowStyle) {
    return RunAndWait(splitProgramCommand(commandLine), windowStyle);
}

int RunWaitTimeout(const QStringList& argv, int /*windowStyle*/, qint64 timeoutMs) {
    const StartedProgram p = startProgram(argv);
    if (!p.started()) return kStartErrorBase + p.error;
    const int r = waitProgram(p.pid, timeoutMs);
    // A program past its limit keeps running, but it is handed to a reaper so that its end leaves
    // no zombie.
    if (r == kWaitTimedOut) releaseProgram(p.pid);
    return r;
}

int RunWaitTimeout(const QString& commandLine, int windowStyle, qint64 timeoutMs) {
    return RunWaitTimeout(splitProgramCommand(commandLine), windowStyle, timeoutMs);
}

int RunCloseFinished(const QString& commandLine, int windowStyle) { return RunAndWait(commandLine, windowStyle); }

qint64 ShellGetWindow(const QString& commandLine, int /*windowStyle*/) {
    // A failed start gives pid -1, which releaseProgram ignores; the result is 0 either way.
    const StartedProgram p = startProgram(splitProgramCommand(commandLine));
    releaseProgram(p.pid);
    return 0;
}

int ShellOpenFile(const QString& file, int /*showCommand*/, const QString& /*parameters*/) {
    if (file.isEmpty()) return kOpenFileNotFound;
    QString target = file;
    QString folder;
    if (!looksLikeAddress(file)) {
        // Backslashes become slashes before the existence check, so dir\a.txt is looked up as
        // dir/a.txt.
        const QFileInfo info(QString(file).replace(u'\\', u'/'));
        if (!info.exists()) return kOpenFileNotFound;
        // Absolute, so that the opener reads it as a file and never as an
        // option, whatever its name begins with.
        target = info.absoluteFilePath();
        // When GetPath finds no folder part, the opener runs in the program folder; otherwise it
        // runs in the file's own folder.
        folder = GetPath(file).isEmpty() ? programFolder() : info.absolutePath();
    } else {
        folder = programFolder();
    }
    const StartedProgram p = startProgram({QStringLiteral("xdg-open"), target}, folder);
    // ENOENT means xdg-open itself was not found and is reported as no opener (31); any other
    // start failure is reported as refused (5).
    if (!p.started()) return p.error == ENOENT ? kOpenNoAssociation : kOpenAccessDenied;
    releaseProgram(p.pid);
    // 42 only says the opener started; whether it then opened the file is not checked.
    return kOpenStarted;
}

bool IsProcessRunning(const QString& name) {
    const QString wanted = name.toLower();
    DIR* proc = ::opendir("/proc");
    if (!proc) return false;
    bool found = false;
    while (dirent* e = ::readdir(proc)) {
        // Only entries that start with a digit from 1 to 9 are process ids; self and the other
        // names are skipped.
        if (e->d_name[0] < '1' || e->d_name[0] > '9') continue;
        const QString file = processFileName(QByteArray("/proc/") + e->d_name);
        // A substring match, not equality: "bash" also matches "rbash".
        if (!file.isEmpty() && file.toLower().contains(wanted)) {
            found = true;
            break;
        }
    }
    ::closedir(proc);
    return found;
}

bool ProcessExists(const QString& name) { return IsProcessRunning(name); }

QString ReadComputerName() {
    char host[256] = {};
    // One byte is kept back so a terminating NUL remains even when the host name fills the buffer.
    if (::gethostname(host, sizeof host - 1) != 0) return {};
    return QString::fromLocal8Bit(host);
}

QString ReadUserName() {
    QString name;
    std::vector<char> buf(16384);
    passwd pw{};
    passwd* found = nullptr;
    // Reads the password entry of the effective user; when it is missing or the lookup fails, USER
    // is used, then LOGNAME.
    if (::getpwuid_r(::geteuid(), &pw, buf.data(), buf.size(), &found) == 0 && found)
        name = QString::fromLocal8Bit(found->pw_name);
    if (name.isEmpty()) name = qEnvironmentVariable("USER", qEnvironmentVariable("LOGNAME"));
    return name.left(255);
}

bool ChkIDE() { return false; }

QString connectionWithoutPassword(const QString& connection) {
    // Split as the connectors read it, so that a braced or quoted password
    // holding ";" goes whole.
    QStringList kept;
    // Blank entries are dropped before the rest are joined with ";".
    for (const QString& entry : splitConnItems(HidePassword(connection)))
        if (!entry.trimmed().isEmpty()) kept.append(entry);
    return kept.join(u';');
}

bool SetIDRun(const QString& commandLine, const IdentityHandOver& identity) {
    const QString menu = connectionWithoutPassword(identity.menuConnection);
    // A NUL would cut the text short and hand over a different name.
    for (const QString* v : {&identity.userId, &identity.groupId, &menu}) {
        if (v->contains(QChar(0))) {
            ShowError(QStringLiteral("SetIDRun"),
                      RunError{ErrInvalidArgument, describeError(ErrInvalidArgument) + QStringLiteral(" (identity holds a NUL character)")});
            return false;
        }
    }
    // An empty command makes startProgram fail with ENOENT, which is shown through errnoError with
    // an empty program name.
    const QStringList argv = splitProgramCommand(commandLine);
    // The three hand-over entries go in as extraEnv. That both replaces any inherited entries of
    // the same names and gets past the isHandOverEntry filter, which applies to inherited entries
    // only.
    const StartedProgram p = startProgram(argv, QString(),
                                          {QLatin1String(kIdUserVar) + u'=' + identity.userId,
                                           QLatin1String(kIdGroupVar) + u'=' + identity.groupId,
                                           QLatin1String(kIdMenuDbVar) + u'=' + menu});
    if (!p.started()) {
        ShowError(QStringLiteral("SetIDRun"), errnoError(p.error, argv.value(0)).error());
        return false;
    }
    releaseProgram(p.pid);
    return true;
}

std::optional<IdentityHandOver> takeIdentityHandOver() {
    // No hand-over only when none of the three names is set; if just one is set, a record is still
    // given, with the other two read as empty.
    if (!qEnvironmentVariableIsSet(kIdUserVar) && !qEnvironmentVariableIsSet(kIdGroupVar) &&
        !qEnvironmentVariableIsSet(kIdMenuDbVar))
        return std::nullopt;
    IdentityHandOver id{qEnvironmentVariable(kIdUserVar), qEnvironmentVariable(kIdGroupVar),
                        qEnvironmentVariable(kIdMenuDbVar)};
    // Removed right after reading, so the children this program starts later, which inherit its
    // environment, never receive them.
    qunsetenv(kIdUserVar);
    qunsetenv(kIdGroupVar);
    qunsetenv(kIdMenuDbVar);
    return id;
}

} // namespace qdx
