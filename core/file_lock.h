// Locks for reading, changing and replacing a file that several programs
// share. A small shared file (the per-user settings files, the INI files):
// each edit holds an exclusive lock on a lock file beside the file
// (".NAME.lock") from its read to the rename of its new copy, so no edit is
// built on a copy another has just replaced. The data file itself cannot
// carry the lock: the rename puts a new file in its place and a lock on the
// old one would guard nothing.
#pragma once

#include <QString>

namespace qdx {

class FileEditLock {
public:
    // Waits until the lock is free. A lock file that cannot be made (a
    // folder that is missing or not writable, a link at its name) leaves the
    // edit unlocked: the edit's own write then fails or stands alone.
    explicit FileEditLock(const QString& path);
    ~FileEditLock();
    FileEditLock(const FileEditLock&) = delete;
    FileEditLock& operator=(const FileEditLock&) = delete;

    bool held() const { return fd_ >= 0; }
    // The lock file of `path`: ".NAME.lock" in the file's folder.
    static QString lockPathOf(const QString& path);

private:
    int fd_ = -1;
};

// An exclusive lock on the folder of `target`, held while it lives. A change
// that reads a file and replaces it (an append) holds it from the read to
// the rename, so runs changing one file at once take turns and none
// overwrites what another added. Raises QdxError when the folder cannot be
// opened.
class FolderLock {
public:
    explicit FolderLock(const QString& target);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int fd_ = -1;
};

} // namespace qdx
