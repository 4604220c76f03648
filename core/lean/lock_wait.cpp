/*
 * Asks for an exclusive flock without blocking, retrying at once on EINTR and sleeping `poll`
 * between busy answers until the deadline passes.
 */
#include "core/lean/lock_wait.h"

#include <cerrno>
#include <sys/file.h>
#include <thread>

namespace qdx {

LockWait waitForExclusiveLockUntil(int fd, std::chrono::steady_clock::time_point deadline, std::chrono::milliseconds poll) {
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        // Any error but EWOULDBLOCK counts as Unsupported.
        if (errno != EWOULDBLOCK) return LockWait::Unsupported;
        if (std::chrono::steady_clock::now() >= deadline) return LockWait::Busy;
        std::this_thread::sleep_for(poll);
    }
    return LockWait::Held;
}

} // namespace qdx
