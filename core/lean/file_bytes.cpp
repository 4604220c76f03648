#include "core/lean/file_bytes.h"

namespace qdx {

int appendBytesToFile(const char* path, std::string_view bytes) {
    const int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return errno;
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

} // namespace qdx
