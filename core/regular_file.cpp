#include "core/regular_file.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qdx {

FileRead readRegularFile(const QByteArray& path, qint64 maxBytes, FinalLink link) {
    FileRead r;
    int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    if (link == FinalLink::Refuse) flags |= O_NOFOLLOW;
    const int fd = path.isEmpty() ? -1 : ::open(path.constData(), flags);
    if (fd < 0) {
        r.err = path.isEmpty() ? ENOENT : errno;
        // O_NOFOLLOW on a final link fails with ELOOP: a link is not a
        // regular file.
        if (r.err == ELOOP && link == FinalLink::Refuse) r.status = FileRead::Status::NotRegular;
        else if (r.err == ENOENT || r.err == ENOTDIR) r.status = FileRead::Status::Missing;
        else r.status = FileRead::Status::Failed;
        return r;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        r.err = errno;
        ::close(fd);
        return r;
    }
    r.device = st.st_dev;
    r.inode = st.st_ino;
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        r.status = FileRead::Status::NotRegular;
        return r;
    }
    if (st.st_size > maxBytes) {
        ::close(fd);
        r.status = FileRead::Status::TooLarge;
        return r;
    }
    // The size may change while the file is read: read to its end, but never
    // past the limit.
    r.bytes.reserve(static_cast<qsizetype>(st.st_size));
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            r.err = errno;
            ::close(fd);
            r.bytes.clear();
            return r;
        }
        if (n == 0) break;
        if (r.bytes.size() + n > maxBytes) {
            ::close(fd);
            r.bytes.clear();
            r.status = FileRead::Status::TooLarge;
            return r;
        }
        r.bytes.append(buf, n);
    }
    ::close(fd);
    r.status = FileRead::Status::Ok;
    return r;
}

FileRead readRegularFile(const QString& path, qint64 maxBytes, FinalLink link) {
    return readRegularFile(QFile::encodeName(path), maxBytes, link);
}

RunError fileReadError(const FileRead& r, const QString& shown, qint64 maxBytes) {
    switch (r.status) {
    case FileRead::Status::Ok: return {};
    case FileRead::Status::Missing: return errnoError(r.err ? r.err : ENOENT, shown).error();
    case FileRead::Status::NotRegular:
        return {ErrBadFileName, describeError(ErrBadFileName) + QStringLiteral(" (") + shown + QStringLiteral(": not a regular file)")};
    case FileRead::Status::TooLarge:
        return {ErrPathFileAccess, describeError(ErrPathFileAccess) + QStringLiteral(" (") + shown +
                                       QStringLiteral(": larger than %1 bytes)").arg(maxBytes)};
    case FileRead::Status::Failed: break;
    }
    return errnoError(r.err ? r.err : EIO, shown).error();
}

bool stillSameFile(const QByteArray& path, const FileRead& r) {
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0 && st.st_dev == r.device && st.st_ino == r.inode;
}

} // namespace qdx
