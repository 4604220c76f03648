#include "platform/file_channel.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace qdx {

FileChannel::FileChannel(QString path) : path_(std::move(path)) {}

FileChannel::~FileChannel() { close(); }

bool FileChannel::open() {
    close();
    clearError();
    if (path_.isEmpty()) return fail(QdxError(ErrBadFileName, describeError(ErrBadFileName) + QStringLiteral(" (no file named)")));
    const QByteArray p = QFile::encodeName(path_);
    fd_ = ::open(p.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd_ < 0) return fail(errnoError(errno, path_));
    return true;
}

bool FileChannel::write(QByteArrayView bytes) {
    if (fd_ < 0) return fail(QdxError(ErrBadFileName, describeError(ErrBadFileName) + QStringLiteral(" (") + path_ + QStringLiteral(" is not open)")));
    const char* p = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd_, p, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(errnoError(errno, path_));
        }
        p += n;
        left -= n;
    }
    return true;
}

void FileChannel::close() {
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
}

} // namespace qdx
