// Reading font tables: big-endian numbers at an offset, 0 where the bytes
// run past the end (a font file is outside input), and four-letter tags as
// the numbers tables store them.
#pragma once

#include <cstdint>
#include <string_view>

namespace qdx::lean {

inline std::uint16_t readU16(std::string_view t, std::int64_t at) {
    if (at < 0 || at + 2 > std::int64_t(t.size())) return 0;
    return std::uint16_t(std::uint8_t(t[std::size_t(at)]) << 8 | std::uint8_t(t[std::size_t(at) + 1]));
}
inline std::int16_t readS16(std::string_view t, std::int64_t at) { return std::int16_t(readU16(t, at)); }
inline std::uint32_t readU32(std::string_view t, std::int64_t at) {
    if (at < 0 || at + 4 > std::int64_t(t.size())) return 0;
    return std::uint32_t(readU16(t, at)) << 16 | readU16(t, at + 2);
}

constexpr std::uint32_t fontTag(const char* t) {
    return std::uint32_t(std::uint8_t(t[0])) << 24 | std::uint32_t(std::uint8_t(t[1])) << 16 | std::uint32_t(std::uint8_t(t[2])) << 8 |
           std::uint8_t(t[3]);
}

} // namespace qdx::lean
