/*
 * Maps a font file read-only, finds the table directory of one face (through the collection header
 * when the file starts with the collection tag) and keeps each table's tag, offset and length.
 * table() then copies one table's bytes straight out of the mapping. The mapping lives from a
 * successful open until close or destruction, and each open first releases the previous one.
 * readSfntTable is one open and one lookup on a temporary file object.
 */
#include "platform/lean/sfnt_tables.h"

#include "platform/lean/font_bytes.h"

#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qdx::lean {
namespace {

// More tables or faces than any font has: a larger count is a damaged file.
constexpr std::uint32_t kMaxTables = 1024;
constexpr std::uint32_t kMaxFaces = 65536;

} // namespace

SfntFile::~SfntFile() { close(); }

void SfntFile::close() {
    // munmap needs the same length that was mapped, so size_ is always set together with base_ and
    // cleared with it.
    if (base_) ::munmap(const_cast<unsigned char*>(base_), size_);
    base_ = nullptr;
    size_ = 0;
    entries_.clear();
}

bool SfntFile::open(const std::string& path, std::uint32_t faceIndex, struct stat* st) {
    close();
    // O_NONBLOCK keeps opening a FIFO or device from blocking; the S_ISREG test below then turns
    // such files away.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat own {};
    void* map = MAP_FAILED;
    // Twelve bytes is the smallest header either layout has, and requiring it also keeps a
    // zero-length file from being mapped.
    if (::fstat(fd, &own) == 0 && S_ISREG(own.st_mode) && own.st_size >= 12)
        map = ::mmap(nullptr, std::size_t(own.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (map == MAP_FAILED) return false;
    base_ = static_cast<const unsigned char*>(map);
    size_ = std::uint64_t(own.st_size);

    const std::string_view file(reinterpret_cast<const char*>(base_), size_);
    std::uint64_t offsetTable = 0;
    bool ok = true;
    // A collection keeps its face count at offset 8 and one 32-bit offset per face from 12: face 2
    // reads its directory offset at 12 + 4 * 2 = 20.
    if (readU32(file, 0) == fontTag("ttcf")) {
        const std::uint32_t faces = readU32(file, 8);
        // Sums are taken in 64 bits so a huge face count cannot wrap past the size check.
        ok = faces <= kMaxFaces && faceIndex < faces && 12 + 4 * std::uint64_t(faces) <= size_;
        if (ok) offsetTable = readU32(file, std::int64_t(12 + 4 * std::uint64_t(faceIndex)));
    } else {
        ok = faceIndex == 0;
    }
    // The directory is a 12-byte header with the table count at +4, then 16 bytes per table, all
    // of which must lie inside the file.
    ok = ok && offsetTable + 12 <= size_;
    const std::uint32_t count = ok ? readU16(file, std::int64_t(offsetTable + 4)) : 0;
    ok = ok && count <= kMaxTables && offsetTable + 12 + 16 * std::uint64_t(count) <= size_;
    if (!ok) {
        close();
        return false;
    }
    entries_.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        // Each entry is tag, checksum, offset, length; the checksum at +4 is not kept.
        const auto e = std::int64_t(offsetTable + 12 + 16 * std::uint64_t(i));
        entries_.push_back({readU32(file, e), readU32(file, e + 8), readU32(file, e + 12)});
    }
    // `st` is written only on success.
    if (st) *st = own;
    return true;
}

std::string SfntFile::table(const char* tag) const {
    if (!base_ || !tag || std::strlen(tag) != 4) return {};
    const std::uint32_t want = fontTag(tag);
    for (const Entry& e : entries_) {
        if (e.tag != want) continue;
        // The first entry with the tag decides: one that runs past the file's end gives empty
        // rather than a later entry.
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
