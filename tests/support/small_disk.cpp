/*
 * Mounts a size-limited tmpfs over a folder for as long as one SmallDisk lives and detaches it in
 * the destructor. fill writes a ballast file until the disk reports no space, and free shrinks
 * that ballast to give bytes back.
 */
#include "support/small_disk.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace qdxtest {

SmallDisk::SmallDisk(const QString& folder, int kilobytes, Mode mode) : folder_(folder) {
    QDir().mkpath(folder);
    // For example, 64 kilobytes gives "size=64k,mode=0755".
    const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k,mode=0755";
    unsigned long flags = mode == Mode::ReadOnly ? MS_RDONLY : 0;
    if (::mount("qdxtest", QFile::encodeName(folder).constData(), "tmpfs", flags, options.constData()) != 0) {
        why_ = QStringLiteral("cannot mount a tmpfs here (") + QString::fromLocal8Bit(std::strerror(errno)) +
               QStringLiteral("); run as root to test a full or read-only disk");
        return;
    }
    mounted_ = true;
}

SmallDisk::~SmallDisk() {
    // MNT_DETACH lets the unmount go through even while a file on the disk is still open.
    if (mounted_) ::umount2(QFile::encodeName(folder_).constData(), MNT_DETACH);
}

bool SmallDisk::fill() {
    const int fd = ::open(QFile::encodeName(folder_ + QStringLiteral("/ballast")).constData(),
                          O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    char block[4096] = {};
    // Whole pages first, then byte by byte for what a page no longer takes.
    while (::write(fd, block, sizeof block) > 0) {}
    // Single bytes use up what is left after the last whole block no longer fits.
    while (::write(fd, block, 1) > 0) {}
    // True only when the last write stopped for ENOSPC; any other error gives false.
    const bool full = errno == ENOSPC;
    ::close(fd);
    return full;
}

bool SmallDisk::free(qint64 bytes) {
    const QString ballast = folder_ + QStringLiteral("/ballast");
    const qint64 size = QFile(ballast).size();
    // For example, a 65536-byte ballast freed by 4096 is cut to 61440, and asking for more than
    // its size empties it.
    return ::truncate(QFile::encodeName(ballast).constData(), size > bytes ? size - bytes : 0) == 0;
}

} // namespace qdxtest
