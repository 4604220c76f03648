// Starting other programs, waiting for them, and the small system queries of
// the common module (running processes, computer and user names).
//
// Programs are always started from an argument vector with posix_spawn; no
// shell ever sees a command line. A caller that holds one command line text
// has it split by splitProgramCommand (rule below), so blanks, quotes, ";", "|",
// "$" or "*" inside an argument never start anything of their own.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <sys/types.h>

namespace qdx {

// Results of the waiting routines.
inline constexpr int kWaitEnded = 0;
inline constexpr int kWaitTimedOut = 258;    // the program was left running
inline constexpr int kWaitFailed = -1;
// A program that could not be started gives this base plus the errno value of
// the failure (ENOENT: -2147221502).
inline constexpr int kStartErrorBase = -2147221504;

// Splits a command line into words:
// - words are separated by runs of blanks, tabs, CR or LF;
// - a double quote opens a quoted stretch that keeps blanks; the next lone
//   double quote closes it; inside it, two double quotes stand for one;
// - quoted and plain pieces that touch make one word ("a"b is ab), and ""
//   on its own is an empty word; a quote left open runs to the end;
// - nothing else is special: backslashes, single quotes, ; | & $ * ~ < > stay
//   as they are, and no variable, path or wildcard is expanded.
QStringList splitProgramCommand(const QString& commandLine);

// A started program. pid -1 with `error` the errno of a failed start.
struct StartedProgram {
    pid_t pid = -1;
    int error = 0;
    bool started() const { return pid > 0; }
};

// Files that become a started program's standard input and output in place
// of this program's own (-1: inherited).
struct ProgramStdio {
    int in = -1;
    int out = -1;
};

// Starts argv[0] (looked up on PATH when it holds no "/") with the arguments
// that follow, in `workDir` when given. The child gets this program's
// environment without any identity hand-over variables, plus `extraEnv`
// ("NAME=value" entries), and none of this program's open files beyond
// standard input, output and error (those of `stdio` when given). With
// `ownGroup` it leads a process group of its own (numbered by its pid), in
// which the programs it starts in turn stay unless they leave it.
StartedProgram startProgram(const QStringList& argv, const QString& workDir = QString(),
                            const QStringList& extraEnv = QStringList(), const ProgramStdio& stdio = {},
                            bool ownGroup = false);
// Stops a program started with `ownGroup` together with every process left
// in its group (SIGKILL), and reaps the program.
void endProgramGroup(pid_t pid);

// Waits for a started program: kWaitEnded with *exitCode set, kWaitTimedOut
// when `timeoutMs` (negative: no limit) passed first, kWaitFailed when
// waiting failed. Window events are let run every 100 ms meanwhile. The exit
// code of a program ended by a signal is 128 plus the signal number.
int waitProgram(pid_t pid, qint64 timeoutMs, int* exitCode = nullptr);
// Leaves a started program running on its own; it is reaped when it ends.
void releaseProgram(pid_t pid);

// Window styles 0 to 6 are accepted for the callers' sake; on Linux no
// started program gets a window state from us.
// Starts and waits for the end; the exit code, the start-error value, or -1.
int RunAndWait(const QString& commandLine, int windowStyle = 0);
int RunAndWait(const QStringList& argv, int windowStyle = 0);
// 0 ended, 258 time limit passed (the program keeps running), -1 waiting
// failed, or the start-error value.
int RunWaitTimeout(const QString& commandLine, int windowStyle = 6, qint64 timeoutMs = -1);
int RunWaitTimeout(const QStringList& argv, int windowStyle = 6, qint64 timeoutMs = -1);
// Starts and waits for the end like RunAndWait. Closing a window whose title
// begins "FINISHED" needs access to other programs' windows, which this
// library does not have on Linux; such a program must end by itself.
int RunCloseFinished(const QString& commandLine, int windowStyle = 6);
// Starts the program (not waited for); no window handle can be read, so 0.
qint64 ShellGetWindow(const QString& commandLine, int windowStyle = 6);

// Opens a file or a web address with the desktop's program for it
// (xdg-open, which takes only the file: `parameters` cannot be passed on and
// are ignored), in the file's folder or else the program's folder. Above 32
// when the opener started; 2 file not found, 31 no opener, 5 refused.
int ShellOpenFile(const QString& file, int showCommand = -1, const QString& parameters = QString());

// True when the file name of a running (not zombie) process, in small
// letters, contains `name` in small letters. The file name is that of the
// process's program file, else of its first argument, else its short name.
bool IsProcessRunning(const QString& name);
bool ProcessExists(const QString& name);

QString ReadComputerName();
// The user this program runs as (up to 255 characters).
QString ReadUserName();
// There is no development environment around a Linux program: False.
bool ChkIDE();

// The logged-in identity handed to a program started from the menu. It goes
// privately into that child's environment only (never into the shared
// settings store, never to another program) as
//   QDX_ID_USER    the user id (CurUserID)
//   QDX_ID_GROUP   the rights group (CurGrpID)
//   QDX_ID_MENUDB  the menu database connection (MenuDBConnStr) with any
//                  password entry removed; the child adds its own password
//                  from its own settings.
// The receiving program takes it once (takeIdentityHandOver) and must check
// the user and group against ID_User and ID_Right before trusting them.
struct IdentityHandOver {
    QString userId;
    QString groupId;
    QString menuConnection;
};
inline constexpr char kIdUserVar[] = "QDX_ID_USER";
inline constexpr char kIdGroupVar[] = "QDX_ID_GROUP";
inline constexpr char kIdMenuDbVar[] = "QDX_ID_MENUDB";

// Starts the command (not waited for) with the identity hand-over in its
// environment. True when started; otherwise an error record and box under
// "SetIDRun" and False.
bool SetIDRun(const QString& commandLine, const IdentityHandOver& identity);
// The hand-over this program was started with, removed from the
// environment so that it is used once and reaches no program started later.
// Empty when the program was not started with one.
std::optional<IdentityHandOver> takeIdentityHandOver();

// A connection string ("Key=value;...") without its Password/Pwd entries.
QString connectionWithoutPassword(const QString& connection);

} // namespace qdx
