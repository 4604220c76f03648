/*
 * Tests the routines that start and watch other programs. Covered are splitting a command line
 * into words, running with or without waiting or a time limit, handing a login identity to a child
 * through its environment, stripping passwords from connection strings, querying processes and the
 * system, and opening a file with xdg-open. Most tests start a helper child program that writes a
 * report file named by QDX_CHILD_OUT. ScopedEnv must set that variable before the child starts,
 * and waitForReport then polls for the file and parses it. processState and waitGone read /proc to
 * tell whether a pid still exists, which shows whether a child was reaped.
 */
#include "core/log.h"
#include "common/processes.h"
#include "common/globals.h"
#include "data/users_rights.h"
#include "platform/settings_store.h"
#include "support/test_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <pwd.h>
#include <unistd.h>

using namespace qdx;
using namespace qdxtest;

namespace {

// The helper child sits in the build's binary folder, given at compile time by QDX_BIN_DIR.
const QString kChild = QStringLiteral(QDX_BIN_DIR "/qdxtestchild");

// Sets an environment variable for one test and restores it afterwards.
class ScopedEnv {
public:
    // The old value and whether the variable existed are both saved before it is overwritten, so
    // the destructor can tell unset apart from set-to-empty.
    ScopedEnv(const char* name, const QByteArray& value) : name_(name), old_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name)) {
        qputenv(name, value);
    }
    ~ScopedEnv() {
        if (had_) qputenv(name_, old_);
        else qunsetenv(name_);
    }
private:
    const char* name_;
    QByteArray old_;
    bool had_;
};

// What the child program reported, once its report file is there.
struct ChildReport {
    QStringList args;
    QString cwd;
    qint64 pid = 0;
    QMap<QString, QString> env;   // name -> value, or "<unset>"
};

// Polls every 2 ms until the report file exists, and returns nullopt once the time limit (10 s by
// default) has passed. Lines are sorted by their prefix (arg=, cwd=, pid=, env:), and any other
// line is ignored.
std::optional<ChildReport> waitForReport(const QString& path, int timeoutMs = 10000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!QFileInfo::exists(path)) {
        if (std::chrono::steady_clock::now() > end) return std::nullopt;
        QThread::msleep(2);
    }
    ChildReport r;
    for (const QString& line : QString::fromUtf8(readAll(path)).split(u'\n', Qt::SkipEmptyParts)) {
        if (line.startsWith(QLatin1String("arg="))) r.args.append(line.mid(4));
        else if (line.startsWith(QLatin1String("cwd="))) r.cwd = line.mid(4);
        else if (line.startsWith(QLatin1String("pid="))) r.pid = line.mid(4).toLongLong();
        else if (line.startsWith(QLatin1String("env:"))) {
            const QString rest = line.mid(4);
            // "env:NAME unset" stores "<unset>" under NAME. Otherwise the name ends at the first
            // '=', so "env:X=a=b" stores "a=b" under X.
            if (rest.endsWith(QLatin1String(" unset"))) r.env[rest.chopped(6)] = QStringLiteral("<unset>");
            else r.env[rest.section(u'=', 0, 0)] = rest.section(u'=', 1);
        }
    }
    return r;
}

// Returns the state letter from /proc/<pid>/stat, which follows the last ')' and one space. The
// last ')' is used because the command name in parentheses may itself hold ')' or spaces. For
// example, "12 (a) b) S 1" gives 'S'. The result is 0 when the file cannot be opened or the line
// is too short.
char processState(qint64 pid) {
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QByteArray s = f.readAll();
    const qsizetype close = s.lastIndexOf(')');
    return close > 0 && close + 2 < s.size() ? s.at(close + 2) : 0;
}

// A zombie still has a /proc entry, so this returns true only after the process has been reaped,
// or false after the time limit.
bool waitGone(qint64 pid, int timeoutMs = 10000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (processState(pid) != 0) {
        if (std::chrono::steady_clock::now() > end) return false;
        QThread::msleep(5);
    }
    return true;
}

// Quoting keeps a path with spaces as one word under splitProgramCommand's rule.
QString quoted(const QString& s) { return u'"' + s + u'"'; }

} // namespace

