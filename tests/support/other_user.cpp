/*
 * Runs test programs as the unprivileged "nobody"/"nogroup" account through setpriv. The user and
 * group ids are looked up again on every call, and one shared set of setpriv options serves the
 * launcher words, the full command and runProgramAsOtherUser. canRunAsOtherUser checks every
 * precondition before any of these are used, including a real run as that user. Separately,
 * giveTreeToOtherUser hands a folder tree to the account, and keepFromOtherUser takes a single
 * file back for root.
 */
#include "support/other_user.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qdxtest {
namespace {

const char* const kUser = "nobody";
const char* const kGroup = "nogroup";

QString setprivPath() { return QStandardPaths::findExecutable(QStringLiteral("setpriv")); }

// --reuid and --regid set both the real and effective ids, --clear-groups drops root's
// supplementary groups so the child gains no access through them, and "--" ends setpriv's options
// so the program path that follows is never read as one.
QStringList setprivWords() {
    return {QStringLiteral("--reuid=%1").arg(otherUserId()), QStringLiteral("--regid=%1").arg(otherGroupId()),
            QStringLiteral("--clear-groups"), QStringLiteral("--")};
}

} // namespace

uid_t otherUserId() {
    const passwd* pw = getpwnam(kUser);
    // (uid_t)-1 marks a missing account; canRunAsOtherUser tests for exactly this value.
    return pw ? pw->pw_uid : static_cast<uid_t>(-1);
}

gid_t otherGroupId() {
    const group* gr = getgrnam(kGroup);
    return gr ? gr->gr_gid : static_cast<gid_t>(-1);
}

bool canRunAsOtherUser(QString* whyNot) {
    // The reason is stored only when the caller passed somewhere to put it; the lambda always
    // returns false.
    const auto no = [whyNot](const QString& why) {
        if (whyNot) *whyNot = why;
        return false;
    };
    if (geteuid() != 0) return no(QStringLiteral("the test does not run as root, so it cannot run a program as another user"));
    if (otherUserId() == static_cast<uid_t>(-1) || otherGroupId() == static_cast<gid_t>(-1))
        return no(QStringLiteral("the machine has no user %1 or group %2").arg(QLatin1String(kUser), QLatin1String(kGroup)));
    if (setprivPath().isEmpty()) return no(QStringLiteral("setpriv is not installed"));
    // The built programs must be reachable by the other user: a checkout in
    // a private home folder is not.
    QProcess p;
    p.start(setprivPath(), setprivWords() + QStringList{QStringLiteral("test"), QStringLiteral("-x"),
                                                        QStringLiteral(QDX_BIN_DIR "/qdxcall")});
    // A run that takes over 10 s, crashes or exits non-zero all count as the programs being
    // unreachable.
    if (!p.waitForFinished(10000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return no(QStringLiteral("user %1 cannot run the programs in %2").arg(QLatin1String(kUser), QStringLiteral(QDX_BIN_DIR)));
    return true;
}

QStringList otherUserLauncher() { return QStringList{setprivPath()} + setprivWords(); }

bool giveTreeToOtherUser(const QString& folder) {
    const QByteArray top = QFile::encodeName(folder);
    // lchown changes a symbolic link itself, not its target, so a link inside the tree never hands
    // over what it points to.
    bool ok = lchown(top.constData(), otherUserId(), otherGroupId()) == 0;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QByteArray p = QFile::encodeName(it.next());
        // lchown runs before "&& ok", so every entry is still changed after a failure; any single
        // failure makes the result false.
        ok = lchown(p.constData(), otherUserId(), otherGroupId()) == 0 && ok;
    }
    return ok;
}

bool keepFromOtherUser(const QString& path) {
    const QByteArray p = QFile::encodeName(path);
    // Owner and group become 0 (root), and both the chown and the chmod must succeed.
    return ::lchown(p.constData(), 0, 0) == 0 && ::chmod(p.constData(), 0600) == 0;
}

QStringList otherUserCommand(const QStringList& command) { return otherUserLauncher() + command; }

RunResult runProgramAsOtherUser(const QString& program, const QStringList& args, const QProcessEnvironment& env,
                                const QByteArray& input, int timeoutMs) {
    QProcess p;
    p.setProcessEnvironment(env);
    // The program name is resolved inside QDX_BIN_DIR, and the environment is set on the setpriv
    // process that starts it.
    p.start(setprivPath(), setprivWords() + QStringList{QStringLiteral(QDX_BIN_DIR "/") + program} + args);
    return finishProgram(p, input, timeoutMs);
}

} // namespace qdxtest
