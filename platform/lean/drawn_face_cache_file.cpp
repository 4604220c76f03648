/*
 * Turns a DrawnFaceData into the bytes of the drawn-face cache file, and reads the font
 * environment this process was started with. encodeDrawnFaces first rejects data whose
 * cross-references could not be resolved. It then works out every offset before writing anything:
 * first the index (records and strings, covered by one hash), then the per-style character tables
 * and per-glyph outline data after it, each hashed on its own. The buffer is allocated once,
 * filled, and the header goes in last. startFontEnvironment returns the variables in
 * kFontEnvironment order, the order encodeDrawnFaces requires.
 */
#include "platform/lean/drawn_face_cache_file.h"

#include "platform/lean/drawn_face_cache_p.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>

namespace qdx::lean {

using namespace facefile;

namespace {

// Rounds up to a multiple of 8: 13 gives 16, and 16 stays 16.
constexpr std::uint64_t align8(std::uint64_t n) { return (n + 7) & ~std::uint64_t(7); }

// The strings of the index, each closed by a zero.
class Strings {
public:
    // The offset returned is within the string block, not the file; callers add stringsOff. The
    // closing zero is not counted in the lengths the records store.
    std::uint64_t add(std::string_view s) {
        const std::uint64_t at = bytes_.size();
        bytes_.append(s);
        bytes_.push_back('\0');
        return at;
    }
    std::uint64_t add16(const std::u16string& s) {
        // Pads to an even offset so a UTF-16 name starts on a two-byte boundary. Every record size
        // before the block is a multiple of 8, so stringsOff is even and the file offset stays
        // even too. Two zero bytes end the name as one zero unit.
        if (bytes_.size() % 2) bytes_.push_back('\0');
        const std::uint64_t at = bytes_.size();
        bytes_.append(reinterpret_cast<const char*>(s.data()), 2 * s.size());
        bytes_.append(2, '\0');
        return at;
    }
    const std::string& bytes() const { return bytes_; }

private:
    std::string bytes_;
};

// `out` must already have its final size; this overwrites bytes and never grows it.
template <typename T> void put(std::string& out, std::uint64_t at, const T& record) { std::memcpy(out.data() + at, &record, sizeof record); }

} // namespace

std::string encodeDrawnFaces(const DrawnFaceData& d) {
    constexpr std::size_t envNames = sizeof kFontEnvironment / sizeof *kFontEnvironment;
    // Environment records are stored by position, so the names must be exactly kFontEnvironment's,
    // in its order.
    if (d.environment.size() != envNames) return {};
    for (std::size_t i = 0; i < envNames; ++i)
        if (d.environment[i].name != kFontEnvironment[i]) return {};
    std::vector<std::uint32_t> faceStamps;
    for (const DrawnFaceData::Face& f : d.faces) {
        // A face refers to its file's stamp by index, and the first stamp with the same path is
        // taken.
        const auto it = std::find_if(d.stamps.begin(), d.stamps.end(), [&](const FileStamp& s) { return s.path == f.file; });
        if (it == d.stamps.end() || !f.outlines.count(0)) return {};
        faceStamps.push_back(std::uint32_t(it - d.stamps.begin()));
    }
    for (const DrawnFaceData::Style& s : d.styles)
        if (s.face >= d.faces.size()) return {};

    // Where everything goes.
    std::uint64_t at = sizeof(Header);
    // Sections follow each other without padding; every record size is a multiple of 8, so all
    // stay 8-aligned. Example: 1 stamp and 17 variables give stampOff 80, envOff 144 and styleOff
    // 144 + 17 * 24 = 552.
    const std::uint64_t stampOff = at;
    at += d.stamps.size() * sizeof(StampRecord);
    const std::uint64_t envOff = at;
    at += d.environment.size() * sizeof(EnvRecord);
    const std::uint64_t styleOff = at;
    at += d.styles.size() * sizeof(StyleRecord);
    const std::uint64_t faceOff = at;
    at += d.faces.size() * sizeof(FaceRecord);
    std::vector<std::uint64_t> outlineOffs;
    for (const DrawnFaceData::Face& f : d.faces) {
        outlineOffs.push_back(at);
        at += f.outlines.size() * sizeof(OutlineRecord);
    }
    const std::uint64_t stringsOff = at;
    Strings strings;
    const std::uint64_t version = strings.add(d.version);
    std::vector<std::uint64_t> stampPaths, envNamesAt, envValues, styleNames, faceIds, faceFiles;
    for (const FileStamp& s : d.stamps) stampPaths.push_back(strings.add(s.path));
    for (const EnvValue& e : d.environment) {
        envNamesAt.push_back(strings.add(e.name));
        envValues.push_back(strings.add(e.value));
    }
    for (const DrawnFaceData::Style& s : d.styles) styleNames.push_back(strings.add16(s.fontName));
    for (const DrawnFaceData::Face& f : d.faces) {
        faceIds.push_back(strings.add(f.identity));
        faceFiles.push_back(strings.add(f.file));
    }
    // The unhashed tail starts 8-aligned after the strings, and the index hash covers everything
    // before this point.
    const std::uint64_t indexEnd = align8(stringsOff + strings.bytes().size());
    at = indexEnd;
    std::vector<std::uint64_t> charOffs;
    for (const DrawnFaceData::Style& s : d.styles) {
        charOffs.push_back(at);
        at += s.chars.size() * sizeof(CharRecord);
    }
    std::vector<std::vector<std::uint64_t>> dataOffs;
    for (const DrawnFaceData::Face& f : d.faces) {
        dataOffs.emplace_back();
        for (const auto& [glyph, outline] : f.outlines) {
            dataOffs.back().push_back(at);
            // Example: a 3-element outline takes (3 * 17 + 7) & ~7 = 56 bytes, 48 for points, 3
            // for kinds and 5 of padding.
            at += outlineBytes(outline.size());
        }
    }
    // Every offset and size is stored in 32 bits, so a larger layout is not encoded and an empty
    // string is returned.
    if (at > 0xFFFFFFFFu) return {};

    // Starts zero-filled, so padding and reserved fields are zero and hash the same on every
    // write.
    std::string out(at, '\0');
    auto* base = reinterpret_cast<unsigned char*>(out.data());
    std::memcpy(out.data() + stringsOff, strings.bytes().data(), strings.bytes().size());
    for (std::size_t i = 0; i < d.stamps.size(); ++i) {
        const FileStamp& s = d.stamps[i];
        put(out, stampOff + i * sizeof(StampRecord),
            StampRecord{std::uint32_t(stringsOff + stampPaths[i]), std::uint32_t(s.path.size()), s.size, s.mtimeSec, s.mtimeNsec,
                        s.ctimeSec, s.ctimeNsec, s.inode, s.device});
    }
    for (std::size_t i = 0; i < d.environment.size(); ++i) {
        const EnvValue& e = d.environment[i];
        put(out, envOff + i * sizeof(EnvRecord),
            EnvRecord{std::uint32_t(stringsOff + envNamesAt[i]), std::uint32_t(e.name.size()), std::uint32_t(stringsOff + envValues[i]),
                      std::uint32_t(e.value.size()), e.set ? 1u : 0u, 0});
    }
    for (std::size_t i = 0; i < d.styles.size(); ++i) {
        const DrawnFaceData::Style& s = d.styles[i];
        std::uint64_t c = charOffs[i];
        // Map order writes the characters sorted ascending, as the layout requires; each code is
        // stored in 16 bits.
        for (const auto& [code, g] : s.chars) {
            const std::uint32_t flags = (g.ligatureFirst ? std::uint32_t(LigatureFirst) : 0u) | (g.ligatureLater ? std::uint32_t(LigatureLater) : 0u);
            put(out, c, CharRecord{std::uint16_t(code), g.script, g.glyph, g.advance, flags, 0});
            c += sizeof(CharRecord);
        }
        const std::uint64_t bytes = s.chars.size() * sizeof(CharRecord);
        // Written after its characters because charHash is taken over the char-record bytes just
        // put into `out`.
        put(out, styleOff + i * sizeof(StyleRecord),
            StyleRecord{std::uint32_t(stringsOff + styleNames[i]), std::uint32_t(s.fontName.size()), s.pointSize, s.ascent, s.height,
                        s.lineSpacing, s.pixelSize, s.lineThickness, s.bold ? 1u : 0u, s.drawnBold ? 1u : 0u, s.face,
                        std::uint32_t(s.chars.size()), std::uint32_t(charOffs[i]), 0, hashBytes(base + charOffs[i], bytes)});
    }
    for (std::size_t i = 0; i < d.faces.size(); ++i) {
        const DrawnFaceData::Face& f = d.faces[i];
        std::size_t k = 0;
        for (const auto& [glyph, outline] : f.outlines) {
            const std::uint64_t data = dataOffs[i][k];
            const std::uint64_t n = outline.size();
            // All points come first, 16 bytes each (x then y), then one kind byte per point; any
            // padding up to outlineBytes stays zero.
            for (std::uint64_t e = 0; e < n; ++e) {
                std::memcpy(base + data + 16 * e, &outline[e].x, 8);
                std::memcpy(base + data + 16 * e + 8, &outline[e].y, 8);
                base[data + 16 * n + e] = outline[e].kind;
            }
            // The glyph map's order keeps each face's outline records sorted by glyph.
            put(out, outlineOffs[i] + k * sizeof(OutlineRecord),
                OutlineRecord{glyph, std::uint32_t(n), std::uint32_t(data), 0, hashBytes(base + data, outlineBytes(n))});
            ++k;
        }
        put(out, faceOff + i * sizeof(FaceRecord),
            FaceRecord{std::uint32_t(stringsOff + faceIds[i]), std::uint32_t(f.identity.size()), std::uint32_t(stringsOff + faceFiles[i]),
                       std::uint32_t(f.file.size()), f.faceIndex, faceStamps[i], std::uint32_t(f.outlines.size()),
                       std::uint32_t(outlineOffs[i])});
    }
    Header h{};
    std::memcpy(h.magic, kMagic, sizeof kMagic);
    h.format = kFormat;
    h.fileSize = std::uint32_t(at);
    h.indexEnd = std::uint32_t(indexEnd);
    h.versionOff = std::uint32_t(stringsOff + version);
    h.versionLen = std::uint32_t(d.version.size());
    h.stampOff = std::uint32_t(stampOff);
    h.stampCount = std::uint32_t(d.stamps.size());
    h.envOff = std::uint32_t(envOff);
    h.envCount = std::uint32_t(d.environment.size());
    h.styleOff = std::uint32_t(styleOff);
    h.styleCount = std::uint32_t(d.styles.size());
    h.faceOff = std::uint32_t(faceOff);
    h.faceCount = std::uint32_t(d.faces.size());
    h.defaultPointSize = d.defaultPointSize;
    // hashIndex reads the header from the buffer, so the header goes in first with indexHash zero
    // and again once the hash is known.
    put(out, 0, h);
    h.indexHash = hashIndex(base, h.indexEnd);
    put(out, 0, h);
    return out;
}

std::vector<EnvValue> startFontEnvironment() {
    // The block the process was started with; setenv() leaves it alone.
    std::string block;
    const int fd = ::open("/proc/self/environ", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    char buf[8192];
    for (;;) {
        const ssize_t got = ::read(fd, buf, sizeof buf);
        // An interrupted read is retried; any other error closes the file and returns an empty
        // list rather than one entry per variable.
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            ::close(fd);
            if (got < 0) return {};
            break;
        }
        block.append(buf, std::size_t(got));
    }
    std::vector<EnvValue> out;
    for (const char* name : kFontEnvironment) {
        EnvValue e;
        e.name = name;
        const std::string_view key = name;
        std::string_view rest = block;
        while (!rest.empty()) {
            // The last entry may have no closing zero; then end is the rest's size and
            // remove_prefix empties `rest`.
            const std::size_t end = std::min(rest.find('\0'), rest.size());
            const std::string_view entry = rest.substr(0, end);
            rest.remove_prefix(std::min(end + 1, rest.size()));
            // The first entry of a name is the one getenv() finds.
            if (entry.size() > key.size() && entry.substr(0, key.size()) == key && entry[key.size()] == '=') {
                e.set = true;
                e.value = entry.substr(key.size() + 1);
                break;
            }
        }
        // A name with no entry stays unset with an empty value, so the result has one entry per
        // kFontEnvironment name, in that order.
        out.push_back(std::move(e));
    }
    return out;
}

} // namespace qdx::lean
