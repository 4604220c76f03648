// The drawn-face cache file's layout, shared by its reader and its writer.
//
// All numbers in the machine's own order (the file never leaves it), every
// record 8-byte aligned:
//
//   Header
//   StampRecord[stampCount]     files and folders whose change makes it stale
//   EnvRecord[envCount]         the font environment, names in kFontEnvironment order
//   StyleRecord[styleCount]
//   FaceRecord[faceCount]
//   OutlineRecord[...]          per face, sorted by glyph
//   strings                     each followed by a zero (UTF-16 names by two)
//   ---- indexEnd: everything above is covered by Header::indexHash ----
//   CharRecord[...]             per style, sorted by character, hashed per style
//   outline data                per glyph: count (x, y) doubles, count kinds,
//                               padded to 8; hashed per glyph
//
// The reader checks the index whole as it opens the file and a style's
// characters or a glyph's outline the first time it is used.
#pragma once

#include "platform/lean/drawn_face_cache_file.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace qdx::lean::facefile {

constexpr char kMagic[8] = {'Q', 'D', 'X', 'F', 'A', 'C', 'E', 'S'};
constexpr std::uint32_t kFormat = 1;

// The environment variables of the font environment (FileStamp's
// counterpart): fontconfig's own, those that move fontconfig's user files,
// Qt's platform, scaling and font resolution, and what decides the platform
// when none is named.
constexpr const char* kFontEnvironment[] = {
    "FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT", "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME",
    "QT_QPA_PLATFORM", "QT_QPA_PLATFORMTHEME", "QT_FONT_DPI", "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS",
    "QT_ENABLE_HIGHDPI_SCALING", "QT_SCALE_FACTOR_ROUNDING_POLICY", "QT_USE_PHYSICAL_DPI", "QDX_HEADLESS", "DISPLAY",
    "WAYLAND_DISPLAY",
};

struct Header {
    char magic[8];
    std::uint32_t format, fileSize;
    std::uint64_t indexHash;   // over [0, indexEnd) with this field zero
    std::uint32_t indexEnd;
    std::uint32_t versionOff, versionLen;
    std::uint32_t stampOff, stampCount;
    std::uint32_t envOff, envCount;
    std::uint32_t styleOff, styleCount;
    std::uint32_t faceOff, faceCount;
    std::uint32_t reserved;
    double defaultPointSize;
};
static_assert(sizeof(Header) == 80);

struct StampRecord {
    std::uint32_t pathOff, pathLen;
    std::int64_t size, mtimeSec, mtimeNsec, ctimeSec, ctimeNsec;
    std::uint64_t inode, device;
};
static_assert(sizeof(StampRecord) == 64);

struct EnvRecord {
    std::uint32_t nameOff, nameLen, valueOff, valueLen, isSet, reserved;
};
static_assert(sizeof(EnvRecord) == 24);

struct StyleRecord {
    std::uint32_t nameOff, nameLen;   // UTF-16 units
    double pointSize, ascent, height, lineSpacing, pixelSize, lineThickness;
    std::uint32_t bold, drawnBold, face, charCount, charOff, reserved;
    std::uint64_t charHash;
};
static_assert(sizeof(StyleRecord) == 88);

enum CharFlag : std::uint32_t { LigatureFirst = 1, LigatureLater = 2 };
struct CharRecord {
    std::uint16_t code, script;
    std::uint32_t glyph;
    double advance;
    std::uint32_t flags, reserved;
};
static_assert(sizeof(CharRecord) == 24);

struct FaceRecord {
    std::uint32_t identityOff, identityLen, fileOff, fileLen, faceIndex, stamp, outlineCount, outlineOff;
};
static_assert(sizeof(FaceRecord) == 32);

struct OutlineRecord {
    std::uint32_t glyph, count, dataOff, reserved;
    std::uint64_t hash;
};
static_assert(sizeof(OutlineRecord) == 24);

// The bytes an outline of `count` elements takes, padding included.
constexpr std::uint64_t outlineBytes(std::uint64_t count) { return (count * 17 + 7) & ~std::uint64_t(7); }

// A damage check, not a signature: a word at a time, mixed.
inline std::uint64_t hashBytes(const unsigned char* p, std::size_t n) {
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
    auto mix = [&h](std::uint64_t w) {
        h = (h ^ w) * 0xBF58476D1CE4E5B9ull;
        h ^= h >> 29;
    };
    for (; n >= 8; p += 8, n -= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        mix(w);
    }
    if (n) {
        std::uint64_t w = 0;
        std::memcpy(&w, p, n);
        mix(w);
    }
    return h;
}

// The hash of the index: the header with its hash field zero, then the
// rest of the index.
inline std::uint64_t hashIndex(const unsigned char* file, std::uint32_t indexEnd) {
    Header zeroed;
    std::memcpy(&zeroed, file, sizeof zeroed);
    zeroed.indexHash = 0;
    const std::uint64_t head = hashBytes(reinterpret_cast<const unsigned char*>(&zeroed), sizeof zeroed);
    return head ^ hashBytes(file + sizeof(Header), indexEnd - sizeof(Header)) * 0x94D049BB133111EBull;
}

} // namespace qdx::lean::facefile
