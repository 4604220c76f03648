// A run's hold on the slip it read. Taken once the run holds its port (or
// before it opens its job), it locks the slip file (flock) and checks that
// the slip's path still names the file that was read; it is kept until the
// slip has moved into BAK. Two runs of one slip started at once (a till
// that retries) print it once: the later run waits for the lock, finds the
// slip gone into BAK and sends nothing. A slip printed again from BAK stays
// where it is: a run that had to wait for another run's claim on it takes
// it as printed by that run, so that two runs started at once still print
// it once, while one started after another has ended prints it again.
#pragma once

#include <chrono>
#include <sys/types.h>

namespace qdx {

class SlipClaim {
public:
    // Gone: the path names no file, or another file than the one read
    // (moved into BAK by another run, or replaced). Busy: another run held
    // the slip past the wait.
    enum class Take { Held, Gone, Busy };

    SlipClaim() = default;
    ~SlipClaim() { release(); }
    SlipClaim(const SlipClaim&) = delete;
    SlipClaim& operator=(const SlipClaim&) = delete;

    // PATH as the slip was read, DEVICE and INODE of the file read;
    // `staysInPlace` when PATH is the slip's own place in BAK, where its
    // print leaves it (Gone after a wait for another run's claim).
    Take take(const char* path, dev_t device, ino_t inode, std::chrono::milliseconds wait, bool staysInPlace = false);
    // True while the claim is held and PATH still names the claimed file
    // (another program may still remove or replace it while a run waits
    // for its port).
    bool stillAt(const char* path) const;
    void release();

private:
    int fd_ = -1;
    dev_t device_ = 0;
    ino_t inode_ = 0;
};

} // namespace qdx
