/*
 * Opens a memory-mapped cache file of font faces and text styles, and answers style and glyph
 * lookups from it without re-reading the fonts. Opening checks the index in order: header and
 * hash, the recorded version, the font environment variables, and the stat stamps of every font
 * file. Only then are the face and style objects built. Character tables, glyph outlines and
 * embedded font tables are checked lazily the first time each is used. The result is cached per
 * item, so one damaged glyph hides only that glyph. readDrawnFaces instead copies the whole cache
 * out and fails on any damage.
 */
#include "platform/lean/drawn_face_cache.h"

#include "platform/lean/drawn_face_cache_p.h"
#include "platform/lean/sfnt_tables.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <string_view>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qdx::lean {

using namespace facefile;

namespace {

// A path that cannot be stat'ed gets size -1 and all-zero times and ids. A stamp recorded for a
// missing file therefore still matches while the file stays missing.
void statInto(const char* path, FileStamp& s) {
    struct stat st {};
    if (!path || ::stat(path, &st) != 0) {
        s.size = -1;
        s.mtimeSec = s.mtimeNsec = s.ctimeSec = s.ctimeNsec = 0;
        s.inode = s.device = 0;
        return;
    }
    s.size = st.st_size;
    s.mtimeSec = st.st_mtim.tv_sec;
    s.mtimeNsec = st.st_mtim.tv_nsec;
    s.ctimeSec = st.st_ctim.tv_sec;
    s.ctimeNsec = st.st_ctim.tv_nsec;
    s.inode = st.st_ino;
    s.device = st.st_dev;
}

bool sameStamp(const StampRecord& r, const FileStamp& s) {
    return r.size == s.size && r.mtimeSec == s.mtimeSec && r.mtimeNsec == s.mtimeNsec && r.ctimeSec == s.ctimeSec &&
           r.ctimeNsec == s.ctimeNsec && r.inode == s.inode && r.device == s.device;
}

bool sameStamp(const StampRecord& r, const struct stat& st) {
    return r.size == st.st_size && r.mtimeSec == st.st_mtim.tv_sec && r.mtimeNsec == st.st_mtim.tv_nsec &&
           r.ctimeSec == st.st_ctim.tv_sec && r.ctimeNsec == st.st_ctim.tv_nsec && r.inode == st.st_ino &&
           r.device == st.st_dev;
}

// The mapped file, read only.
class Mapping {
public:
    Mapping() = default;
    Mapping(const Mapping&) = delete;
    Mapping& operator=(const Mapping&) = delete;
    ~Mapping() {
        if (base_) ::munmap(const_cast<unsigned char*>(base_), size_);
    }

    // The file is mapped only if it is a regular file at least one Header long and its size fits
    // in 32 bits. The descriptor is closed after mmap because the mapping stays valid without it.
    bool map(const std::string& path) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (fd < 0) return false;
        struct stat st {};
        bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= off_t(sizeof(Header)) &&
                  std::uint64_t(st.st_size) <= 0xFFFFFFFFu;
        if (ok) {
            void* p = ::mmap(nullptr, std::size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
            ok = p != MAP_FAILED;
            if (ok) {
                base_ = static_cast<const unsigned char*>(p);
                size_ = std::size_t(st.st_size);
            }
        }
        ::close(fd);
        return ok;
    }

    const unsigned char* base() const { return base_; }
    std::size_t size() const { return size_; }

private:
    const unsigned char* base_ = nullptr;
    std::size_t size_ = 0;
};

// The file's records with their bounds checked: the index (header, stamps,
// environment, styles, faces, outline records, strings) as it opens, the
// rest where it is read.
class FileView {
public:
    FileView(const unsigned char* base, std::size_t size) : base_(base), size_(size) {}

    // The header is copied out rather than read in place. The file size must equal the mapped
    // size, and the hash covers the whole index before any offset in it is trusted.
    bool checkIndex() {
        std::memcpy(&h_, base_, sizeof h_);
        if (std::memcmp(h_.magic, kMagic, sizeof kMagic) != 0 || h_.format != kFormat || h_.fileSize != size_) return false;
        if (h_.indexEnd < sizeof(Header) || h_.indexEnd > size_ || h_.indexEnd % 8) return false;
        if (hashIndex(base_, h_.indexEnd) != h_.indexHash) return false;
        // These checks bound each record array against indexEnd, so stamp(), env(), style() and
        // face() can read any index below their counts.
        return array(h_.stampOff, h_.stampCount, sizeof(StampRecord)) && array(h_.envOff, h_.envCount, sizeof(EnvRecord)) &&
               array(h_.styleOff, h_.styleCount, sizeof(StyleRecord)) && array(h_.faceOff, h_.faceCount, sizeof(FaceRecord)) &&
               text(h_.versionOff, h_.versionLen, nullptr) && std::isfinite(h_.defaultPointSize);
    }

