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

// The exit code of a child whose namespace or binds could not be made.
constexpr int kMountRefused = 121;

// The binds as bytes made before the fork: the child only makes system calls.
struct Binds {
    std::vector<QByteArray> sources, targets;
    explicit Binds(const QList<BindMount>& binds) {
        for (const BindMount& b : binds) {
            sources.push_back(QFile::encodeName(b.source));
            targets.push_back(QFile::encodeName(b.target));
        }
    }
    // In the child, before exec.
    void apply() const {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) ::_exit(kMountRefused);
        for (std::size_t i = 0; i < sources.size(); ++i)
            if (::mount(sources[i].constData(), targets[i].constData(), nullptr, MS_BIND, nullptr) != 0) ::_exit(kMountRefused);
    }
};

RunResult runWithBinds(const QString& executable, const QStringList& args, const QProcessEnvironment& env,
                       const QList<BindMount>& binds, int timeoutMs) {
    const Binds made(binds);
    QProcess p;
    p.setChildProcessModifier([&made] { made.apply(); });
    return runProcess(p, executable, args, env, {}, timeoutMs);
}

} // namespace

bool canMountPrivately(QString* whyNot) {
    QTemporaryFile a, b;
    if (!a.open() || !b.open()) {
        if (whyNot) *whyNot = QStringLiteral("no temporary files to try a bind mount with");
        return false;
    }
    const RunResult r = runWithBinds(QStringLiteral("/bin/true"), {}, QProcessEnvironment::systemEnvironment(),
                                     {{a.fileName(), b.fileName()}}, 10000);
    if (r.exitCode == 0) return true;
    if (whyNot) *whyNot = QStringLiteral("a private mount namespace with a bind mount is not allowed here");
    return false;
}

RunResult runProgramWithBinds(const QString& program, const QStringList& args, const QProcessEnvironment& env,
                              const QList<BindMount>& binds, RunAs who, int timeoutMs) {
    const QString executable = QStringLiteral(QDX_BIN_DIR "/") + program;
    if (who == RunAs::Self) return runWithBinds(executable, args, env, binds, timeoutMs);
    const QStringList command = otherUserCommand(executable) + args;
    return runWithBinds(command.first(), command.mid(1), env, binds, timeoutMs);
}

} // namespace qdxtest
