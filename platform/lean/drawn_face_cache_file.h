// The drawn-face cache file as plain data, for the Qt road that writes it
// (platform/drawn_face_store.h): what makes it stale (stamps of files and
// folders, the font environment), its content, the encoding, and the whole
// content read back to be merged with.
#pragma once

#include "platform/lean/drawn_face_cache.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qdx::lean {

// A file or folder as the cache saw it: missing (size -1) or its size,
// times to the nanosecond and identity. A cache is stale once any of its
// stamps reads otherwise.
struct FileStamp {
    std::string path;
    std::int64_t size = -1;
    std::int64_t mtimeSec = 0, mtimeNsec = 0, ctimeSec = 0, ctimeNsec = 0;
    std::uint64_t inode = 0, device = 0;
    bool operator==(const FileStamp&) const = default;
};
FileStamp stampOf(const std::string& path);

// An environment variable that changes which faces Qt picks or how it
// scales them, and its value.
struct EnvValue {
    std::string name;
    bool set = false;
    std::string value;
    bool operator==(const EnvValue&) const = default;
};
// Those variables now.
std::vector<EnvValue> currentFontEnvironment();
// Those variables as this process was started (/proc/self/environ): what
// the plain program saw that handed the slip over, before Qt set any of
// them for itself.
std::vector<EnvValue> startFontEnvironment();

struct DrawnFaceData {
    struct Face {
        std::string identity;                              // PdfFace::identity()
        std::string file;                                  // the font file (one of the stamps)
        std::uint32_t faceIndex = 0;                       // in a collection
        std::map<std::uint32_t, GlyphOutline> outlines;    // glyph 0 among them
    };
    struct Style {
        std::u16string fontName;
        double pointSize = 0;   // as drawn (the default size resolved)
        bool bold = false;
        double ascent = 0, height = 0, lineSpacing = 0, pixelSize = 0, lineThickness = 0;
        bool drawnBold = false;
        std::uint32_t face = 0;   // index into faces
        std::map<char16_t, CachedGlyph> chars;
    };
    std::string version;
    double defaultPointSize = 0;   // the size a style of size 0 or less draws at
    std::vector<FileStamp> stamps;
    std::vector<EnvValue> environment;
    std::vector<Face> faces;
    std::vector<Style> styles;
};

// The file's bytes; empty when the data does not make a sound file (a
// style's face out of range, a face whose file has no stamp, a face without
// glyph 0).
std::string encodeDrawnFaces(const DrawnFaceData& data);

// The cache at `path` as openDrawnFaceCache opens it, the font environment
// compared with `environment` instead of this process's.
std::unique_ptr<DrawnFaceCache> openDrawnFaceCacheIn(const std::string& path, const std::string& version,
                                                     const std::vector<EnvValue>& environment);

// The whole content of the cache at `path` when it is intact and current
// (as openDrawnFaceCacheIn), every outline and character table checked;
// false otherwise.
bool readDrawnFaces(const std::string& path, const std::string& version, const std::vector<EnvValue>& environment,
                    DrawnFaceData* out);

} // namespace qdx::lean
