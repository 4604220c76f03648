#include "core/lean/slip_claim.h"

#include "core/lean/lock_wait.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qdx {

namespace {

bool sameFile(const struct stat& st, dev_t device, ino_t inode) { return st.st_dev == device && st.st_ino == inode; }

} // namespace

SlipClaim::Take SlipClaim::take(const char* path, dev_t device, ino_t inode, std::chrono::milliseconds wait, bool staysInPlace) {
    release();
    const auto deadline = std::chrono::steady_clock::now() + wait;
    // The slip was read without following a final link; a link or a FIFO
    // put in its place since is another file.
    const int fd = ::open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return Take::Gone;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !sameFile(st, device, inode)) {
        ::close(fd);
        return Take::Gone;
    }
    // Without locks on the file system the path alone is checked.
    const bool waited = waitForExclusiveLockUntil(fd, std::chrono::steady_clock::now()) == LockWait::Busy;
    if (waited && waitForExclusiveLockUntil(fd, deadline) == LockWait::Busy) {
        ::close(fd);
        return Take::Busy;
    }
    // The run that held a slip that stays in place has printed it there;
    // had that run failed, the slip is still there for the next run.
    if (waited && staysInPlace) {
        ::close(fd);
        return Take::Gone;
    }
    // The run that held it may have moved it into BAK meanwhile.
    if (::lstat(path, &st) != 0 || !sameFile(st, device, inode)) {
        ::close(fd);
        return Take::Gone;
    }
    fd_ = fd;
    device_ = device;
    inode_ = inode;
    return Take::Held;
}

bool SlipClaim::stillAt(const char* path) const {
    struct stat st {};
    return fd_ >= 0 && ::lstat(path, &st) == 0 && sameFile(st, device_, inode_);
}

void SlipClaim::release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

} // namespace qdx
