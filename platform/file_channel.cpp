#include "platform/file_channel.h"

#include "core/lean/port_device.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qdx {

FileChannel::FileChannel(QString path) : path_(std::move(path)) {}

FileChannel::~FileChannel() { close(); }

bool FileChannel::open() {
    close();
    clearError();
    if (path_.isEmpty()) return fail(QdxError(ErrBadFileName, describeError(ErrBadFileName) + QStringLiteral(" (no file named)")));
    const QByteArray p = QFile::encodeName(path_);
    // O_NONBLOCK: a FIFO put in the file's place must not hang the open.
    const int fd = ::open(p.constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) return fail(errnoError(errno, path_));
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int e = errno;
        ::close(fd);
        return fail(errnoError(e, path_));
    }
    if (S_ISREG(st.st_mode) && st.st_nlink > 1) {
        // Emptied in place, the file's other names (hard links) would lose
        // their bytes too: a new file takes this name alone.
        int e = 0;
        const int fresh = replaceWithEmptyFile(p.constData(), st.st_mode & 07777, &e);
        ::close(fd);
        if (fresh < 0) return fail(errnoError(e, path_));
        fd_ = fresh;
        return true;
    }
    if (S_ISREG(st.st_mode)) {
        if (::ftruncate(fd, 0) != 0) {
            const int e = errno;
            ::close(fd);
            return fail(errnoError(e, path_));
        }
        // Writes of a regular file wait as usual.
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    } else if (S_ISCHR(st.st_mode)) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    } else {
        ::close(fd);
        return fail(QdxError(ErrBadFileName, describeError(ErrBadFileName) + QStringLiteral(" (") + path_ +
                                                 QStringLiteral(" is neither a regular file nor a device)")));
    }
    fd_ = fd;
    return true;
}

bool FileChannel::write(QByteArrayView bytes) {
    if (fd_ < 0) return fail(QdxError(ErrBadFileName, describeError(ErrBadFileName) + QStringLiteral(" (") + path_ + QStringLiteral(" is not open)")));
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd_, bytes.data() + done, static_cast<size_t>(bytes.size() - done));
        if (n > 0) { done += n; continue; }
        if (n < 0 && errno == EINTR) continue;
        return fail(errnoError(n < 0 ? errno : EIO, path_));
    }
    return true;
}

void FileChannel::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

} // namespace qdx
