#include "platform/lean/sfnt_tables.h"

#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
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

// More tables or faces than any font has: a larger count is a damaged file.
constexpr std::uint32_t kMaxTables = 1024;
constexpr std::uint32_t kMaxFaces = 65536;

} // namespace

SfntFile::~SfntFile() { close(); }

void SfntFile::close() {
    if (base_) ::munmap(const_cast<unsigned char*>(base_), size_);
    base_ = nullptr;
    size_ = 0;
    entries_.clear();
}

bool SfntFile::open(const std::string& path, std::uint32_t faceIndex, struct stat* st) {
    close();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat own {};
    void* map = MAP_FAILED;
    if (::fstat(fd, &own) == 0 && S_ISREG(own.st_mode) && own.st_size >= 12)
        map = ::mmap(nullptr, std::size_t(own.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (map == MAP_FAILED) return false;
    base_ = static_cast<const unsigned char*>(map);
    size_ = std::uint64_t(own.st_size);

    std::uint64_t offsetTable = 0;
    bool ok = true;
    if (be32(base_) == tagOf("ttcf")) {
        const std::uint32_t faces = be32(base_ + 8);
        ok = faces <= kMaxFaces && faceIndex < faces && 12 + 4 * std::uint64_t(faces) <= size_;
        if (ok) offsetTable = be32(base_ + 12 + 4 * std::uint64_t(faceIndex));
    } else {
        ok = faceIndex == 0;
    }
    ok = ok && offsetTable + 12 <= size_;
    const std::uint32_t count = ok ? be16(base_ + offsetTable + 4) : 0;
    ok = ok && count <= kMaxTables && offsetTable + 12 + 16 * std::uint64_t(count) <= size_;
    if (!ok) {
        close();
        return false;
    }
    entries_.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const unsigned char* e = base_ + offsetTable + 12 + 16 * i;
        entries_.push_back({be32(e), be32(e + 8), be32(e + 12)});
    }
    if (st) *st = own;
    return true;
}

std::string SfntFile::table(const char* tag) const {
    if (!base_ || !tag || std::strlen(tag) != 4) return {};
    const std::uint32_t want = tagOf(tag);
    for (const Entry& e : entries_) {
        if (e.tag != want) continue;
        if (std::uint64_t(e.offset) + e.length > size_) return {};
        return std::string(reinterpret_cast<const char*>(base_ + e.offset), e.length);
    }
    return {};
}

std::string readSfntTable(const std::string& path, std::uint32_t faceIndex, const char* tag) {
    SfntFile file;
    return file.open(path, faceIndex) ? file.table(tag) : std::string();
}

} // namespace qdx::lean
