#include "support/port_capture.h"

#include "support/other_user.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace qdxtest {
namespace {

// The exit code of a child that could not set up its namespace; no
// program of ours ends with it.
constexpr int kNoNamespace = 125;

RunResult run(const QString& capture, const QStringList& command, const QProcessEnvironment& env, int timeoutMs) {
    const QByteArray source = QFile::encodeName(capture);
    QProcess p;
    p.setProcessEnvironment(env);
    // In the child, before the program starts: nothing here allocates.
    p.setChildProcessModifier([src = source.constData()] {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount(src, kCapturedPortDevice, nullptr, MS_BIND, nullptr) != 0)
            ::_exit(kNoNamespace);
    });
    p.start(command.first(), command.mid(1));
    return finishProgram(p, {}, timeoutMs);
}

} // namespace

bool canCapturePort(QString* whyNot) {
    const auto no = [whyNot](const QString& why) {
        if (whyNot) *whyNot = why;
        return false;
    };
    if (!QFileInfo::exists(QString::fromLatin1(kCapturedPortDevice)))
        return no(QStringLiteral("%1 does not exist here to stand a capture file on").arg(QLatin1String(kCapturedPortDevice)));
    QTemporaryDir dir;
    const QString capture = dir.filePath(QStringLiteral("port"));
    QFile f(capture);
    if (!f.open(QIODevice::WriteOnly)) return no(QStringLiteral("cannot make a capture file"));
    f.close();
    const RunResult r = run(capture, {QStringLiteral("/bin/sh"), QStringLiteral("-c"), QStringLiteral("printf x > /dev/ttyS0")},
                            QProcessEnvironment::systemEnvironment(), 10000);
    if (r.exitCode == kNoNamespace)
        return no(QStringLiteral("a private mount namespace with a file bound at %1 is not allowed here").arg(QLatin1String(kCapturedPortDevice)));
    if (r.exitCode != 0 || !f.open(QIODevice::ReadOnly) || f.readAll() != "x")
        return no(QStringLiteral("the capture file did not take the bytes written to %1").arg(QLatin1String(kCapturedPortDevice)));
    return true;
}

RunResult runWithCapturedPort(const QString& capture, RunAs who, const QString& program, const QStringList& args,
                              const QProcessEnvironment& env, int timeoutMs) {
    const QString path = QStringLiteral(QDX_BIN_DIR "/") + program;
    const QStringList command = (who == RunAs::OtherUser ? otherUserLauncher() : QStringList()) + QStringList{path} + args;
    return run(capture, command, env, timeoutMs);
}

} // namespace qdxtest