    const Header& header() const { return h_; }
    const unsigned char* base() const { return base_; }
    std::size_t size() const { return size_; }

    // Records of the index, bounds checked by checkIndex() or array().
    template <typename T> T at(std::uint64_t off, std::uint64_t i) const {
        T r;
        std::memcpy(&r, base_ + off + i * sizeof(T), sizeof(T));
        return r;
    }
    StampRecord stamp(std::uint32_t i) const { return at<StampRecord>(h_.stampOff, i); }
    EnvRecord env(std::uint32_t i) const { return at<EnvRecord>(h_.envOff, i); }
    StyleRecord style(std::uint32_t i) const { return at<StyleRecord>(h_.styleOff, i); }
    FaceRecord face(std::uint32_t i) const { return at<FaceRecord>(h_.faceOff, i); }

    // `count` records of `size` bytes at `off`, inside the index.
    bool array(std::uint64_t off, std::uint64_t count, std::uint64_t size) const {
        return off % 8 == 0 && off + count * size <= h_.indexEnd;
    }
    // A string of the index and its closing zero.
    bool text(std::uint64_t off, std::uint64_t len, std::string_view* out) const {
        // The terminating zero must lie inside the index. This lets a checked path be passed to
        // stat as a C string.
        if (off + len + 1 > h_.indexEnd || base_[off + len] != 0) return false;
        if (out) *out = std::string_view(reinterpret_cast<const char*>(base_ + off), len);
        return true;
    }
    bool text16(std::uint64_t off, std::uint64_t units) const {
        // A UTF-16 string: 2-aligned, with `units` code units followed by a zero unit, all inside
        // the index.
        return off % 2 == 0 && off + 2 * units + 2 <= h_.indexEnd && base_[off + 2 * units] == 0 && base_[off + 2 * units + 1] == 0;
    }
    // A block after the index: inside the file, 8-aligned.
    bool block(std::uint64_t off, std::uint64_t bytes) const {
        // Data blocks for outlines and characters must start at or after indexEnd. They therefore
        // never overlap the hashed index and carry their own hashes.
        return off % 8 == 0 && off >= h_.indexEnd && off + bytes <= size_;
    }

private:
    const unsigned char* base_;
    std::size_t size_;
    Header h_{};
};

class CacheImpl;

class FaceImpl final : public PdfFace {
public:
    FaceImpl(const FileView& view, const FaceRecord& rec) : view_(view), rec_(rec) {}

    // Glyph numbers must strictly ascend, or indexOf's binary search could miss them. checked_
    // gets one Unchecked slot per outline, to be filled in by intact().
    bool load() {
        std::string_view id, file;
        if (!view_.text(rec_.identityOff, rec_.identityLen, &id) || !view_.text(rec_.fileOff, rec_.fileLen, &file)) return false;
        if (rec_.stamp >= view_.header().stampCount || !view_.array(rec_.outlineOff, rec_.outlineCount, sizeof(OutlineRecord)))
            return false;
        identity_ = id;
        file_ = file;
        stamp_ = view_.stamp(rec_.stamp);
        for (std::uint32_t i = 1; i < rec_.outlineCount; ++i)
            if (outlineRecord(i - 1).glyph >= outlineRecord(i).glyph) return false;
        checked_.assign(rec_.outlineCount, Unchecked);
        // The embedded font always holds glyph 0.
        return has(0);
    }

    // Whether the glyph's outline is in the file and intact.
    bool has(std::uint32_t glyph) const {
        const std::int64_t i = indexOf(glyph);
        return i >= 0 && intact(std::uint32_t(i));
    }

    std::string identity() const override { return identity_; }

