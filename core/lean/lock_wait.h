// Waiting for an exclusive advisory lock (flock) on an open file, without
// Qt: the ports, the slips, the log trims and log appends of both slip
// programs, the lock files of the settings and INI files, the folder locks,
// the appends of back-ups and the program updates all wait through this one
// routine, each with a bound.
#pragma once

#include <chrono>

namespace qdx {

// How often a bounded wait asks again.
inline constexpr std::chrono::milliseconds kLockPoll{50};
// The wait for a lock another program holds when [PORT] WaitSeconds of the
// per-user settings does not say otherwise.
inline constexpr std::chrono::milliseconds kDefaultLockWait{30000};

// Held: the lock is FD's. Busy: another holder kept it past DEADLINE.
// Unsupported: the file system takes no locks on this file (a port then
// goes on unlocked; an edit of a shared file does not).
// `poll` is how often it asks again: short for a lock that is held only
// for one write.
enum class LockWait { Held, Busy, Unsupported };
LockWait waitForExclusiveLockUntil(int fd, std::chrono::steady_clock::time_point deadline,
                                   std::chrono::milliseconds poll = kLockPoll);

} // namespace qdx
