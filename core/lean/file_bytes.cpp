#include "core/lean/file_bytes.h"

#include <cstdio>
#include <string>

namespace qdx {

int appendBytesToFile(const char* path, std::string_view bytes) {
    // An existing file is appended to, as ">>" does; a missing one is made
    // with O_EXCL, which never creates a file through a link left dangling
    // at the path.
    int fd = -1;
    for (int attempt = 0; attempt < 2 && fd < 0; ++attempt) {
        fd = ::open(path, O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY);
        if (fd >= 0 || errno != ENOENT) break;
        fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0644);
        if (fd >= 0 || errno != EEXIST) break;
        // Made by another appender meanwhile (open it again), or a link to
        // no file (EEXIST again).
    }
    if (fd < 0) return errno == EEXIST ? ELOOP : errno;
    std::size_t done = 0;
    int rc = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            rc = errno;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return rc;
}

ReadFileMove moveReadFile(const char* from, const char* to, std::string_view bytes, dev_t device, ino_t inode, int* err) {
    struct stat st {};
    if (::lstat(from, &st) != 0 || st.st_dev != device || st.st_ino != inode) return ReadFileMove::Changed;
    auto failed = [&](int e) {
        *err = e;
        return ReadFileMove::MoveFailed;
    };
    // rename() replaces a file of that name in one step on one file system.
    if (::rename(from, to) == 0) return ReadFileMove::Moved;
    if (errno != EXDEV) return failed(errno);
    const std::string part = std::string(to) + ".part";
    const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return failed(errno);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int e = n < 0 ? errno : EIO;
            ::close(fd);
            ::unlink(part.c_str());
            return failed(e);
        }
        done += static_cast<std::size_t>(n);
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
