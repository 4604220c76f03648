#include "core/lean/file_bytes.h"

#include "core/lean/lock_wait.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <sys/resource.h>

namespace qdx {
namespace {

constexpr std::chrono::milliseconds kAppendLockPoll{1};
// A file replaced at its path (a trim) again and again while an append
// waits for it is opened again this often at most.
constexpr int kAppendReopens = 3;

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Opens the file at `path` for appending into *FD; 0, errno or
// kAppendNotRegular.
int openForAppend(const char* path, const AppendRules& rules, int* out) {
    // A FIFO would hold the writer until someone reads it, and a device
    // opened for writing may act on the open alone: neither is opened.
    struct stat st {};
    const int found = rules.followFinalLink ? ::stat(path, &st) : ::lstat(path, &st);
    if (found == 0 && S_ISLNK(st.st_mode)) return ELOOP;
    if (found == 0 && !S_ISREG(st.st_mode)) return S_ISDIR(st.st_mode) ? EISDIR : kAppendNotRegular;
    // An existing file is appended to, as ">>" does; a missing one is made
    // with O_EXCL, which never creates a file through a link left dangling
    // at the path. O_NONBLOCK keeps a FIFO put there meanwhile from holding
    // the open; the file opened is checked again below.
    const int flags = O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (rules.followFinalLink ? 0 : O_NOFOLLOW);
    int fd = -1;
    for (int attempt = 0; attempt < 2 && fd < 0; ++attempt) {
        fd = ::open(path, flags);
        if (fd >= 0 || errno != ENOENT) break;
        fd = ::open(path, flags | O_CREAT | O_EXCL, rules.createMode);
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
    *out = fd;
    return 0;
}

// True while `path` still names the file open at FD: a trim may have moved
// or removed it while the append waited for its lock.
bool stillNamed(const char* path, int fd, bool followFinalLink) {
    struct stat held {}, named {};
    if (::fstat(fd, &held) != 0) return true;   // nothing better to open
    const int found = followFinalLink ? ::stat(path, &named) : ::lstat(path, &named);
    return found == 0 && sameFile(held, named);
}

// Writes the bytes at the end of FD (held under its lock). The room is
// reserved first, so a full disk or a quota stops the append before its
// first byte and never halfway: nothing ever has to be cut away again,
// which could take another writer's bytes with it. A file system that
// reserves no room is written as it is.
int writeReserved(int fd, std::string_view bytes) {
    if (bytes.empty()) return 0;
    struct stat st {};
    if (::fstat(fd, &st) != 0) return errno;
    // The file-size limit is checked by writes alone, which would take the
    // part below it: the whole append is refused before its first byte.
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        static_cast<unsigned long long>(st.st_size) + bytes.size() > static_cast<unsigned long long>(limit.rlim_cur))
        return EFBIG;
    int r = 0;
    do r = ::fallocate(fd, FALLOC_FL_KEEP_SIZE, st.st_size, static_cast<off_t>(bytes.size()));
    while (r != 0 && errno == EINTR);
    if (r != 0 && errno != EOPNOTSUPP && errno != ENOSYS) return errno;
    return writeAllBytes(fd, bytes);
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

void takeFileSizeLimitAsWriteError() { ::signal(SIGXFSZ, SIG_IGN); }

int appendBytesToFile(const char* path, std::string_view bytes) { return appendBytesToFile(path, bytes, AppendRules{}); }

int appendBytesToFile(const char* path, std::string_view bytes, const AppendRules& rules) {
    // Every appender of one file takes turns through the file's own lock,
    // held for one append: no append is copied and put back, so none can
    // drop another's bytes.
    const auto deadline = std::chrono::steady_clock::now() + rules.lockWait;
    int fd = -1;
    for (int opened = 0;; ++opened) {
        if (const int e = openForAppend(path, rules, &fd)) return e;
        const LockWait got = waitForExclusiveLockUntil(fd, deadline, kAppendLockPoll);
        if (got == LockWait::Busy && !rules.goOnUnlocked) {
            ::close(fd);
            return kAppendLockBusy;
        }
        // A trim moves or removes the file under its lock: an append that
        // waited for it goes into the file the path names now.
        if (opened == kAppendReopens || stillNamed(path, fd, rules.followFinalLink)) break;
        ::close(fd);
    }
    if (rules.fixedMode >= 0) ::fchmod(fd, static_cast<mode_t>(rules.fixedMode));
    int rc = writeReserved(fd, bytes);
    if (rc == 0 && rules.sync && ::fsync(fd) != 0) rc = errno;
    ::close(fd);   // the lock goes with the descriptor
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

namespace {

// The folder part of PATH ("." when it has none) and its last part.
void splitPath(const char* path, std::string* folder, std::string* name) {
    const std::string p(path);
    const std::size_t slash = p.rfind('/');
    if (slash == std::string::npos) {
        *folder = ".";
        *name = p;
        return;
    }
    *folder = slash == 0 ? std::string("/") : p.substr(0, slash);
    *name = p.substr(slash + 1);
}

} // namespace

bool sameFolderEntry(const char* a, const char* b) {
    std::string folderA, nameA, folderB, nameB;
    splitPath(a, &folderA, &nameA);
    splitPath(b, &folderB, &nameB);
    struct stat inA {}, inB {};
    return !nameA.empty() && nameA == nameB && ::stat(folderA.c_str(), &inA) == 0 && ::stat(folderB.c_str(), &inB) == 0 &&
           sameFile(inA, inB);
}

ReadFileMove moveReadFile(const char* from, const char* to, std::string_view bytes, dev_t device, ino_t inode, int* err) {
    struct stat st {};
    if (::lstat(from, &st) != 0 || st.st_dev != device || st.st_ino != inode) return ReadFileMove::Changed;
    // Already its own place there: a rename onto itself changes nothing,
    // and removing "the first name" would remove the file.
    if (sameFolderEntry(from, to)) return ReadFileMove::InPlace;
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
