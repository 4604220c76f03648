#include "platform/drawn_face_store.h"

#include "core/safe_file.h"
#include "platform/lean/drawn_face_cache_file.h"
#include "platform/lean/sfnt_tables.h"
#include "platform/pdf_text_writer.h"
#include "platform/print_font.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <optional>
#include <tuple>
#include <set>
#include <sys/stat.h>

namespace qdx {
namespace {

using lean::DrawnFaceData;

struct FaceFile {
    std::string file;
    std::uint32_t index = 0;
};

// The installed face Qt loaded `raw` from: of fontconfig's faces of its
// family and style, the one whose head table is Qt's; none when there is
// none or more than one.
std::optional<FaceFile> faceFileOf(const QRawFont& raw) {
    const QByteArray head = raw.fontTable("head");
    if (head.isEmpty()) return std::nullopt;
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, nullptr);
    std::optional<FaceFile> found;
    int matches = 0;
    if (pattern && objects) {
        const QByteArray family = raw.familyName().toUtf8(), style = raw.styleName().toUtf8();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.constData()));
        FcPatternAddString(pattern, FC_STYLE, reinterpret_cast<const FcChar8*>(style.constData()));
        if (FcFontSet* set = FcFontList(nullptr, pattern, objects)) {
            std::set<std::pair<std::string, int>> seen;
            for (int i = 0; i < set->nfont; ++i) {
                FcChar8* file = nullptr;
                int index = 0;
                if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
                if (FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index) != FcResultMatch) index = 0;
                // An instance of a variable face is not drawn from its tables alone.
                if (index < 0 || index > 0xFFFF || !seen.emplace(reinterpret_cast<const char*>(file), index).second) continue;
                const std::string path = reinterpret_cast<const char*>(file);
                if (lean::readSfntTable(path, std::uint32_t(index), "head") != head.toStdString()) continue;
                found = FaceFile{path, std::uint32_t(index)};
                ++matches;
            }
            FcFontSetDestroy(set);
        }
    }
    if (objects) FcObjectSetDestroy(objects);
    if (pattern) FcPatternDestroy(pattern);
    return matches == 1 ? found : std::nullopt;
}

std::uint16_t scriptOf(QChar::Script s) { return s == QChar::Script_Common ? 0 : std::uint16_t(s); }

lean::CachedGlyph cachedGlyph(const DirectCharacter& c) {
    lean::CachedGlyph g;
    g.glyph = c.glyph;
    g.advance = c.advance;
    g.ligatureFirst = c.ligatureFirst;
    g.ligatureLater = c.ligatureLater;
    g.script = scriptOf(c.script);
    return g;
}

bool sameGlyph(const lean::CachedGlyph& a, const lean::CachedGlyph& b) {
    return a.glyph == b.glyph && a.advance == b.advance && a.ligatureFirst == b.ligatureFirst && a.ligatureLater == b.ligatureLater &&
           a.script == b.script;
}

// A style as the cache holds it, its characters aside.
DrawnFaceData::Style styleRecord(const DirectStyleFace& f) {
    const FontMeasure m = measureFont(f.style);
    DrawnFaceData::Style s;
    s.fontName = f.style.fontName.toStdU16String();
    s.pointSize = effectivePointSize(f.style.fontSize);
    s.bold = f.style.bold;
    s.ascent = m.ascent;
    s.height = m.height;
    s.lineSpacing = m.lineSpacing;
    s.pixelSize = f.face.pixelSize();
    s.lineThickness = f.face.lineThickness();
    s.drawnBold = f.face.weight() >= QFont::Bold;
    return s;
}

// Whether the cache gives every style and character learnt, as learnt.
bool holdsAll(const lean::DrawnFaceCache& cache, const QList<DirectStyleFace>& learnt) {
    for (const DirectStyleFace& f : learnt) {
        const DrawnFaceData::Style want = styleRecord(f);
        const lean::CachedStyle* s = cache.style(want.fontName, want.pointSize, want.bold);
        if (!s || s->ascent != want.ascent || s->height != want.height || s->lineSpacing != want.lineSpacing ||
            s->pixelSize != want.pixelSize || s->lineThickness != want.lineThickness || s->bold != want.drawnBold ||
            s->face->identity() != QtPdfFace(f.face).identity())
            return false;
        for (const DirectCharacter& c : f.characters) {
            const lean::CachedGlyph* g = s->find(c.code);
            if (!g || !sameGlyph(*g, cachedGlyph(c))) return false;
        }
    }
    return true;
}

// Files of every shared library mapped into this process; false when one
// was replaced since it was mapped (its answers came from the old one).
bool addMappedLibraries(std::set<std::string>* paths) {
    std::ifstream maps("/proc/self/maps");
    if (!maps) return false;
    std::string line;
    while (std::getline(maps, line)) {
        // address perms offset device inode path
        unsigned long long inode = 0;
        int at = -1;
        if (std::sscanf(line.c_str(), "%*s %*s %*s %*s %llu %n", &inode, &at) != 1 || at < 0 || line.c_str()[at] != '/') continue;
        const std::string path = line.substr(std::size_t(at));
        if (path.find(".so", path.rfind('/')) == std::string::npos) continue;
        if (path.size() > 10 && path.compare(path.size() - 10, 10, " (deleted)") == 0) return false;
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0 || st.st_ino != inode) return false;
        paths->insert(path);
    }
    return true;
}

