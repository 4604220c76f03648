#include "core/file_lock.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace qdx {

QString FileEditLock::lockPathOf(const QString& path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    return path.left(slash + 1) + QLatin1Char('.') + path.mid(slash + 1) + QStringLiteral(".lock");
}

FileEditLock::FileEditLock(const QString& path) {
    // O_NOFOLLOW: a link planted at the lock's name is neither followed nor
    // created through.
    fd_ = ::open(QFile::encodeName(lockPathOf(path)).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) return;
    while (::flock(fd_, LOCK_EX) != 0) {
        if (errno == EINTR) continue;
        ::close(fd_);
        fd_ = -1;
        return;
    }
}

FileEditLock::~FileEditLock() {
    if (fd_ >= 0) ::close(fd_);
}

} // namespace qdx
