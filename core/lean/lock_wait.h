// Waiting for an exclusive advisory lock (flock) on an open file, without
// Qt: the ports, the slips, the log trims and log appends of both slip
// programs, and the lock files of the settings and INI files, wait through
// these two.
#pragma once

#include <chrono>

namespace qdx {

// How often a bounded wait asks again.
inline constexpr std::chrono::milliseconds kLockPoll{50};

// Waits as long as it takes for the lock on FD; 0, or the errno of a
// failure (an interrupted wait goes on).
int waitForExclusiveLock(int fd);

// Held: the lock is FD's. Busy: another holder kept it past DEADLINE.
// Unsupported: the file system takes no locks, so the caller goes on
// unlocked. `poll` is how often it asks again: short for a lock that is
// held only for one write.
enum class LockWait { Held, Busy, Unsupported };
LockWait waitForExclusiveLockUntil(int fd, std::chrono::steady_clock::time_point deadline,
                                   std::chrono::milliseconds poll = kLockPoll);

} // namespace qdx
