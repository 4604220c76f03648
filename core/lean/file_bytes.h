// Whole small files as bytes, without Qt: the reading of slips, settings
// and INI files, and the append of log lines, shared by the Qt program and
// the plain serial program.
#pragma once

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace qdx {

// Missing only when no entry of that name exists: a link to nothing is
// Failed with ENOENT, a link loop Failed with ELOOP. NotText: a read of
// text (readWholeTextFile) found bytes that are no text of the file's kind.
enum class FileReadStatus { Ok, Missing, NotRegular, TooLarge, Failed, NotText };

// What a read gave: `Buffer` is a byte buffer with size(), append(p, n),
// reserve() and clear() (std::string or QByteArray).
template <typename Buffer> struct FileBytesRead {
    FileReadStatus status = FileReadStatus::Failed;
    Buffer bytes;
    int err = 0;          // errno of a failed open or read
    dev_t device = 0;     // identity of the file that was read
    ino_t inode = 0;
    mode_t mode = 0;      // its type and permission bits
};

// Whether the folder holds an entry of that name, whatever it is (a link to
// nothing too): a name that is there is never a missing file.
inline bool hasEntry(const char* path) {
    struct stat st {};
    return path && *path && ::lstat(path, &st) == 0;
}

// A file opened for reading as every reader of the programs opens one:
// without blocking (a FIFO with no writer would hold the reader), a regular
// file only. `fd` is open only when `status` is Ok; `st` is what fstat gave.
struct OpenedForReading {
    FileReadStatus status = FileReadStatus::Failed;
    int fd = -1;
    int err = 0;
    struct stat st {};
};

// Opens `path` for reading (OpenedForReading). Missing only when no entry of
// that name exists; with `refuseFinalLink` a path whose last part is a
// symbolic link is not followed and counts as not a regular file. Readers
// that stream a file larger than any whole read (a program file of an
// update) open it here too.
inline OpenedForReading openForReading(const char* path, bool refuseFinalLink) {
    OpenedForReading o;
    int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    if (refuseFinalLink) flags |= O_NOFOLLOW;
    const int fd = (!path || !*path) ? -1 : ::open(path, flags);
    if (fd < 0) {
        o.err = (!path || !*path) ? ENOENT : errno;
        // O_NOFOLLOW on a final link fails with ELOOP: a link is not a
        // regular file.
        if (o.err == ELOOP && refuseFinalLink) o.status = FileReadStatus::NotRegular;
        else if ((o.err == ENOENT || o.err == ENOTDIR) && !hasEntry(path)) o.status = FileReadStatus::Missing;
        else o.status = FileReadStatus::Failed;
        return o;
    }
    if (::fstat(fd, &o.st) != 0) {
        o.err = errno;
        ::close(fd);
        return o;
    }
    if (!S_ISREG(o.st.st_mode)) {
        ::close(fd);
        o.status = FileReadStatus::NotRegular;
        return o;
    }
    o.fd = fd;
    o.status = FileReadStatus::Ok;
    return o;
}

// Reads the whole file at `path` (bytes as the file system takes them), a
// regular file only (a FIFO would block, /dev/zero never ends), at most
// `maxBytes`, opened by openForReading.
template <typename Buffer>
void readWholeFile(const char* path, long long maxBytes, bool refuseFinalLink, FileBytesRead<Buffer>& r) {
    const OpenedForReading o = openForReading(path, refuseFinalLink);
    r.status = o.status;
    r.err = o.err;
    r.device = o.st.st_dev;
    r.inode = o.st.st_ino;
    r.mode = o.st.st_mode;
    if (o.fd < 0) return;
    r.status = FileReadStatus::Failed;   // until the whole file is read
    const int fd = o.fd;
    const struct stat& st = o.st;
    if (st.st_size > maxBytes) {
        ::close(fd);
        r.status = FileReadStatus::TooLarge;
        return;
    }
    // The size may change while the file is read: read to its end, but never
    // past the limit.
    r.bytes.reserve(static_cast<decltype(r.bytes.size())>(st.st_size));
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            r.err = errno;
            ::close(fd);
            r.bytes.clear();
            return;
        }
        if (n == 0) break;
        if (static_cast<long long>(r.bytes.size()) + n > maxBytes) {
            ::close(fd);
            r.bytes.clear();
            r.status = FileReadStatus::TooLarge;
            return;
        }
        r.bytes.append(buf, static_cast<decltype(r.bytes.size())>(n));
    }
    ::close(fd);
    r.status = FileReadStatus::Ok;
}

// Why `bytes` are no text of a settings or text file (Big5, UTF-8 or
// ASCII): UTF-16, known by its byte-order mark or by NUL bytes, or any NUL
// byte; nullptr for text.
inline const char* notTextReason(std::string_view bytes) {
    if (bytes.size() >= 2 && ((bytes[0] == '\xFF' && bytes[1] == '\xFE') || (bytes[0] == '\xFE' && bytes[1] == '\xFF')))
        return "UTF-16 text";
    if (bytes.find('\0') != std::string_view::npos) return "a NUL byte, no text";
    return nullptr;
}

