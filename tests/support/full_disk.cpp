/*
 * Mounts a size-limited tmpfs for a test, fills it to the last byte with one filler file, frees it
 * again, and builds CR LF line data of an exact size. The constructor either mounts and sets
 * mounted_ or records the reason in why_; only a mounted folder is unmounted by the destructor.
 * fill and free work on the same file name inside the folder, so free removes exactly what fill
 * wrote.
 */
#include "support/full_disk.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace qdxtest {

namespace {
const QString kFiller = QStringLiteral("filler");
}

SmallTmpfs::SmallTmpfs(const QString& folder, qint64 bytes, Mode mode) : folder_(folder) {
    QDir().mkpath(folder);
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
    if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV | (mode == Mode::ReadOnly ? MS_RDONLY : 0UL), options.constData()) == 0) {
        mounted_ = true;
        return;
    }
    // errno is saved first because strerror and the string building may change it.
    const int e = errno;
    why_ = QStringLiteral("cannot mount a tmpfs at %1: %2%3")
               .arg(folder, QString::fromLocal8Bit(std::strerror(e)),
                    e == EPERM ? QStringLiteral(" (mounting needs root or CAP_SYS_ADMIN)") : QString());
}

SmallTmpfs::~SmallTmpfs() {
    // Lazily: a child that still holds a file in it cannot keep it mounted.
    if (mounted_) ::umount2(QFile::encodeName(folder_).constData(), MNT_DETACH);
}

bool SmallTmpfs::fill() {
    const int fd = ::open(QFile::encodeName(path(kFiller)).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    static const QByteArray block(65536, 'F');
    // Big blocks first, then single bytes for what a block no longer fits.
    for (qsizetype size : {block.size(), qsizetype(1)}) {
        for (;;) {
            const ssize_t n = ::write(fd, block.constData(), static_cast<size_t>(size));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                // Any error but a full disk, such as a refusal on a read-only mount, fails fill.
                if (errno != ENOSPC) {
                    ::close(fd);
                    return false;
                }
                break;
            }
        }
    }
    ::close(fd);
    return true;
}

void SmallTmpfs::free() { QFile::remove(path(kFiller)); }

// Example: size 25 gives two 10-byte lines with 5 dashes in front, "-----old line\r\nold
// line\r\n"; a size under 10 gives dashes only, with no line end.
QByteArray linesOfSize(qsizetype size) {
    static const QByteArray line = "old line\r\n";
    QByteArray b;
    while (b.size() + line.size() <= size) b += line;
    // What is left lengthens the first line.
    return QByteArray(size - b.size(), '-') + b;
}

} // namespace qdxtest