    std::string table(const char* tag) const override {
        // The font file is opened once. A stamp mismatch marks it Damaged, after which every
        // table() call returns an empty string.
        if (fontState_ == Unchecked) {
            // The tables are read from the file Qt read them from: its stamp
            // is checked again on the file actually opened.
            struct stat st {};
            fontState_ = font_.open(file_, rec_.faceIndex, &st) && sameStamp(stamp_, st) ? Intact : Damaged;
        }
        return fontState_ == Intact ? font_.table(tag) : std::string();
    }

    GlyphOutline outline(std::uint32_t glyph) const override {
        GlyphOutline out;
        const std::int64_t i = indexOf(glyph);
        if (i < 0 || !intact(std::uint32_t(i))) return out;
        const OutlineRecord r = outlineRecord(std::uint32_t(i));
        // An outline's data is count pairs of doubles (x then y, 16 bytes each), followed by count
        // kind bytes. check() has already validated both parts.
        const unsigned char* points = view_.base() + r.dataOff;
        const unsigned char* kinds = points + 16 * std::uint64_t(r.count);
        out.reserve(r.count);
        for (std::uint32_t k = 0; k < r.count; ++k) {
            OutlineElement e;
            e.kind = static_cast<OutlineElement::Kind>(kinds[k]);
            std::memcpy(&e.x, points + 16 * std::uint64_t(k), 8);
            std::memcpy(&e.y, points + 16 * std::uint64_t(k) + 8, 8);
            out.push_back(e);
        }
        return out;
    }

    const FaceRecord& record() const { return rec_; }
    const std::string& file() const { return file_; }
    OutlineRecord outlineRecord(std::uint32_t i) const { return view_.at<OutlineRecord>(rec_.outlineOff, i); }
    bool intact(std::uint32_t i) const {
        // Each outline is hashed and checked at most once, and its verdict is kept in the mutable
        // checked_ vector.
        if (checked_[i] == Unchecked) checked_[i] = check(outlineRecord(i)) ? Intact : Damaged;
        return checked_[i] == Intact;
    }

private:
    enum State : std::uint8_t { Unchecked, Intact, Damaged };

    // Binary search over the sorted outline records. For glyphs {0,3,7} and glyph 7: mid 1 gives 3
    // < 7 so lo becomes 2, then mid 2 gives 7 and returns index 2. It returns -1 when the glyph is
    // absent.
    std::int64_t indexOf(std::uint32_t glyph) const {
        std::uint32_t lo = 0, hi = rec_.outlineCount;
        while (lo < hi) {
            const std::uint32_t mid = lo + (hi - lo) / 2;
            const std::uint32_t g = outlineRecord(mid).glyph;
            if (g == glyph) return mid;
            if (g < glyph) lo = mid + 1;
            else hi = mid;
        }
        return -1;
    }

    // The outline's bytes are what was written, and they make a path: a
    // move first, every curve three elements, every number finite.
    bool check(const OutlineRecord& r) const {
        const std::uint64_t bytes = outlineBytes(r.count);
        if (!view_.block(r.dataOff, bytes) || hashBytes(view_.base() + r.dataOff, bytes) != r.hash) return false;
        const unsigned char* points = view_.base() + r.dataOff;
        const unsigned char* kinds = points + 16 * std::uint64_t(r.count);
        for (std::uint32_t k = 0; k < r.count; ++k) {
            const unsigned kind = kinds[k];
            // Kinds beyond CurveToData are rejected, and the first element must be a MoveTo.
            if (kind > OutlineElement::CurveToData || (k == 0 && kind != OutlineElement::MoveTo)) return false;
            if (kind == OutlineElement::CurveToData) return false;   // only after a CurveTo, passed below
            if (kind == OutlineElement::CurveTo) {
                if (k + 2 >= r.count || kinds[k + 1] != OutlineElement::CurveToData || kinds[k + 2] != OutlineElement::CurveToData)
                    return false;
                // Example: kinds MoveTo, CurveTo, CurveToData, CurveToData with count 4. At k=1, 3
                // < 4 and both following kinds are data, so k jumps to 3 and the loop ends.
                k += 2;
            }
        }
        // Each of the count points holds two doubles, so 2·count values are tested for being
        // finite.
        for (std::uint64_t k = 0; k < 2 * std::uint64_t(r.count); ++k) {
            double v;
            std::memcpy(&v, points + 8 * k, 8);
            if (!std::isfinite(v)) return false;
        }
        return true;
    }