TEST(SplitProgramCommand, QuotingRule) {
    struct Row { const char* line; QStringList words; };
    // Spaces and tabs separate words. Double quotes group text, "" inside quotes gives one literal
    // quote, and quoted parts join the text beside them. Shell characters, single quotes and
    // backslashes are plain text, and an unclosed quote runs to the end of the line.
    const Row rows[] = {
        {"", {}},
        {"   \t ", {}},
        {"prog a  b\tc", {"prog", "a", "b", "c"}},
        {"prog \"a b\" c", {"prog", "a b", "c"}},
        {"prog \"say \"\"hi\"\"\"", {"prog", "say \"hi\""}},
        {"prog \"\" x", {"prog", "", "x"}},
        {"prog ab\"c d\"e", {"prog", "abc de"}},
        {"prog a;rm -rf x|y&z $HOME *", {"prog", "a;rm", "-rf", "x|y&z", "$HOME", "*"}},
        {"prog 'a b'", {"prog", "'a", "b'"}},
        {"C:\\QDX\\EXE\\x.exe \\\"y", {"C:\\QDX\\EXE\\x.exe", "\\y"}},
        {"prog \"open to the end", {"prog", "open to the end"}},
    };
    for (const Row& r : rows) EXPECT_EQ(splitProgramCommand(QString::fromUtf8(r.line)), r.words) << r.line;
}

TEST(RunAndWait, ExitCodesAndStartFailure) {
    EXPECT_EQ(RunAndWait(QStringLiteral("/bin/true")), 0);
    EXPECT_EQ(RunAndWait(QStringLiteral("/bin/false")), 1);
    EXPECT_EQ(RunAndWait(quoted(kChild) + QStringLiteral(" --exit=7")), 7);
    EXPECT_EQ(RunAndWait(QStringList{kChild, QStringLiteral("--exit=255")}), 255);
    EXPECT_EQ(RunAndWait(QStringLiteral("true")), 0) << "a bare name is looked up on PATH";

    EXPECT_EQ(kStartErrorBase, -2147221504);
    // A start failure returns kStartErrorBase plus the errno value. A missing program or an empty
    // command gives ENOENT, and a folder gives EACCES.
    EXPECT_EQ(RunAndWait(QStringLiteral("/no/such/program -x")), kStartErrorBase + ENOENT);
    EXPECT_EQ(RunCloseFinished(QStringLiteral("/no/such/program")), kStartErrorBase + ENOENT);
    EXPECT_EQ(RunWaitTimeout(QStringLiteral("no-such-program-qdx"), 6, 1000), kStartErrorBase + ENOENT);
    EXPECT_EQ(RunAndWait(QString()), kStartErrorBase + ENOENT);
    QTemporaryDir dir;
    EXPECT_EQ(RunAndWait(dir.path()), kStartErrorBase + EACCES) << "a folder is not a program";
}

TEST(RunAndWait, ArgumentsReachTheChildWholeWithoutAShell) {
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("report"));
    ScopedEnv env("QDX_CHILD_OUT", QFile::encodeName(out));
    // The argument mixes spaces, quotes, shell characters and non-ASCII text; the child must
    // receive it as one unchanged argument.
    const QString tricky = QStringLiteral("a b \"q\" ; rm -rf / | $HOME 單據");

    // From a command line, quoted by the documented rule.
    const QString line = quoted(kChild) + QStringLiteral(" \"a b \"\"q\"\" ; rm -rf / | $HOME 單據\" *  'x'");
    ASSERT_EQ(RunAndWait(line), 0);
    auto r = waitForReport(out);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->args, (QStringList{tricky, QStringLiteral("*"), QStringLiteral("'x'")}));
    // The first report is removed so that the next waitForReport waits for the second child's
    // report instead of reading this one again.
    QFile::remove(out);

    // From an argument vector, untouched.
    ASSERT_EQ(RunAndWait(QStringList{kChild, tricky, QString(), QStringLiteral("--exit=0")}), 0);
    r = waitForReport(out);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->args, (QStringList{tricky, QString(), QStringLiteral("--exit=0")}));
}

