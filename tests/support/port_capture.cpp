/*
 * Runs a built program with a capture file bind-mounted at kCapturedPortDevice, so bytes it writes
 * to that port land in a test file. Both the trial and the real run go through run(), which wraps
 * runWithPrivateMounts and turns a refused namespace into kNoNamespace. canCapturePort checks the
 * whole path end to end by writing one byte through a shell and reading it back.
 * runWithCapturedPort is the call a test makes after that check.
 */
#include "support/port_capture.h"

#include "support/other_user.h"
#include "support/private_mounts.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace qdxtest {
namespace {

// A run whose namespace could not be made ends with this code; no program
// of ours ends with it.
constexpr int kNoNamespace = 125;

// whyNot gets runWithPrivateMounts' reason only when the namespace was not made. A run that timed
// out still comes back as its RunResult.
RunResult run(const QString& capture, const QStringList& command, const QProcessEnvironment& env, int timeoutMs,
              QString* whyNot = nullptr) {
    RunResult r;
    if (!runWithPrivateMounts(command, env, {{capture, QString::fromLatin1(kCapturedPortDevice)}}, timeoutMs, &r, whyNot))
        r.exitCode = kNoNamespace;
    return r;
}

} // namespace

bool canCapturePort(QString* whyNot) {
    // Records the reason when one is asked for and yields false, so each failed check is a single
    // return.
    const auto no = [whyNot](const QString& why) {
        if (whyNot) *whyNot = why;
        return false;
    };
    // The device must exist, because a bind mount needs an existing target.
    if (!QFileInfo::exists(QString::fromLatin1(kCapturedPortDevice)))
        return no(QStringLiteral("%1 does not exist here to stand a capture file on").arg(QLatin1String(kCapturedPortDevice)));
    // The temporary folder, and the capture file in it, are removed when this function returns.
    QTemporaryDir dir;
    const QString capture = dir.filePath(QStringLiteral("port"));
    QFile f(capture);
    if (!f.open(QIODevice::WriteOnly)) return no(QStringLiteral("cannot make a capture file"));
    f.close();
    QString refused;
    // Inside the namespace the shell's write to /dev/ttyS0 reaches the capture file, not the
    // device.
    const RunResult r = run(capture, {QStringLiteral("/bin/sh"), QStringLiteral("-c"), QStringLiteral("printf x > /dev/ttyS0")},
                            QProcessEnvironment::systemEnvironment(), 10000, &refused);
    if (r.exitCode == kNoNamespace)
        return no(QStringLiteral("a private mount namespace with a file bound at %1 is not allowed here: %2")
                      .arg(QLatin1String(kCapturedPortDevice), refused));
    // The file is reopened only after the run and must hold exactly "x". A non-zero exit skips the
    // read.
    if (r.exitCode != 0 || !f.open(QIODevice::ReadOnly) || f.readAll() != "x")
        return no(QStringLiteral("the capture file did not take the bytes written to %1").arg(QLatin1String(kCapturedPortDevice)));
    return true;
}

RunResult runWithCapturedPort(const QString& capture, RunAs who, const QString& program, const QStringList& args,
                              const QProcessEnvironment& env, int timeoutMs) {
    const QString path = QStringLiteral(QDX_BIN_DIR "/") + program;
    // For the other user the launcher words come first, e.g. {launcher..., QDX_BIN_DIR/program,
    // args...}.
    const QStringList command = (who == RunAs::OtherUser ? otherUserLauncher() : QStringList()) + QStringList{path} + args;
    return run(capture, command, env, timeoutMs);
}

} // namespace qdxtest
