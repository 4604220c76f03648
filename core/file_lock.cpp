#include "core/file_lock.h"

#include "core/lean/lock_wait.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qdx {
namespace {

constinit LockWaitSource waitSource = nullptr;

RunError lockFileError(int number, const QString& path, const QString& lockPath, const QString& why) {
    return {number, describeError(number) + QStringLiteral(" (") + path + QStringLiteral(": its lock ") + lockPath +
                        QLatin1Char(' ') + why + QLatin1Char(')')};
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

} // namespace

void setLockWaitSource(LockWaitSource source) { waitSource = source; }

std::chrono::milliseconds lockWait() { return waitSource ? waitSource() : kDefaultLockWait; }

QdxError lockHeldError(const QString& file, const QString& lock) {
    return QdxError(ErrPermissionDenied, describeError(ErrPermissionDenied) + QStringLiteral(" (") + file +
                                             QStringLiteral(": another program held its lock ") + lock +
                                             QStringLiteral(" past the wait, [PORT] WaitSeconds)"));
}

QString FileEditLock::lockPathOf(const QString& path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    return path.left(slash + 1) + QLatin1Char('.') + path.mid(slash + 1) + QStringLiteral(".lock");
}

FileEditLock::FileEditLock(const QString& path) : FileEditLock(path, lockWait()) {}

FileEditLock::FileEditLock(const QString& path, std::chrono::milliseconds wait) {
    const QString lockPath = lockPathOf(path);
    const QByteArray name = QFile::encodeName(lockPath);
    const auto deadline = std::chrono::steady_clock::now() + wait;
    // A link planted again and again is removed a few times, not for ever.
    int linksRemoved = 0;
    for (;;) {
        // O_NOFOLLOW: a link at the lock's name is neither followed nor
        // created through. O_NONBLOCK, O_NOCTTY: a FIFO or a device there is
        // opened without waiting or acting, and refused below.
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0600);
        if (fd < 0) {
            const int e = errno;
            if (e == ELOOP && linksRemoved < 3 && removeLinkAt(path, lockPath, deadline)) {
                ++linksRemoved;
                continue;
            }
            if (e == ELOOP && linksRemoved == 3)
                failure_ = lockFileError(ErrPathFileAccess, path, lockPath, QStringLiteral("is made a link again and again"));
            else if (e == EISDIR) failure_ = lockFileError(ErrPathFileAccess, path, lockPath, QStringLiteral("is a folder"));
            else if (e != ELOOP)
                failure_ = lockFileError(errnoToErrNo(e), path, lockPath,
                                         QStringLiteral("cannot be made: ") + QString::fromLocal8Bit(std::strerror(e)));
            return;
        }
        struct stat held {};
        if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
            ::close(fd);
            failure_ = lockFileError(ErrPathFileAccess, path, lockPath, QStringLiteral("is not a regular file"));
            return;
        }
        switch (waitForExclusiveLockUntil(fd, deadline)) {
        case LockWait::Held: break;
        case LockWait::Busy:
            ::close(fd);
            failure_ = lockHeldError(path, lockPath).error();
            return;
        case LockWait::Unsupported:
            ::close(fd);
            failure_ = lockFileError(ErrPathFileAccess, path, lockPath, QStringLiteral("cannot be locked on this file system"));
            return;
        }
        // The lock counts only while the name still leads to the file locked:
        // one removed or replaced meanwhile guards nothing.
        struct stat named {};
        if (::lstat(name.constData(), &named) == 0 && sameFile(named, held)) {
            fd_ = fd;
            return;
        }
        ::close(fd);
        if (std::chrono::steady_clock::now() >= deadline) {
            failure_ = lockHeldError(path, lockPath).error();
            return;
        }
    }
}

// A link at the lock's name goes (as a link at a written file's path is
// replaced, never followed), under the lock of its folder: two programs that
// both found the link never remove the lock file one of them made in its
// place. False, with failure_ set, when it cannot.
bool FileEditLock::removeLinkAt(const QString& path, const QString& lockPath, std::chrono::steady_clock::time_point deadline) {
    const QByteArray name = QFile::encodeName(lockPath);
    try {
        const FolderLock folder(lockPath, deadline);
        // What stands there now: another program may have put the lock file
        // in the link's place already.
        struct stat st {};
        int e = 0;
        if (::lstat(name.constData(), &st) != 0) e = errno;
        else if (S_ISLNK(st.st_mode) && ::unlink(name.constData()) != 0) e = errno;
        if (e != 0 && e != ENOENT) {
            failure_ = lockFileError(errnoToErrNo(e), path, lockPath,
                                     QStringLiteral("is a link that cannot be removed: ") + QString::fromLocal8Bit(std::strerror(e)));
            return false;
        }
    } catch (const QdxError& e) {
        failure_ = lockFileError(e.number(), path, lockPath, QStringLiteral("is a link, not replaced: ") + e.description());
        return false;
    }
    return true;
}

FileEditLock::~FileEditLock() {
    if (fd_ >= 0) ::close(fd_);
}

FolderLock::FolderLock(const QString& target) : FolderLock(target, std::chrono::steady_clock::now() + lockWait()) {}

FolderLock::FolderLock(const QString& target, std::chrono::steady_clock::time_point deadline) {
    const QString folder = QFileInfo(target).absolutePath();
    fd_ = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) throw errnoError(errno, folder);
    switch (waitForExclusiveLockUntil(fd_, deadline)) {
    case LockWait::Held: return;
    case LockWait::Busy: ::close(fd_); throw lockHeldError(target, folder);
    case LockWait::Unsupported: ::close(fd_); throw errnoError(ENOLCK, folder);
    }
}

FolderLock::~FolderLock() { ::close(fd_); }   // closing releases the lock

} // namespace qdx