TEST(RunWaitTimeout, EndedTimedOutLeftRunningAndSignalled) {
    // Ended within the limit: 0, not the exit code.
    EXPECT_EQ(RunWaitTimeout(quoted(kChild) + QStringLiteral(" --exit=5"), 6, 10000), kWaitEnded);
    EXPECT_EQ(RunWaitTimeout(QStringLiteral("/bin/true")), kWaitEnded) << "no limit";

    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("report"));
    ScopedEnv env("QDX_CHILD_OUT", QFile::encodeName(out));
    const auto t0 = std::chrono::steady_clock::now();
    // The 300 ms limit cuts short a 60 s sleep. The upper bound of 5000 ms only allows for a
    // loaded machine.
    EXPECT_EQ(RunWaitTimeout(quoted(kChild) + QStringLiteral(" --sleep=60000"), 6, 300), kWaitTimedOut);
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_GE(waited, 300);
    EXPECT_LT(waited, 5000);
    const auto r = waitForReport(out);
    ASSERT_TRUE(r);
    const char state = processState(r->pid);
    // After a timeout the child is left running; 'S' or 'R' shows it is alive and not a zombie.
    EXPECT_TRUE(state == 'S' || state == 'R') << "the child keeps running, state " << state;
    ::kill(static_cast<pid_t>(r->pid), SIGKILL);
    // Even though RunWaitTimeout has already returned, the child killed here must vanish from
    // /proc.
    EXPECT_TRUE(waitGone(r->pid)) << "the child left running is reaped when it ends (no zombie)";

    // A program ended by a signal reports 128 + the signal.
    const StartedProgram p = startProgram({QStringLiteral("/bin/sleep"), QStringLiteral("60")});
    ASSERT_TRUE(p.started());
    ::kill(p.pid, SIGTERM);
    int code = 0;
    EXPECT_EQ(waitProgram(p.pid, 10000, &code), kWaitEnded);
    // Death by a signal is encoded as 128 plus the signal number; SIGTERM (15) gives 143.
    EXPECT_EQ(code, 128 + SIGTERM);
    EXPECT_EQ(waitProgram(p.pid, 100, &code), kWaitFailed) << "waiting for a program already reaped fails";
}

TEST(StartProgram, WorkFolderEnvironmentAndQdxcall) {
    QTemporaryDir dir, work;
    const QString out = dir.filePath(QStringLiteral("report"));
    ScopedEnv env("QDX_CHILD_OUT", QFile::encodeName(out));
    // An identity this program received is never passed on by a plain start.
    ScopedEnv inherited(kIdUserVar, "boss");
    // A variable given for the child wins over the one this program has.
    ScopedEnv mine("QDX_CHILD_VAR", "inherited");
    // Extra environment entries are given as "NAME=value" strings and override inherited variables
    // of the same name.
    const StartedProgram p =
        startProgram({kChild}, work.path(), {QStringLiteral("QDX_ID_GROUP=G1"), QStringLiteral("QDX_CHILD_VAR=given")});
    ASSERT_TRUE(p.started());
    int code = -1;
    ASSERT_EQ(waitProgram(p.pid, 10000, &code), kWaitEnded);
    EXPECT_EQ(code, 0);
    const auto r = waitForReport(out);
    ASSERT_TRUE(r);
    // The child reports its own working folder, so it is compared with the canonical path of the
    // work folder.
    EXPECT_EQ(r->cwd, QFileInfo(work.path()).canonicalFilePath());
    EXPECT_EQ(r->env.value(QStringLiteral("QDX_ID_USER")), QStringLiteral("<unset>"));
    EXPECT_EQ(r->env.value(QStringLiteral("QDX_ID_GROUP")), QStringLiteral("G1"));
    EXPECT_EQ(r->env.value(QStringLiteral("QDX_CHILD_VAR")), QStringLiteral("given"));

    TestHome home;
    // qdxcall runs a named routine with its arguments and prints the result on its own line. A
    // RunWaitTimeout that hits its 100 ms limit prints 258, and RunAndWait on /bin/false prints 1.
    RunResult run = runProgram(QStringLiteral("qdxcall"),
                               {QStringLiteral("RunWaitTimeout"), quoted(kChild) + QStringLiteral(" --sleep=20000"),
                                QStringLiteral("6"), QStringLiteral("100")}, home.env());
    EXPECT_EQ(run.out, "258\n");
    run = runProgram(QStringLiteral("qdxcall"), {QStringLiteral("RunAndWait"), QStringLiteral("/bin/false")}, home.env());
    EXPECT_EQ(run.out, "1\n");
}

