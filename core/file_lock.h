// Locks for reading, changing and replacing a file that several programs
// share. A small shared file (the per-user settings files, the INI files):
// each edit holds an exclusive lock on a lock file beside the file
// (".NAME.lock") from its read to the rename of its new copy, so no edit is
// built on a copy another has just replaced. The data file itself cannot
// carry the lock: the rename puts a new file in its place and a lock on the
// old one would guard nothing.
//
// Every wait here has a bound, the wait of the ports: a program stopped
// while it holds a lock holds up the others that long at most.
#pragma once

#include "core/run_error.h"

#include <QString>

#include <chrono>

namespace qdx {

// How long a lock another program holds is waited for: what the installed
// source says (the settings layer installs [PORT] WaitSeconds of the
// per-user settings, the wait of the ports), else 30 seconds.
using LockWaitSource = std::chrono::milliseconds (*)();
void setLockWaitSource(LockWaitSource source);
std::chrono::milliseconds lockWait();

// The failure of a lock (`lock`: a lock file, a folder, the file itself)
// that another program held past the wait, naming the file it guards.
QdxError lockHeldError(const QString& file, const QString& lock);

class FileEditLock {
public:
    // Waits at most `wait` (lockWait() when not given) for another holder.
    // A link at the lock's name, left dangling or naming another file, is
    // replaced by a lock file of its own: never followed, so its target is
    // neither locked nor written. The lock is not held when the lock file
    // cannot be had (a folder or anything but a regular file at its name, a
    // folder that is missing or not writable, a file system without locks)
    // or another holder kept it past the wait; failure() then says why,
    // naming `path`, and the edit must not go on.
    explicit FileEditLock(const QString& path);
    FileEditLock(const QString& path, std::chrono::milliseconds wait);
    ~FileEditLock();
    FileEditLock(const FileEditLock&) = delete;
    FileEditLock& operator=(const FileEditLock&) = delete;

    bool held() const { return fd_ >= 0; }
    const RunError& failure() const { return failure_; }
    // The lock file of `path`: ".NAME.lock" in the file's folder.
    static QString lockPathOf(const QString& path);

private:
    bool removeLinkAt(const QString& path, const QString& lockPath, std::chrono::steady_clock::time_point deadline);

    int fd_ = -1;
    RunError failure_;
};

// An exclusive lock on the folder of `target`, held while it lives. A change
// that reads a file and replaces it (a workbook filled with rows, a link
// replaced by an appending writer's file) holds it from the read to the
// rename, so runs changing one file at once take turns and none overwrites
// what another added. (Appends to a file take the file's own lock:
// appendBytesToFile.) Raises QdxError, naming the folder, when it
// cannot be opened or locked, and naming `target` when another program held
// the lock past the wait (lockWait(), or until `deadline`).
class FolderLock {
public:
    explicit FolderLock(const QString& target);
    FolderLock(const QString& target, std::chrono::steady_clock::time_point deadline);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int fd_ = -1;
};

} // namespace qdx
