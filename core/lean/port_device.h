// A port's device, or the plain file standing in for it, held by one job
// from open to close: both slip programs open, lock, write and close a port
// through this one piece.
#pragma once

#include "core/lean/lock_wait.h"

#include <chrono>
#include <string_view>

namespace qdx {

class PortDevice {
public:
    // LinkToFile: the path is a symbolic link that does not end at a device
    // (a regular file, or nothing): a port is never written through it.
    enum class Open { Ok, Busy, Failed, LinkToFile };
    enum class Write { Ok, Failed, TimedOut };

    struct Options {
        bool device = true;         // a device (else a plain file)
        bool probeOnly = false;     // only ask whether it opens: no lock, no wait
        bool keepFile = false;      // a plain file is not emptied on open
        std::chrono::milliseconds lockWait{30000};
    };
    static constexpr std::chrono::milliseconds kLockPoll = qdx::kLockPoll;

    PortDevice() = default;
    ~PortDevice() { close(); }
    PortDevice(const PortDevice&) = delete;
    PortDevice& operator=(const PortDevice&) = delete;

    // Opens PATH and takes the port: a terminal held exclusively by another
    // job, or a lock another job holds, is waited for up to the lock wait
    // (then Busy). A FIFO opens only when something reads it. A plain file
    // is emptied, but one with other names (hard links) is replaced by a
    // new file instead. Failed sets *err to the errno. A probe that finds
    // the port held by a job is Ok with nothing open.
    Open open(const char* path, const Options& options, int* err);

    // Writes all of BYTES, waiting for a busy device or peer up to TIMEOUT
    // in all. Failed sets *err to the errno (EIO for a hang-up).
    Write write(std::string_view bytes, std::chrono::milliseconds timeout, int* err);

    // Takes an open socket as the port (its writes never raise SIGPIPE).
    void adoptSocket(int fd);

    void close();
    bool isOpen() const { return fd_ >= 0; }
    int fd() const { return fd_; }

private:
    int fd_ = -1;
    bool socket_ = false;
    bool exclusive_ = false;
    bool fifo_ = false;   // its writes never raise SIGPIPE
};

// A new empty file, with permission bits MODE, takes the name PATH (a
// regular file) in one rename, so other names of the old file (hard links)
// keep its bytes. The new file's descriptor (write access, locked as a
// port's job locks it), or -1 with *err the errno; PATH is then unchanged.
int replaceWithEmptyFile(const char* path, unsigned mode, int* err);

} // namespace qdx