    const FileView& view_;
    FaceRecord rec_;
    std::string identity_, file_;
    StampRecord stamp_{};
    mutable std::vector<State> checked_;
    mutable SfntFile font_;
    mutable State fontState_ = Unchecked;
};

class StyleImpl final : public CachedStyle {
public:
    StyleImpl(const FileView& view, const StyleRecord& rec, const FaceImpl* face) : view_(view), rec_(rec), face_(face) {
        ascent = rec.ascent;
        height = rec.height;
        lineSpacing = rec.lineSpacing;
        pixelSize = rec.pixelSize;
        bold = rec.drawnBold != 0;
        lineThickness = rec.lineThickness;
        this->face = face;
    }

    bool matches(const std::u16string& name, double size, bool isBold) const {
        // The point size is compared exactly as a double. The name is compared as raw UTF-16 bytes
        // of nameLen units, whose bounds build() checked with text16.
        return rec_.pointSize == size && (rec_.bold != 0) == isBold && rec_.nameLen == name.size() &&
               std::memcmp(view_.base() + rec_.nameOff, name.data(), 2 * name.size()) == 0;
    }

    // Its characters, read and checked the first time the style is used.
    bool load() const {
        // A failed read leaves the state Damaged for good, and every find() then returns null.
        if (state_ == Unchecked) state_ = read() ? Intact : Damaged;
        return state_ == Intact;
    }

    const CachedGlyph* find(char16_t c) const override {
        if (!load()) return nullptr;
        // codes_ is strictly ascending (read() enforces it), so lower_bound finds the one matching
        // entry or none.
        const auto it = std::lower_bound(codes_.begin(), codes_.end(), c);
        if (it == codes_.end() || *it != c) return nullptr;
        const std::size_t i = std::size_t(it - codes_.begin());
        // A character is drawn only with its glyph's outline intact.
        if (outlines_[i] == Unchecked) outlines_[i] = face_->has(glyphs_[i].glyph) ? Intact : Damaged;
        return outlines_[i] == Intact ? &glyphs_[i] : nullptr;
    }

    const StyleRecord& record() const { return rec_; }
    const std::vector<char16_t>& codes() const { return codes_; }
    const std::vector<CachedGlyph>& glyphs() const { return glyphs_; }

private:
    enum State : std::uint8_t { Unchecked, Intact, Damaged };

    bool read() const {
        const std::uint64_t bytes = std::uint64_t(rec_.charCount) * sizeof(CharRecord);
        if (!view_.block(rec_.charOff, bytes) || hashBytes(view_.base() + rec_.charOff, bytes) != rec_.charHash) return false;
        codes_.reserve(rec_.charCount);
        glyphs_.reserve(rec_.charCount);
        for (std::uint32_t i = 0; i < rec_.charCount; ++i) {
            const CharRecord r = view_.at<CharRecord>(rec_.charOff, i);
            // Codes must strictly ascend, advances must be finite, and only the two ligature flag
            // bits may be set. Any violation damages the whole style.
            if ((!codes_.empty() && codes_.back() >= r.code) || !std::isfinite(r.advance) || (r.flags & ~3u)) return false;
            codes_.push_back(r.code);
            CachedGlyph g;
            g.glyph = r.glyph;
            g.advance = r.advance;
            g.ligatureFirst = r.flags & LigatureFirst;
            g.ligatureLater = r.flags & LigatureLater;
            g.script = r.script;
            glyphs_.push_back(g);
        }
        // Each character's glyph outline starts Unchecked and is checked on first lookup through
        // find().
        outlines_.assign(rec_.charCount, Unchecked);
        return true;
    }

    const FileView& view_;
    StyleRecord rec_;
    const FaceImpl* face_;
    mutable State state_ = Unchecked;
    mutable std::vector<char16_t> codes_;
    mutable std::vector<CachedGlyph> glyphs_;
    mutable std::vector<State> outlines_;   // of each character's glyph
};

class CacheImpl final : public DrawnFaceCache {
public:
    // The cache when the file is intact and current; `environment` null:
    // this process's font environment.
    static std::unique_ptr<CacheImpl> open(const std::string& path, const std::string& version,
                                           const std::vector<EnvValue>* environment) {
        std::unique_ptr<CacheImpl> c(new CacheImpl);
        // Each step returns null on failure, so a caller gets either a cache whose index and
        // currency are fully checked, or nothing.
        if (path.empty() || !c->map_.map(path)) return nullptr;
        // view_ is heap-held so that the FileView references kept by faces and styles stay valid.
        // map_ is declared first, so it is destroyed last, after everything that points into the
        // mapping.
        c->view_ = std::make_unique<FileView>(c->map_.base(), c->map_.size());
        if (!c->view_->checkIndex() || !c->current(version, environment) || !c->build()) return nullptr;
        return c;
    }

