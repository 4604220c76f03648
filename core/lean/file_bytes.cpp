#include "core/lean/file_bytes.h"

#include "core/lean/lock_wait.h"

#include <chrono>
#include <cstdio>
#include <string>

namespace qdx {
namespace {

// Appenders of one file take turns, each holding the file's lock for one
// append; a holder past this bound is a stopped process, and the append
// then goes on without the lock.
constexpr std::chrono::milliseconds kAppendLockWait{2000};
constexpr std::chrono::milliseconds kAppendLockPoll{1};

// Takes back the part of an append that went in before its write failed (a
// full disk): the file is cut to the length it had before. Only while it
// has grown by exactly that part: a line that a writer outside the lock
// appended after it is never cut away (the part then stays).
void takeBack(int fd, off_t before, std::size_t written) {
    struct stat now {};
    if (::fstat(fd, &now) != 0 || now.st_size != before + static_cast<off_t>(written)) return;
    const int cut = ::ftruncate(fd, before);
    (void)cut;   // the append has failed and says so either way
}

} // namespace

int writeAllBytes(int fd, std::string_view bytes, std::size_t* written) {
    std::size_t done = 0;
    int rc = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            rc = n < 0 ? errno : EIO;   // no progress: never loop on it
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    if (written) *written = done;
    return rc;
}

int appendBytesToFile(const char* path, std::string_view bytes) {
    // A FIFO would hold the writer until someone reads it, and a device
    // opened for writing may act on the open alone: neither is opened.
    struct stat st {};
    if (::stat(path, &st) == 0 && !S_ISREG(st.st_mode)) return S_ISDIR(st.st_mode) ? EISDIR : kAppendNotRegular;
    // An existing file is appended to, as ">>" does; a missing one is made
    // with O_EXCL, which never creates a file through a link left dangling
    // at the path. O_NONBLOCK keeps a FIFO put there meanwhile from holding
    // the open; the file opened is checked again below.
    constexpr int kFlags = O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    int fd = -1;
    for (int attempt = 0; attempt < 2 && fd < 0; ++attempt) {
        fd = ::open(path, kFlags);
        if (fd >= 0 || errno != ENOENT) break;
        fd = ::open(path, kFlags | O_CREAT | O_EXCL, 0644);
        if (fd >= 0 || errno != EEXIST) break;
        // Made by another appender meanwhile (open it again), or a link to
        // no file (EEXIST again).
    }
    if (fd < 0) {
        // ENXIO: a FIFO nobody reads, or a device without its hardware.
        if (errno == ENXIO) return kAppendNotRegular;
        return errno == EEXIST ? ELOOP : errno;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return kAppendNotRegular;
    }
    // An append goes in whole or not at all: a line cut off by a full disk
    // would have the next line glued to its piece. While this append holds
    // the lock the file grows by its bytes alone, so their length tells
    // what to take back; the lock goes with the descriptor.
    waitForExclusiveLockUntil(fd, std::chrono::steady_clock::now() + kAppendLockWait, kAppendLockPoll);
    if (::fstat(fd, &st) != 0) {
        const int e = errno;
        ::close(fd);
        return e;
    }
    std::size_t written = 0;
    const int rc = writeAllBytes(fd, bytes, &written);
    if (rc != 0 && written > 0) takeBack(fd, st.st_size, written);
    ::close(fd);
    return rc;
}

void trimOversizedFile(const char* path, long long limit, const char* backup, std::chrono::milliseconds wait) {
    // A link at the path is judged by its file and moved as a name, as a
    // look at its size and a rename would.
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return;
    struct stat found {};
    if (::fstat(fd, &found) != 0 || !S_ISREG(found.st_mode) || found.st_size <= limit) {
        ::close(fd);
        return;
    }
    // A run stopped while it trims is waited for only so long: the file
    // then stays as it is until a later start.
    if (waitForExclusiveLockUntil(fd, std::chrono::steady_clock::now() + wait) != LockWait::Held) {
        ::close(fd);
        return;
    }
    // Another run may have trimmed it while this one waited, and begun a
    // new file at the path.
    struct stat now {};
    if (::stat(path, &now) == 0 && now.st_dev == found.st_dev && now.st_ino == found.st_ino) {
        if (backup) ::rename(path, backup);
        else ::unlink(path);
    }
    ::close(fd);
}

ReadFileMove moveReadFile(const char* from, const char* to, std::string_view bytes, dev_t device, ino_t inode, int* err) {
    struct stat st {};
    if (::lstat(from, &st) != 0 || st.st_dev != device || st.st_ino != inode) return ReadFileMove::Changed;
    auto failed = [&](int e) {
        *err = e;
        return ReadFileMove::MoveFailed;
    };
    // rename() replaces a file of that name in one step on one file system.
    if (::rename(from, to) == 0) {
        // Onto a name of the same file (a hard link) rename does nothing:
        // the first name is removed, so the file is in BAK alone.
        struct stat left {}, moved {};
        if (::lstat(from, &left) == 0 && ::lstat(to, &moved) == 0 && left.st_dev == moved.st_dev &&
            left.st_ino == moved.st_ino && ::unlink(from) != 0 && errno != ENOENT) {
            *err = errno;
            return ReadFileMove::RemoveFailed;
        }
        return ReadFileMove::Moved;
    }
    if (errno != EXDEV) return failed(errno);
    // The copy is written beside `to` under a name of its own: two moves of
    // same-named slips at once never write into one file.
    std::string part;
    int fd = -1;
    for (unsigned n = 0; fd < 0 && n < 100; ++n) {
        part = std::string(to) + "." + std::to_string(::getpid()) + "-" + std::to_string(n) + ".part";
        fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return failed(errno);
    if (const int e = writeAllBytes(fd, bytes)) {
        ::close(fd);
        ::unlink(part.c_str());
        return failed(e);
    }
    if (::close(fd) != 0 || ::rename(part.c_str(), to) != 0) {
        const int e = errno;
        ::unlink(part.c_str());
        return failed(e);
    }
    if (::unlink(from) != 0) {
        *err = errno;
        return ReadFileMove::RemoveFailed;
    }
    return ReadFileMove::Moved;
}

} // namespace qdx