TEST(SetIDRun, IdentityGoesPrivatelyToTheChildOnly) {
    TestHome home;
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("report"));
    ScopedEnv env("QDX_CHILD_OUT", QFile::encodeName(out));
    // The menu connection carries a quoted password holding ';', which must be removed whole
    // before the hand-over.
    const IdentityHandOver id{QStringLiteral("A001"), QStringLiteral("MGR"),
                              QStringLiteral("Provider=SQLOLEDB;Data Source=srv;User ID=sa;Password='se;cret';Initial Catalog=IDMENU")};
    ASSERT_TRUE(SetIDRun(quoted(kChild) + QStringLiteral(" --exit=0"), id));
    const auto r = waitForReport(out);
    ASSERT_TRUE(r);
    // The identity reaches the child through the QDX_ID_USER, QDX_ID_GROUP and QDX_ID_MENUDB
    // variables.
    EXPECT_EQ(r->env.value(QStringLiteral("QDX_ID_USER")), QStringLiteral("A001"));
    EXPECT_EQ(r->env.value(QStringLiteral("QDX_ID_GROUP")), QStringLiteral("MGR"));
    EXPECT_EQ(r->env.value(QStringLiteral("QDX_ID_MENUDB")),
              QStringLiteral("Provider=SQLOLEDB;Data Source=srv;User ID=sa;Initial Catalog=IDMENU"));
    EXPECT_FALSE(qEnvironmentVariableIsSet(kIdUserVar)) << "the hand-over is not put into our own environment";
    EXPECT_FALSE(QFileInfo::exists(settingsFilePath(QStringLiteral("SYS"))))
        << "nothing is written into the shared settings store";

    // Each refused SetIDRun writes a line naming SetIDRun to the error file. The missing program
    // and the name with a NUL give the two mentions counted below.
    ErrFilePath = home.path(QStringLiteral("run.err"));
    EXPECT_FALSE(SetIDRun(QStringLiteral("/no/such/menu/program"), id));
    EXPECT_FALSE(SetIDRun(quoted(kChild), IdentityHandOver{QStringLiteral("adm") + QChar(0) + QStringLiteral("x"), {}, {}}))
        << "a NUL would hand over a different, shorter name";
    EXPECT_EQ(QString::fromLatin1(readAll(ErrFilePath)).count(QStringLiteral("SetIDRun")), 2);
    ErrFilePath.clear();
}

TEST(SetIDRun, WithoutAnIdentityHandsOverTheLoggedInOne) {
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("report"));
    ScopedEnv env("QDX_CHILD_OUT", QFile::encodeName(out));
    // With no identity given, SetIDRun hands over the logged-in globals. These are cleared at the
    // end because every test shares them.
    CurUserID = QStringLiteral("U7");
    CurGrpID = QStringLiteral("CASH");
    MenuDBConnStr = QStringLiteral("Server=s;Pwd=x");
    ASSERT_TRUE(SetIDRun(quoted(kChild) + QStringLiteral(" --exit=0")));
    const auto r = waitForReport(out);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->env.value(QStringLiteral("QDX_ID_USER")), QStringLiteral("U7"));
    EXPECT_EQ(r->env.value(QStringLiteral("QDX_ID_GROUP")), QStringLiteral("CASH"));
    // The Pwd part of the menu connection is removed before the hand-over.
    EXPECT_EQ(r->env.value(QStringLiteral("QDX_ID_MENUDB")), QStringLiteral("Server=s"));
    CurUserID.clear();
    CurGrpID.clear();
    MenuDBConnStr.clear();
}

TEST(SetIDRun, TakeHandOverOnce) {
    // The three variables are set as the parent would set them; the ScopedEnv objects restore them
    // when the test ends.
    ScopedEnv u(kIdUserVar, "A001"), g(kIdGroupVar, "MGR"), m(kIdMenuDbVar, "Data Source=srv");
    const auto first = takeIdentityHandOver();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->userId, QStringLiteral("A001"));
    EXPECT_EQ(first->groupId, QStringLiteral("MGR"));
    EXPECT_EQ(first->menuConnection, QStringLiteral("Data Source=srv"));
    // A second call finds nothing, so the hand-over can be taken only once.
    EXPECT_FALSE(takeIdentityHandOver()) << "used once";
}