// readWholeFile for a settings or text file: bytes that are no text
// (notTextReason) are NotText, and nothing of them is kept.
template <typename Buffer>
void readWholeTextFile(const char* path, long long maxBytes, bool refuseFinalLink, FileBytesRead<Buffer>& r) {
    readWholeFile(path, maxBytes, refuseFinalLink, r);
    if (r.status != FileReadStatus::Ok) return;
    if (!notTextReason(std::string_view(r.bytes.data(), static_cast<std::size_t>(r.bytes.size())))) return;
    r.bytes.clear();
    r.status = FileReadStatus::NotText;
}

// Writes all of `bytes` to FD; 0, or the errno of the write that failed
// (EIO for one that made no progress), with `written`, when given, the
// bytes that went in before it.
int writeAllBytes(int fd, std::string_view bytes, std::size_t* written = nullptr);

// What appendBytesToFile gives for a path that names no regular file (a
// FIFO, a device, a socket): never an errno.
inline constexpr int kAppendNotRegular = -1;
// What it gives when another holder kept the file's lock past the wait and
// the rules do not go on without it.
inline constexpr int kAppendLockBusy = -2;

// How an append treats the file at its path.
struct AppendRules {
    // A link to an existing file is appended through (as ">>" does); a
    // link to no file is never followed to create one (ELOOP). Without it
    // any link at the path gives ELOOP, with nothing written.
    bool followFinalLink = true;
    mode_t createMode = 0644;   // of a file the append creates (the umask applies)
    int fixedMode = -1;         // when set, the file is given this mode whatever the umask
    // The wait for the file's lock; past it the append goes on without the
    // lock (the holder has stopped), or gives kAppendLockBusy.
    std::chrono::milliseconds lockWait{2000};
    bool goOnUnlocked = true;
    bool sync = false;          // fsync before the lock is let go
};

// Takes SIGXFSZ (ignored) for the whole process: a write past the file-size
// limit (ulimit -f) then fails with EFBIG, a write error as a full disk
// gives, where the signal's default would end the program halfway through
// a run. Called first thing in every program; kept across exec.
void takeFileSizeLimitAsWriteError();

// Appends the bytes to the file (created when missing), whole or not at
// all; 0, errno, kAppendNotRegular or kAppendLockBusy. Every append of the
// programs to a file (the log lines and error records, WriteTEXT and
// WriteStrCode, the appending back-ups and CSV files) takes turns with the
// others under the file's own lock (flock), held for one append, so lines
// never interleave and none is lost; none copies the file and puts it back.
// An append that waited while a trim moved or removed the file opens the
// file the path names now. The room is reserved (fallocate) before the
// first byte: a full disk or a quota stops the append with nothing written,
// and nothing is ever cut away again, so a line another writer appended
// meanwhile, outside the lock too, always stays. Bytes that would take the
// file past the process's file-size limit (which a reservation does not
// heed) are refused whole too (EFBIG). (A file system that reserves no
// room is written without: a write that fails partway there leaves the
// part that went in.) Only a regular file is written: a FIFO
// (with or without a reader) or a device at the path is refused without
// writing or waiting.
int appendBytesToFile(const char* path, std::string_view bytes, const AppendRules& rules);
// With the rules of the log lines: links followed, created 0644, the lock
// waited for two seconds at most.
int appendBytesToFile(const char* path, std::string_view bytes);

// The start-up trim of a log or error file that has grown past `limit`
// bytes: moved to `backup` (an older back-up is replaced), or deleted when
// `backup` is null. Runs started at once trim the file once: a trim takes
// a lock on the file it found and acts only while the path still names
// that file, so a file another run began after its own trim is never moved
// over the back-up or deleted. A trim waits at most `wait` for another
// run's, then leaves the file as it is. An append that opened the file
// before the trim and wrote before it took the lock lands in the back-up;
// one still waiting for the lock goes into the new file at the path. Every
// failure is ignored.
void trimOversizedFile(const char* path, long long limit, const char* backup, std::chrono::milliseconds wait);

// Whether paths A and B name one folder entry, however they spell it: the
// same last part in one folder (their folders compared as the files they
// lead to, links followed). Two hard links of one file are two entries.
bool sameFolderEntry(const char* a, const char* b);

// How moving a file that was read (into BAK) ended.
enum class ReadFileMove { Moved, InPlace, Changed, MoveFailed, RemoveFailed };

// Moves the file at `from`, when it is still the file that was read
// (`device`/`inode`; a path that now names another file or a link is
// Changed and left alone), to `to`, replacing a file of that name; when
// `to` is already a name of that file (a hard link), `from` is removed.
// When `from` and `to` are one folder entry (a slip printed again from
// BAK) nothing moves: InPlace.
// Across file systems `bytes` (what was read) are written beside `to`, in
// a file of this move's own ("TO.PID-N.part"), and put in its place, then
// `from` is removed. MoveFailed and RemoveFailed set *err.
ReadFileMove moveReadFile(const char* from, const char* to, std::string_view bytes, dev_t device, ino_t inode, int* err);

} // namespace qdx