    const CachedStyle* style(const std::u16string& fontName, double pointSize, bool bold) const override {
        // A size of zero or less stands for the header's default point size.
        const double size = pointSize > 0 ? pointSize : view_->header().defaultPointSize;
        for (const auto& s : styles_)
            if (s->matches(fontName, size, bold)) return s->load() ? s.get() : nullptr;
        return nullptr;
    }

    const FileView& view() const { return *view_; }
    const std::vector<std::unique_ptr<FaceImpl>>& faces() const { return faces_; }
    const std::vector<std::unique_ptr<StyleImpl>>& styles() const { return styles_; }

private:
    CacheImpl() = default;

    bool current(const std::string& version, const std::vector<EnvValue>* environment) const {
        const FileView& v = *view_;
        const Header& h = v.header();
        std::string_view written;
        if (!v.text(h.versionOff, h.versionLen, &written) || written != version) return false;
        constexpr std::size_t names = sizeof kFontEnvironment / sizeof *kFontEnvironment;
        // The file must list exactly the names of kFontEnvironment, and a supplied environment
        // must have as many entries.
        if (h.envCount != names || (environment && environment->size() != names)) return false;
        for (std::uint32_t i = 0; i < names; ++i) {
            const EnvRecord r = v.env(i);
            std::string_view name, value;
            // Names must appear in the same order as kFontEnvironment, because entries are paired
            // by position.
            if (!v.text(r.nameOff, r.nameLen, &name) || !v.text(r.valueOff, r.valueLen, &value) || name != kFontEnvironment[i])
                return false;
            bool set = false;
            std::string_view now;
            if (environment) {
                const EnvValue& e = (*environment)[i];
                if (e.name != name) return false;
                set = e.set;
                now = e.value;
            } else if (const char* got = std::getenv(kFontEnvironment[i])) {
                set = true;
                now = got;
            }
            // The set/unset state must agree. The value is compared only when the variable is set.
            if ((r.isSet != 0) != set || (set && now != value)) return false;
        }
        FileStamp now;
        for (std::uint32_t i = 0; i < h.stampCount; ++i) {
            const StampRecord r = v.stamp(i);
            if (!v.text(r.pathOff, r.pathLen, nullptr)) return false;
            statInto(reinterpret_cast<const char*>(v.base() + r.pathOff), now);
            // Every recorded font file is stat'ed again now. Any change in size, times, inode or
            // device makes the cache stale.
            if (!sameStamp(r, now)) return false;
        }
        return true;
    }

    bool build() {
        const FileView& v = *view_;
        const Header& h = v.header();
        faces_.reserve(h.faceCount);
        for (std::uint32_t i = 0; i < h.faceCount; ++i) {
            faces_.push_back(std::make_unique<FaceImpl>(v, v.face(i)));
            if (!faces_.back()->load()) return false;
        }
        styles_.reserve(h.styleCount);
        for (std::uint32_t i = 0; i < h.styleCount; ++i) {
            const StyleRecord r = v.style(i);
            // Each style's face index must name a built face, and its name must be a terminated
            // UTF-16 string inside the index.
            if (r.face >= h.faceCount || !v.text16(r.nameOff, r.nameLen)) return false;
            for (double d : {r.pointSize, r.ascent, r.height, r.lineSpacing, r.pixelSize, r.lineThickness})
                if (!std::isfinite(d)) return false;
            styles_.push_back(std::make_unique<StyleImpl>(v, r, faces_[r.face].get()));
        }
        return true;
    }

    Mapping map_;
    std::unique_ptr<FileView> view_;
    std::vector<std::unique_ptr<FaceImpl>> faces_;
    std::vector<std::unique_ptr<StyleImpl>> styles_;
};

// It produces one entry per kFontEnvironment name, in the same order, which is the order current()
// requires.
std::vector<EnvValue> fontEnvironmentFrom(const char* (*lookup)(const char*)) {
    std::vector<EnvValue> out;
    for (const char* name : kFontEnvironment) {
        EnvValue e;
        e.name = name;
        if (const char* v = lookup(name)) {
            e.set = true;
            e.value = v;
        }
        out.push_back(std::move(e));
    }
    return out;
}

} // namespace