void addStrings(FcStrList* list, std::set<std::string>* paths, bool withFolders) {
    if (!list) return;
    while (FcChar8* s = FcStrListNext(list)) {
        const std::string path = reinterpret_cast<const char*>(s);
        paths->insert(path);
        // A configuration file added beside it changes the folder.
        if (withFolders && path.rfind('/') != std::string::npos && path.rfind('/') > 0) paths->insert(path.substr(0, path.rfind('/')));
    }
    FcStrListDone(list);
}

// Every font folder the configuration in use scans (subfolders included)
// and every configuration file it read, with their folders.
void addFontConfiguration(std::set<std::string>* paths) {
    FcConfig* config = FcConfigGetCurrent();
    if (!config) return;
    addStrings(FcConfigGetFontDirs(config), paths, false);
    addStrings(FcConfigGetConfigFiles(config), paths, true);
}

bool writeCache(const QString& path, const std::string& bytes) {
    // Owner-only, as the settings folder: what fonts a user prints with is
    // theirs.
    if (!makePrivateFolder(QFileInfo(path).absolutePath())) return false;
    SafeFileWriter w(path);
    w.open();
    ::chmod(QFile::encodeName(w.tempPath()).constData(), S_IRUSR | S_IWUSR);
    if (w.device().write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size())) return false;
    w.commit();
    return true;
}

bool store(const QString& version, const QString& path) {
    const QString file = path.isEmpty() ? QFile::decodeName(QByteArray::fromStdString(lean::drawnFaceCachePath())) : path;
    const std::vector<lean::EnvValue> env = lean::startFontEnvironment();
    if (file.isEmpty() || env.empty()) return false;
    const std::string filePath = QFile::encodeName(file).toStdString(), ver = version.toStdString();

    QList<DirectStyleFace> learnt;
    for (DirectStyleFace& f : directStyleFaces())
        if (!f.style.italic && !f.style.underline && !f.characters.isEmpty()) learnt.append(std::move(f));
    if (learnt.isEmpty()) return false;
    if (const auto cache = lean::openDrawnFaceCacheIn(filePath, ver, env); cache && holdsAll(*cache, learnt)) return true;

    DrawnFaceData data;
    if (!lean::readDrawnFaces(filePath, ver, env, &data)) data = DrawnFaceData{};
    data.version = ver;
    data.environment = env;
    data.defaultPointSize = effectivePointSize(0);
    std::set<std::string> paths;
    for (const lean::FileStamp& s : data.stamps) paths.insert(s.path);

    for (const DirectStyleFace& f : learnt) {
        const QByteArray head = f.face.fontTable("head");
        if (head.size() < 54) continue;
        const QtPdfFace pdfFace(f.face);
        const std::string identity = pdfFace.identity();
        auto face = std::find_if(data.faces.begin(), data.faces.end(), [&](const DrawnFaceData::Face& x) { return x.identity == identity; });
        if (face == data.faces.end()) {
            const std::optional<FaceFile> from = faceFileOf(f.face);
            if (!from) continue;
            data.faces.push_back({identity, from->file, from->index, {}});
            face = data.faces.end() - 1;
        }
        paths.insert(face->file);
        // The outlines as the PDF embeds them.
        auto addOutline = [&](std::uint32_t glyph) {
            if (!face->outlines.count(glyph)) face->outlines.emplace(glyph, pdfFace.outline(glyph));
        };
        addOutline(0);
        DrawnFaceData::Style want = styleRecord(f);
        want.face = std::uint32_t(face - data.faces.begin());
        auto style = std::find_if(data.styles.begin(), data.styles.end(), [&](const DrawnFaceData::Style& s) {
            return s.fontName == want.fontName && s.pointSize == want.pointSize && s.bold == want.bold;
        });
        if (style == data.styles.end()) {
            data.styles.push_back(want);
            style = data.styles.end() - 1;
        } else {
            std::map<char16_t, lean::CachedGlyph> kept = std::move(style->chars);
            // A face other than the one its characters were read from:
            // they say nothing of this one.
            if (style->face != want.face) kept.clear();
            *style = want;
            style->chars = std::move(kept);
        }
        for (const DirectCharacter& c : f.characters) {
            style->chars[c.code] = cachedGlyph(c);
            addOutline(c.glyph);
        }
    }
    if (data.styles.empty()) return false;
    // One order whatever the order the styles were made in.
    std::sort(data.styles.begin(), data.styles.end(), [](const DrawnFaceData::Style& a, const DrawnFaceData::Style& b) {
        return std::tie(a.fontName, a.pointSize, a.bold) < std::tie(b.fontName, b.pointSize, b.bold);
    });

    addFontConfiguration(&paths);
    if (!addMappedLibraries(&paths)) return false;
    data.stamps.clear();
    for (const std::string& p : paths) data.stamps.push_back(lean::stampOf(p));
    const std::string bytes = lean::encodeDrawnFaces(data);
    return !bytes.empty() && writeCache(file, bytes);
}

} // namespace

bool storeDrawnFaces(const QString& version, const QString& path) {
    // The cache only ever spares a later slip the Qt road: whatever keeps
    // it from being written leaves this slip as it is.
    try {
        return store(version, path);
    } catch (...) {
        return false;
    }
}

} // namespace qdx
