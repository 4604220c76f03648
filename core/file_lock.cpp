#include "core/file_lock.h"

#include "core/lean/lock_wait.h"
#include "core/run_error.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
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
    if (fd_ >= 0 && waitForExclusiveLock(fd_) != 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

FileEditLock::~FileEditLock() {
    if (fd_ >= 0) ::close(fd_);
}

FolderLock::FolderLock(const QString& target) {
    const QString folder = QFileInfo(target).absolutePath();
    fd_ = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) throw errnoError(errno, folder);
    if (const int e = waitForExclusiveLock(fd_)) {
        ::close(fd_);
        throw errnoError(e, folder);
    }
}

FolderLock::~FolderLock() { ::close(fd_); }   // closing releases the lock

} // namespace qdx