FileStamp stampOf(const std::string& path) {
    FileStamp s;
    s.path = path;
    statInto(path.c_str(), s);
    return s;
}

std::vector<EnvValue> currentFontEnvironment() {
    return fontEnvironmentFrom([](const char* name) -> const char* { return std::getenv(name); });
}

std::string drawnFaceCachePath() {
    // A relative XDG_CACHE_HOME is ignored, as the XDG rules say.
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    // The cache file lives under the XDG cache directory, or ~/.cache when that is unset or
    // relative. The path is empty when neither variable gives an absolute path, and open() then
    // returns null.
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/qdxprintslip/drawn-faces";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.cache/qdxprintslip/drawn-faces";
    return {};
}

std::unique_ptr<DrawnFaceCache> openDrawnFaceCache(const std::string& path, const std::string& version) {
    // A null environment means current() reads the variables with getenv at open time.
    return CacheImpl::open(path, version, nullptr);
}

std::unique_ptr<DrawnFaceCache> openDrawnFaceCacheIn(const std::string& path, const std::string& version,
                                                     const std::vector<EnvValue>& environment) {
    return CacheImpl::open(path, version, &environment);
}

bool readDrawnFaces(const std::string& path, const std::string& version, const std::vector<EnvValue>& environment,
                    DrawnFaceData* out) {
    const std::unique_ptr<CacheImpl> c = CacheImpl::open(path, version, &environment);
    if (!c) return false;
    const FileView& v = c->view();
    const Header& h = v.header();
    DrawnFaceData d;
    d.version = version;
    d.defaultPointSize = h.defaultPointSize;
    d.environment = environment;
    for (std::uint32_t i = 0; i < h.stampCount; ++i) {
        const StampRecord r = v.stamp(i);
        FileStamp s;
        std::string_view p;
        // The return value is not needed here: current() already checked every stamp path during
        // open.
        v.text(r.pathOff, r.pathLen, &p);
        s.path = p;
        s.size = r.size;
        s.mtimeSec = r.mtimeSec;
        s.mtimeNsec = r.mtimeNsec;
        s.ctimeSec = r.ctimeSec;
        s.ctimeNsec = r.ctimeNsec;
        s.inode = r.inode;
        s.device = r.device;
        d.stamps.push_back(std::move(s));
    }
    for (const auto& f : c->faces()) {
        DrawnFaceData::Face face;
        face.identity = f->identity();
        face.file = f->file();
        face.faceIndex = f->record().faceIndex;
        for (std::uint32_t i = 0; i < f->record().outlineCount; ++i) {
            // Unlike style(), one damaged outline fails the whole copy. Forcing every check here
            // means the copied data holds only verified outlines.
            if (!f->intact(i)) return false;
            const std::uint32_t glyph = f->outlineRecord(i).glyph;
            face.outlines.emplace(glyph, f->outline(glyph));
        }
        d.faces.push_back(std::move(face));
    }
    for (const auto& s : c->styles()) {
        // load() reads and checks each style's characters, which style() may never have touched.
        if (!s->load()) return false;
        const StyleRecord& r = s->record();
        DrawnFaceData::Style style;
        style.fontName.resize(r.nameLen);
        // The name bytes are copied as nameLen UTF-16 units, which build() checked with text16.
        std::memcpy(style.fontName.data(), v.base() + r.nameOff, 2 * std::size_t(r.nameLen));
        style.pointSize = r.pointSize;
        style.bold = r.bold != 0;
        style.ascent = r.ascent;
        style.height = r.height;
        style.lineSpacing = r.lineSpacing;
        style.pixelSize = r.pixelSize;
        style.lineThickness = r.lineThickness;
        style.drawnBold = r.drawnBold != 0;
        style.face = r.face;
        for (std::size_t i = 0; i < s->codes().size(); ++i) style.chars.emplace(s->codes()[i], s->glyphs()[i]);
        d.styles.push_back(std::move(style));
    }
    *out = std::move(d);
    return true;
}

} // namespace qdx::lean