TEST(SetIDRun, ConnectionWithoutPassword) {
    struct Row { const char* in; const char* out; };
    // Password keys are matched in any case, including "Jet OLEDB:Database Password".
    // Double-quoted and braced values are removed whole. A password inside a quoted Extended
    // Properties value is removed while the outer quotes stay, and an empty string stays empty.
    const Row rows[] = {
        {"Data Source=x;User ID=sa;Password=abc", "Data Source=x;User ID=sa"},
        {"PWD=abc;DSN=pos", "DSN=pos"},
        {"Provider=Microsoft.Jet.OLEDB.4.0;Jet OLEDB:Database Password=x;Data Source=a.mdb",
         "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=a.mdb"},
        {"password=\"a;b\";Server=s", "Server=s"},
        // A braced value may hold ";": the whole password goes, no tail of it stays.
        {"Server=s;Pwd={se;cret};Database=d", "Server=s;Database=d"},
        {"Server=s;Jet OLEDB:Database Password={a;b;c}", "Server=s"},
        {"Server=s;Database=d", "Server=s;Database=d"},
        {"Provider=MSDASQL;Extended Properties=\"DSN=pos;PWD=abc\"", "Provider=MSDASQL;Extended Properties=\"DSN=pos\""},
        {"", ""},
    };
    for (const Row& r : rows) EXPECT_EQ(connectionWithoutPassword(QString::fromUtf8(r.in)), QString::fromUtf8(r.out)) << r.in;
}

TEST(SystemQueries, ProcessesNamesAndIde) {
    // The test binary itself serves as a running process. Names match in any case and by any part
    // of the name.
    EXPECT_TRUE(IsProcessRunning(QStringLiteral("processes_test")));
    EXPECT_TRUE(ProcessExists(QStringLiteral("PROCESSES_TEST")));
    EXPECT_TRUE(IsProcessRunning(QStringLiteral("cesses_te"))) << "a part of the name is enough";
    EXPECT_FALSE(IsProcessRunning(QStringLiteral("no-such-program-qdx")));

    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("report"));
    ScopedEnv env("QDX_CHILD_OUT", QFile::encodeName(out));
    const StartedProgram p = startProgram({kChild, QStringLiteral("--sleep=60000")});
    ASSERT_TRUE(p.started());
    // Waiting for the report makes sure the child is running before the name query, and the child
    // is then killed and reaped.
    ASSERT_TRUE(waitForReport(out));
    EXPECT_TRUE(IsProcessRunning(QStringLiteral("QDXTestChild")));
    ::kill(p.pid, SIGKILL);
    int code = 0;
    waitProgram(p.pid, 10000, &code);

    passwd* pw = ::getpwuid(::geteuid());
    ASSERT_NE(pw, nullptr);
    EXPECT_EQ(ReadUserName(), QString::fromLocal8Bit(pw->pw_name));
    // The buffer is zeroed and gethostname is given one byte less than its size, so the name stays
    // NUL-terminated even if it is truncated.
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    EXPECT_EQ(ReadComputerName(), QString::fromLocal8Bit(host));
    EXPECT_FALSE(ChkIDE());
}

TEST(ShellOpenFile, OpensWithXdgOpenInTheFilesFolder) {
    // A stand-in opener: the test child under the name xdg-open, first on PATH.
    QTemporaryDir bin, docs, reports;
    // A symlink named xdg-open pointing to the child, placed first on PATH, records how
    // ShellOpenFile calls the opener.
    ASSERT_TRUE(QFile::link(kChild, bin.filePath(QStringLiteral("xdg-open"))));
    ScopedEnv path("PATH", QFile::encodeName(bin.path()) + ':' + qgetenv("PATH"));
    const QString out = reports.filePath(QStringLiteral("report"));
    ScopedEnv env("QDX_CHILD_OUT", QFile::encodeName(out));

    // The name starts with '-' and holds a space, to check that it reaches the opener as one
    // absolute argument.
    const QString doc = docs.filePath(QStringLiteral("-report 1.pdf"));
    QFile(doc).open(QIODevice::WriteOnly);
    // A result above 32 means success. The extra arguments do not reach the opener, and the opener
    // runs in the file's folder.
    EXPECT_GT(ShellOpenFile(doc, 1, QStringLiteral("/p")), 32);
    const auto r = waitForReport(out);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->args, QStringList{doc}) << "one argument, absolute, so never read as an option";
    EXPECT_EQ(r->cwd, QFileInfo(docs.path()).canonicalFilePath());

    // A missing file and an empty name both return 2.
    EXPECT_EQ(ShellOpenFile(docs.filePath(QStringLiteral("missing.pdf"))), 2);
    EXPECT_EQ(ShellOpenFile(QString()), 2);
    // The docs folder holds no xdg-open, so with PATH set to it no opener is found and the result
    // is 31.
    ScopedEnv noOpener("PATH", QFile::encodeName(docs.path()));
    EXPECT_EQ(ShellOpenFile(doc), 31) << "no opener installed";
}
