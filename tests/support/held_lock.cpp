#include "support/held_lock.h"

#include "support/test_home.h"

#include <QFile>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace qdxtest {

HeldLock::HeldLock(const QString& path) {
    // A group of its own: flock and the sleep it runs both hold the lock,
    // and both go at release.
    holder_.setChildProcessModifier([] { ::setpgid(0, 0); });
    holder_.start(QStringLiteral("flock"), {QStringLiteral("-x"), path, QStringLiteral("sleep"), QStringLiteral("200")});
    if (!holder_.waitForStarted()) return;
    held_ = waitUntil([&] {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 && procLocksShow(st.st_ino, false);
    });
}

void HeldLock::release() {
    if (holder_.state() != QProcess::NotRunning) {
        ::kill(-static_cast<pid_t>(holder_.processId()), SIGKILL);
        holder_.waitForFinished();
    }
    held_ = false;
}

} // namespace qdxtest
