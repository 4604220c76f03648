/*
 * Opens the path for writing without following a link and without blocking, then takes one of two
 * routes by what it is: a character device keeps that descriptor, and a regular file is opened
 * again through PortDevice, which locks it for the job. write loops over whichever descriptor is
 * open until every byte is out. open calls close first, so a channel can be opened again.
 */
#include "platform/file_channel.h"

#include "platform/port_channel.h"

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
    // A device node keeps this descriptor, with O_NONBLOCK cleared so that a busy printer makes
    // writes wait instead of failing with EAGAIN.
    if (S_ISCHR(st.st_mode)) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        device_ = fd;
        return true;
    }
    ::close(fd);
    // The probe descriptor is already closed here, so a FIFO, socket or folder is refused without
    // leaking it.
    if (!S_ISREG(st.st_mode))
        return fail(QdxError(ErrBadFileName, describeError(ErrBadFileName) + QStringLiteral(" (") + path_ +
                                                 QStringLiteral(" is neither a regular file nor a device)")));
    // Taken as a port's file is: locked for the job, then emptied.
    PortDevice::Options options;
    options.device = false;
    options.lockWait = portLockWait();
    int err = 0;
    switch (file_.open(p.constData(), options, &err)) {
    case PortDevice::Open::Ok: return true;
    // Busy means another job still held the lock when the port's lock wait ran out.
    case PortDevice::Open::Busy: return fail(portBusyError(path_, path_));
    case PortDevice::Open::LinkToFile: err = ELOOP; break;   // a link put in the file's place
    case PortDevice::Open::Failed: break;
    }
    return fail(errnoError(err, path_));
}

bool FileChannel::write(QByteArrayView bytes) {
    if (!isOpen()) return fail(QdxError(ErrBadFileName, describeError(ErrBadFileName) + QStringLiteral(" (") + path_ + QStringLiteral(" is not open)")));
    const int fd = file_.isOpen() ? file_.fd() : device_;
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, static_cast<size_t>(bytes.size() - done));
        if (n > 0) { done += n; continue; }
        if (n < 0 && errno == EINTR) continue;
        // A write of 0 bytes with bytes left sets no errno, so it is reported as EIO.
        return fail(errnoError(n < 0 ? errno : EIO, path_));
    }
    return true;
}

void FileChannel::close() {
    file_.close();
    if (device_ >= 0) ::close(device_);
    device_ = -1;
}

} // namespace qdx
