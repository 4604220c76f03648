// A small tmpfs mounted for one test, to make a full or a read-only disk
// real. Mounting needs root (or CAP_SYS_ADMIN); where it is not allowed the
// disk says why, and the test skips with that reason.
#pragma once

#include <QString>

namespace qdxtest {

class SmallDisk {
public:
    enum class Mode { Writable, ReadOnly };
    // Mounts a tmpfs of `kilobytes` at `folder` (made when missing).
    SmallDisk(const QString& folder, int kilobytes, Mode mode = Mode::Writable);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    const QString& why() const { return why_; }
    const QString& path() const { return folder_; }
    // Fills the disk to the last byte with a file of its own, `ballast`.
    bool fill();
    // Frees `bytes` of the ballast again.
    bool free(qint64 bytes);

private:
    QString folder_, why_;
    bool mounted_ = false;
};

} // namespace qdxtest
