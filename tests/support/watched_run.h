// A program run watched for the three ways a read of a bad file goes wrong:
// it waits for ever (a FIFO nobody writes: the run is killed at its
// time-out), it ends by a signal (std::bad_alloc aborts the program), or it
// takes memory without end (/dev/zero, a file of gigabytes: its peak
// resident memory is measured, and the run is killed once it passes a
// bound, so that a test never starves the machine).
#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QStringList>

namespace qdxtest {

struct WatchedRun {
    bool started = false;
    bool timedOut = false;         // killed at the time-out
    bool pastMemoryBound = false;  // killed when its resident memory passed the bound
    int exitCode = -1;             // when it exited
    int signal = 0;                // the signal that ended it
    long peakKb = 0;               // peak resident memory (the program setpriv became included)
    QByteArray out, err;
    bool endedNormally() const { return started && !timedOut && !pastMemoryBound && signal == 0; }
    // What the run came to, for a failure message.
    QByteArray describe() const;
};

// Runs `command` (a program path and its arguments) with `env`, standard
// input empty. The address space is limited to `addressLimitMb` where the
// build allows it (not under the address sanitizer): a program that reads
// without end fails its allocation there, as it would on a till that ran
// out of memory, rather than taking the machine's. Where it is not
// limited, the run is killed once its resident memory passes `killPastKb`.
WatchedRun runWatched(const QStringList& command, const QProcessEnvironment& env, int timeoutMs,
                      long addressLimitMb = 1024, long killPastKb = 1536 * 1024);

} // namespace qdxtest
