/*
 * Starts a command through QProcess in a mount namespace of its own. Its bind mounts are made in
 * the child between fork and exec by a child-process modifier. A child that cannot build the
 * namespace writes kRefused and the failed step to stderr and exits with kRefusedCode. The parent
 * matches that pair after the run and reports a refusal instead of a result. canMountPrivately is
 * a trial run of /bin/true with one bind between two temporary files, and runProgramWithBinds is
 * the form for the built programs.
 */
#include "support/private_mounts.h"

#include "support/other_user.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryFile>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <vector>

namespace qdxtest {
namespace {

// What the child says, before anything runs, when it cannot make the
// namespace; its exit code then.
constexpr char kRefused[] = "private mounts refused: ";
// A refusal is recognised only with the kRefused prefix as well, so a program that exits 125 by
// itself is not taken for one.
constexpr int kRefusedCode = 125;

// Runs in the forked child before exec, so it makes only write and _exit calls. sizeof - 1 leaves
// out the string's terminating NUL.
void refuse(const char* step) {
    (void)!::write(2, kRefused, sizeof kRefused - 1);
    (void)!::write(2, step, __builtin_strlen(step));
    (void)!::write(2, "\n", 1);
    ::_exit(kRefusedCode);
}

} // namespace

bool runWithPrivateMounts(const QStringList& command, const QProcessEnvironment& env, const QList<BindMount>& binds,
                          int timeoutMs, RunResult* result, QString* whyNot) {
    // Made before the fork: the child only makes system calls.
    std::vector<std::pair<QByteArray, QByteArray>> paths;
    // The paths are encoded in the local 8-bit form that mount takes.
    for (const BindMount& b : binds) paths.emplace_back(QFile::encodeName(b.source), QFile::encodeName(b.target));
    QProcess p;
    p.setProcessEnvironment(env);
    // Runs in the child after fork; capturing paths by reference is fine because the parent waits
    // for the start inside this function.
    p.setChildProcessModifier([&paths] {
        // The namespace is unshared first, so the mounts below change only this child's view.
        if (::unshare(CLONE_NEWNS) != 0) refuse("unshare(CLONE_NEWNS)");
        // Nothing mounted here reaches the test's own namespace.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) refuse("mount --make-rprivate /");
        // Binds are made in list order. On failure the refusal names the target.
        for (const auto& [source, target] : paths)
            if (::mount(source.constData(), target.constData(), nullptr, MS_BIND, nullptr) != 0) refuse(target.constData());
    });
    // command must hold at least the program path, since first() is read from it.
    p.start(command.first(), command.mid(1));
    *result = RunResult();
    if (!p.waitForStarted(10000)) {
        if (whyNot) *whyNot = QStringLiteral("cannot start ") + command.first();
        return false;
    }
    // The program's standard input is closed, so one that reads it sees end of file instead of
    // waiting.
    p.closeWriteChannel();
    // On a time-out the process is killed and reaped, and result stays as reset above, so the call
    // still counts as a run.
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return true;
    }
    result->exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    result->out = p.readAllStandardOutput();
    result->err = p.readAllStandardError();
    // Both the code and the prefix on stderr are needed to tell a refusal from an ordinary exit.
    if (result->exitCode == kRefusedCode && result->err.startsWith(kRefused)) {
        if (whyNot)
            *whyNot = QString::fromUtf8(result->err.trimmed()) + QStringLiteral(" (mounting needs root or CAP_SYS_ADMIN)");
        return false;
    }
    return true;
}

bool canMountPrivately(QString* whyNot) {
    QTemporaryFile a, b;
    if (!a.open() || !b.open()) {
        if (whyNot) *whyNot = QStringLiteral("no temporary files to try a bind mount with");
        return false;
    }
    RunResult r;
    // True only when the namespace was made and /bin/true ended with 0.
    return runWithPrivateMounts({QStringLiteral("/bin/true")}, QProcessEnvironment::systemEnvironment(), {{a.fileName(), b.fileName()}},
                                10000, &r, whyNot) &&
           r.exitCode == 0;
}

RunResult runProgramWithBinds(const QString& program, const QStringList& args, const QProcessEnvironment& env,
                              const QList<BindMount>& binds, RunAs who, int timeoutMs) {
    QStringList command = QStringList{QStringLiteral(QDX_BIN_DIR "/") + program} + args;
    if (who == RunAs::OtherUser) command = otherUserCommand(command);
    RunResult r;
    // A refusal gives exit code -1, which a caller cannot tell from a time-out.
    if (!runWithPrivateMounts(command, env, binds, timeoutMs, &r, nullptr)) r.exitCode = -1;
    return r;
}

} // namespace qdxtest
