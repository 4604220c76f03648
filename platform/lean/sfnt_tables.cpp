#include "platform/lean/sfnt_tables.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qdx::lean {
namespace {

std::uint32_t be32(const unsigned char* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}
std::uint16_t be16(const unsigned char* p) { return std::uint16_t(p[0] << 8 | p[1]); }

constexpr std::uint32_t tagOf(const char* t) {
    return std::uint32_t(static_cast<unsigned char>(t[0])) << 24 | std::uint32_t(static_cast<unsigned char>(t[1])) << 16 |
           std::uint32_t(static_cast<unsigned char>(t[2])) << 8 | static_cast<unsigned char>(t[3]);
}

// Exactly `n` bytes at `at`, or false.
bool readAt(int fd, std::uint64_t at, void* into, std::size_t n) {
    auto* p = static_cast<char*>(into);
    while (n > 0) {
        const ssize_t got = ::pread(fd, p, n, static_cast<off_t>(at));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        p += got;
        at += std::uint64_t(got);
        n -= std::size_t(got);
    }
    return true;
}

// More tables than any font has: a larger count is a damaged file.
constexpr std::uint32_t kMaxTables = 1024;
constexpr std::uint32_t kMaxFaces = 65536;

} // namespace

SfntFile::~SfntFile() { close(); }

void SfntFile::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    entries_.clear();
}

bool SfntFile::open(const std::string& path, std::uint32_t faceIndex, struct stat* st) {
    close();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return false;
    struct stat own {};
    if (::fstat(fd, &own) != 0 || !S_ISREG(own.st_mode)) {
        ::close(fd);
        return false;
    }
    const std::uint64_t size = std::uint64_t(own.st_size);
    unsigned char head[12];
    std::uint64_t offsetTable = 0;
    bool ok = size >= 12 && readAt(fd, 0, head, 12);
    if (ok && be32(head) == tagOf("ttcf")) {
        const std::uint32_t faces = be32(head + 8);
        unsigned char at[4];
        ok = faces <= kMaxFaces && faceIndex < faces && 12 + 4 * std::uint64_t(faces) <= size &&
             readAt(fd, 12 + 4 * std::uint64_t(faceIndex), at, 4);
        if (ok) offsetTable = be32(at);
        ok = ok && offsetTable + 12 <= size && readAt(fd, offsetTable, head, 12);
    } else {
        ok = ok && faceIndex == 0;
    }
    const std::uint32_t count = ok ? be16(head + 4) : 0;
    ok = ok && count <= kMaxTables && offsetTable + 12 + 16 * std::uint64_t(count) <= size;
    std::vector<unsigned char> dir(16 * std::size_t(count));
    ok = ok && (count == 0 || readAt(fd, offsetTable + 12, dir.data(), dir.size()));
    if (!ok) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    size_ = size;
    entries_.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const unsigned char* e = dir.data() + 16 * i;
        entries_.push_back({be32(e), be32(e + 8), be32(e + 12)});
    }
    if (st) *st = own;
    return true;
}

std::string SfntFile::table(const char* tag) const {
    if (fd_ < 0 || !tag || std::strlen(tag) != 4) return {};
    const std::uint32_t want = tagOf(tag);
    for (const Entry& e : entries_) {
        if (e.tag != want) continue;
        if (std::uint64_t(e.offset) + e.length > size_) return {};
        std::string out(e.length, '\0');
        if (e.length && !readAt(fd_, e.offset, out.data(), out.size())) return {};
        return out;
    }
    return {};
}

std::string readSfntTable(const std::string& path, std::uint32_t faceIndex, const char* tag) {
    SfntFile file;
    return file.open(path, faceIndex) ? file.table(tag) : std::string();
}

} // namespace qdx::lean
