// The tables of one face of a TrueType or OpenType file, or of a font
// collection (.ttc), read from the file as they stand: the file is mapped,
// its table directory read once, then only the tables asked for are copied.
// Every offset and length is checked against the file (a font file is
// outside input).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct stat;

namespace qdx::lean {

class SfntFile {
public:
    SfntFile() = default;
    SfntFile(const SfntFile&) = delete;
    SfntFile& operator=(const SfntFile&) = delete;
    ~SfntFile();

    // Opens face `faceIndex` of the file (0 for a file of one face) and
    // reads its table directory; false when the file cannot be read or is
    // no font file of that many faces. `st` receives the opened file's
    // status when given.
    bool open(const std::string& path, std::uint32_t faceIndex, struct stat* st = nullptr);
    bool isOpen() const { return base_ != nullptr; }

    // The table by its four-letter tag ("OS/2", "head"), as many bytes as
    // the directory gives; empty when the face has none or it lies beyond
    // the file's end.
    std::string table(const char* tag) const;

private:
    struct Entry {
        std::uint32_t tag = 0, offset = 0, length = 0;
    };
    void close();

    const unsigned char* base_ = nullptr;
    std::uint64_t size_ = 0;
    std::vector<Entry> entries_;
};

// One table of a face of the file at `path`; empty when it cannot be read.
std::string readSfntTable(const std::string& path, std::uint32_t faceIndex, const char* tag);

} // namespace qdx::lean
