// The faces the Qt road learnt, kept for the plain slip program: what the
// cache gives is exactly what Qt gave (measures, glyphs, advances, the runs
// a line is cut into, outlines, tables, identity); a second store adds to
// the first; anything that decided those answers makes the cache stale;
// what Qt did not draw straight from the face is never in it; and damaged
// bytes, of the cache or of a font file, are refused.
#include "platform/drawn_face_store.h"
#include "platform/font_config.h"
#include "platform/lean/drawn_face_cache_file.h"
#include "platform/lean/drawn_face_cache_p.h"
#include "platform/lean/sfnt_tables.h"
#include "platform/print_font.h"
#include "platform/qt_app.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainterPath>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qdx;

namespace {

// Version string passed to every store and open here; the staleness test opens with a different
// string and expects the stored styles to be gone.
constexpr char kVersion[] = "9.9-test";

PrintStyle styleOf(const QString& font, double size, bool bold) {
    PrintStyle s;
    s.fontName = font;
    s.fontSize = size;
    s.bold = bold;
    return s;
}

std::u16string u16(const QString& s) { return s.toStdU16String(); }

// A cache folder of this test's own, for it and its children.
class CacheHome {
public:
    // Members are built in declaration order, so dir_ exists before the body points XDG_CACHE_HOME
    // at it. The old value is kept so the destructor can put it back, and it unsets the variable
    // when the old value is null.
    CacheHome() : old_(qgetenv("XDG_CACHE_HOME")) { qputenv("XDG_CACHE_HOME", dir_.path().toUtf8()); }
    ~CacheHome() {
        if (old_.isNull()) qunsetenv("XDG_CACHE_HOME");
        else qputenv("XDG_CACHE_HOME", old_);
    }
    // The cache file's path is worked out from XDG_CACHE_HOME, so it has to be asked for while
    // this object is alive.
    std::string file() const { return lean::drawnFaceCachePath(); }

private:
    QTemporaryDir dir_;
    QByteArray old_;
};

// The cache as the plain program would open it: this process started with
// the environment the plain program runs with, and Qt may since have set
// some of it for itself (QT_QPA_PLATFORM when headless).
std::unique_ptr<lean::DrawnFaceCache> openAsStarted(const CacheHome& home) {
    // Opens with the font environment captured at start-up rather than the current one, so
    // variables that Qt set later do not count as changes.
    return lean::openDrawnFaceCacheIn(home.file(), kVersion, lean::startFontEnvironment());
}

void startQt() {
    loadPrintFontConfig();   // as the drawn road does, before the application
    ensureApplication();
}

// The face a style draws text with, at one pixel a font unit.
QRawFont atUnits(const QRawFont& face) {
    // Copies the face and scales it so one pixel is one font unit. The 16-bit big-endian field at
    // byte 18 of "head" is the OpenType units-per-em, so outlines compare in font units.
    QRawFont units = face;
    units.setPixelSize(qFromBigEndian<quint16>(face.fontTable("head").constData() + 18));
    return units;
}

// The runs of a line drawn from the cache, cut as the header says the Qt
// road cuts them: (start x, glyphs, x of each glyph from the run's start).
struct CachedRun {
    // Start x of the run within the line; xs holds each glyph's offset from this x.
    double x = 0;
    QList<quint32> glyphs;
    QList<double> xs;
};
// Cuts a line only where a glyph carries a nonzero script that differs from the current one.
// Glyphs with script 0 join whatever run is open, and the first nonzero script only sets the
// script without cutting.
QList<CachedRun> runsFromCache(const lean::CachedStyle& style, const QString& text) {
    QList<CachedRun> runs;
    CachedRun run;
    std::uint16_t script = 0;
    double x = 0;
    for (QChar c : text) {
        const lean::CachedGlyph* g = style.find(c.unicode());
        // If any character is missing from the cache, the result is an empty list, so the caller's
        // run-count check fails instead of comparing partial runs.
        if (!g) return {};
        if (g->script != 0 && g->script != script) {
            if (script != 0 && !run.glyphs.isEmpty()) {
                runs.append(run);
                // Resets the run so the next glyph starts a fresh one at the current x.
                run = {};
            }
            script = g->script;
        }
        if (run.glyphs.isEmpty()) run.x = x;
        run.glyphs.append(g->glyph);
        run.xs.append(x - run.x);
        // Positions are running sums of cached advances, so they match the layout only if each
        // advance is exactly Qt's.
        x += g->advance;
    }
    if (!run.glyphs.isEmpty()) runs.append(run);
    return runs;
}

void expectSameOutline(const lean::GlyphOutline& got, const QPainterPath& want, quint32 glyph) {
    // Element counts must match before any pairwise check, or indexing got past its end would be
    // wrong.
    ASSERT_EQ(got.size(), size_t(want.elementCount())) << "glyph " << glyph;
    for (int i = 0; i < want.elementCount(); ++i) {
        const QPainterPath::Element& e = want.elementAt(i);
        // Element kinds are compared as ints because the cached kind and QPainterPath::ElementType
        // are different types that use the same numbering.
        EXPECT_EQ(int(got[size_t(i)].kind), int(e.type)) << "glyph " << glyph << " element " << i;
        // Bit for bit: the PDF rebuilds the glyph from these numbers.
        EXPECT_EQ(got[size_t(i)].x, e.x) << "glyph " << glyph << " element " << i;
        EXPECT_EQ(got[size_t(i)].y, e.y) << "glyph " << glyph << " element " << i;
    }
}

// Texts of slips: Chinese, Latin, digits, punctuation of both widths,
// blanks, rules, and script changes that cut a line into runs.
const char16_t* const kSlipTexts[] = {
    u"桌號:A01  人數:4  服務生:王小明",
    u"0001 牛肉麵 大碗 加辣      x1   80",
    u"全形　空白，句號。（加大）「外帶」",
    u"NT$ 1,280 #5 @A01 *3 +2 -1 =9",
    u"-------------------------------",
    u"ABC中文DEF 1中2a3",
    u"12 αβγ 中 абв ㄅㄆㄇ カタカナ",
};

} // namespace

// The child process of the tests below: draws the lines QDX_TEST_FACE_DRAW
// names (one "font|size|bold|text" a line) and stores what it learnt.
TEST(DrawnFaceStoreChild, StoresWhatItDrew) {
    const QString texts = qEnvironmentVariable("QDX_TEST_FACE_DRAW");
    // Under a normal test run the variable is empty and this test skips; only storeInChild sets
    // it.
    if (texts.isEmpty()) GTEST_SKIP() << "run by the tests below as their child process";
    startQt();
    for (const QString& line : texts.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // Each line is "font|size|bold|text"; bold is true only for the string "1", and any other
        // field count fails the child.
        const QStringList f = line.split(QLatin1Char('|'));
        ASSERT_EQ(f.size(), 4) << line.toStdString();
        shapeLine(styleOf(f[0], f[1].toDouble(), f[2] == QLatin1String("1")), f[3]);
    }
    // A failed store fails this test, which makes the child's exit code nonzero.
    ASSERT_TRUE(storeDrawnFaces(QString::fromLatin1(kVersion)));
}

namespace {

// Runs the child above with `env` (plus the lines to draw); its exit code.
int storeInChild(const QString& texts, QProcessEnvironment env) {
    // The caller's environment is passed through, so each test can give the child its own font
    // set-up.
    env.insert(QStringLiteral("QDX_TEST_FACE_DRAW"), texts);
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    // Re-runs this same test binary, resolved through /proc/self/exe, with a filter that runs only
    // the child test.
    p.start(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget(),
            {QStringLiteral("--gtest_filter=DrawnFaceStoreChild.StoresWhatItDrew")});
    // Waits at most 120000 ms. A timeout or a crash both give -1, so callers can only ever see 0
    // on success.
    if (!p.waitForFinished(120000)) return -1;
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

} // namespace

TEST(DrawnFaceCache, StoreThenReadGivesExactlyWhatQtGave) {
    CacheHome home;
    startQt();
    const struct {
        const char16_t* font;
        double size;
        bool bold;
    } styles[] = {
        {u"細明體", 13, false}, {u"細明體", 13, true}, {u"細明體", 18, false},
        {u"細明體", 18, true},  {u"標楷體", 13, false}, {u"細明體", 0, false},   // the control's default size
    };
    // Shapes every slip text in every style first, so a single store holds all of them.
    for (const auto& c : styles)
        for (const char16_t* t : kSlipTexts) shapeLine(styleOf(QString::fromUtf16(c.font), c.size, c.bold), QString::fromUtf16(t));
    ASSERT_TRUE(storeDrawnFaces(QString::fromLatin1(kVersion)));

    const auto cache = openAsStarted(home);
    ASSERT_TRUE(cache);
    for (const auto& c : styles) {
        const PrintStyle style = styleOf(QString::fromUtf16(c.font), c.size, c.bold);
        SCOPED_TRACE(QStringLiteral("%1 %2%3").arg(style.fontName).arg(c.size).arg(c.bold ? " bold" : "").toStdString());
        const lean::CachedStyle* s = cache->style(u16(style.fontName), c.size, c.bold);
        ASSERT_TRUE(s);
        // The opposite boldness must be a different style, or none at all; it may never alias the
        // one found.
        EXPECT_FALSE(cache->style(u16(style.fontName), c.size, !c.bold) == s);

        const QFontMetricsF fm(printQFont(style), twipsDevice());
        EXPECT_EQ(s->ascent, fm.ascent());
        EXPECT_EQ(s->height, fm.ascent() + fm.descent());
        // Negative leading is dropped, so lineSpacing is never less than ascent plus descent.
        EXPECT_EQ(s->lineSpacing, fm.ascent() + fm.descent() + qMax(0.0, fm.leading()));

        // The face: as QTextLayout draws a line of the style.
        const ShapedLine probe = shapeLineWithLayout(style, QStringLiteral("中"));
        ASSERT_EQ(probe.runs.size(), 1);
        // The face is taken from the layout's own glyph run, so the checks below compare against
        // the face Qt really drew with.
        const QRawFont face = probe.runs.first().glyphs.rawFont();
        EXPECT_EQ(s->pixelSize, face.pixelSize());
        EXPECT_EQ(s->lineThickness, face.lineThickness());
        EXPECT_EQ(s->bold, face.weight() >= QFont::Bold);
        ASSERT_TRUE(s->face);
        const QByteArray head = face.fontTable("head");
        EXPECT_EQ(s->face->identity(),
                  (face.familyName().toUtf8() + '\x1f' + face.styleName().toUtf8() + '\x1f' + head.left(36)).toStdString());
        for (const char* tag : {"head", "hhea", "hmtx", "maxp", "cmap", "name", "OS/2", "post", "loca", "GSUB", "kern"})
            EXPECT_EQ(s->face->table(tag), face.fontTable(tag).toStdString()) << tag;

        // Every line as the layout lays it out: the same runs, glyphs and
        // positions, and the same width.
        const QRawFont units = atUnits(face);
        // Seeded with glyph 0 so that glyph's outline is checked too, even if no text uses it.
        QSet<quint32> glyphs{0};
        for (const char16_t* t : kSlipTexts) {
            const QString text = QString::fromUtf16(t);
            SCOPED_TRACE(text.toStdString());
            const ShapedLine want = shapeLineWithLayout(style, text);
            const QList<CachedRun> got = runsFromCache(*s, text);
            ASSERT_EQ(got.size(), want.runs.size());
            double width = 0;
            // Width is rebuilt from per-character advances. runsFromCache has already proved every
            // character is present, so find cannot be null here.
            for (QChar ch : text) width += s->find(ch.unicode())->advance;
            EXPECT_EQ(width, want.width);
            for (qsizetype r = 0; r < got.size(); ++r) {
                const QGlyphRun& run = want.runs[r].glyphs;
                EXPECT_EQ(got[r].x, want.runs[r].x);
                EXPECT_EQ(got[r].glyphs, run.glyphIndexes());
                // Every run must use the probe's face; otherwise the single cached face could not
                // stand in for all of them.
                EXPECT_TRUE(run.rawFont() == face);
                const QList<QPointF> at = run.positions();
                ASSERT_EQ(at.size(), got[r].xs.size());
                for (qsizetype i = 0; i < at.size(); ++i) EXPECT_EQ(got[r].xs[i], at[i].x());
                for (quint32 g : got[r].glyphs) glyphs.insert(g);
            }
        }
        // Outlines are compared at font-unit scale, which is the scale the cache stores them in.
        for (quint32 g : glyphs) expectSameOutline(s->face->outline(g), units.pathForGlyph(g), g);
    }
    // Size 10 and size 0 must give the same pointer, so the default size is stored once, as 10.
    EXPECT_EQ(cache->style(u"細明體", 10, false), cache->style(u"細明體", 0, false)) << "size 0 is the control's default size";
    // Size 14 was never shaped, so it has no entry; there is no nearest-size fallback.
    EXPECT_FALSE(cache->style(u"細明體", 14, false));
    EXPECT_FALSE(cache->style(u"新細明體", 13, false)) << "a style is found by the name the layout gave";
}

TEST(DrawnFaceCache, CharactersQtDidNotDrawStraightFromTheFaceAreNotCached) {
    CacheHome home;
    startQt();
    const PrintStyle style = styleOf(QStringLiteral("細明體"), 13, false);
    // A tab, a Hebrew letter and a Latin letter the Ming face lacks go to
    // the layout; their neighbours are plain.
    // The direct road stops at the first character it cannot take.
    for (const char16_t* t : {u"a\tb", u"x שלום y", u"z ƀ"}) shapeLine(style, QString::fromUtf16(t));
    ASSERT_TRUE(storeDrawnFaces(QString::fromLatin1(kVersion)));
    const auto cache = openAsStarted(home);
    ASSERT_TRUE(cache);
    const lean::CachedStyle* s = cache->style(u"細明體", 13, false);
    ASSERT_TRUE(s);
    // The plain neighbours before each unusual character, and the space, are cached.
    for (char16_t c : {u'a', u'x', u'z', u' '}) EXPECT_TRUE(s->find(c)) << int(c);
    // Cached as absent: the tab, the Hebrew letters and the Latin letter the Ming face lacks.
    for (char16_t c : {u'\t', u'ש', u'ל', u'ƀ'}) EXPECT_FALSE(s->find(c)) << int(c);
}

TEST(DrawnFaceCache, ASecondStoreKeepsWhatTheFirstRecorded) {
    CacheHome home;
    // The first store in another process: its characters are not in this
    // one's direct road.
    ASSERT_EQ(storeInChild(QStringLiteral("細明體|13|0|甲乙丙"), QProcessEnvironment::systemEnvironment()), 0);
    startQt();
    // Shaped only in this process, so these must be added to what the child stored.
    shapeLine(styleOf(QStringLiteral("細明體"), 13, false), QStringLiteral("庚辛"));
    shapeLine(styleOf(QStringLiteral("標楷體"), 13, false), QStringLiteral("丁戊"));
    ASSERT_TRUE(storeDrawnFaces(QString::fromLatin1(kVersion)));

    const auto cache = openAsStarted(home);
    ASSERT_TRUE(cache);
    const lean::CachedStyle* ming = cache->style(u"細明體", 13, false);
    const lean::CachedStyle* kai = cache->style(u"標楷體", 13, false);
    ASSERT_TRUE(ming && kai);
    for (char16_t c : std::u16string(u"甲乙丙庚辛")) EXPECT_TRUE(ming->find(c)) << int(c);
    for (char16_t c : std::u16string(u"丁戊")) EXPECT_TRUE(kai->find(c)) << int(c);
    // Kai holds only what was drawn in Kai; a character drawn in Ming does not leak into it.
    EXPECT_FALSE(kai->find(u'甲'));
    EXPECT_NE(ming->face->identity(), kai->face->identity());

    // Nothing new: the file is left as it is.
    struct stat before {}, after {};
    ASSERT_EQ(::stat(home.file().c_str(), &before), 0);
    // A store with nothing new must leave the file untouched.
    ASSERT_TRUE(storeDrawnFaces(QString::fromLatin1(kVersion)));
    ASSERT_EQ(::stat(home.file().c_str(), &after), 0);
    // The same inode shows the file was not replaced by a rename; the mode shows it is readable
    // only by its owner.
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ(after.st_mode & 0777, 0600u);
}

namespace {

// A font set-up of the test's own: the Ming and Kai files linked into a
// font folder's subfolder, a configuration file that includes another, and
// the environment that names it.
struct OwnFonts {
    QTemporaryDir dir;
    // A private fontconfig file naming the temp font folder, a private cache folder, and an
    // included file. Because the include sets ignore_missing="no", the included file must exist.
    QString conf() const { return dir.path() + QStringLiteral("/fonts.conf"); }
    QString extra() const { return dir.path() + QStringLiteral("/extra.conf"); }
    QString sub() const { return dir.path() + QStringLiteral("/fonts/arphic"); }

    OwnFonts() {
        QDir(dir.path()).mkpath(QStringLiteral("fonts/arphic"));
        // Symlinks to the system Arphic files, so font files can be removed without touching the
        // system.
        for (const char* f : {"uming.ttc", "ukai.ttc"})
            QFile::link(QStringLiteral("/usr/share/fonts/truetype/arphic/") + QLatin1String(f), sub() + QLatin1Char('/') + QLatin1String(f));
        write(conf(), QStringLiteral("<?xml version=\"1.0\"?>\n<fontconfig>\n<dir>%1/fonts</dir>\n<cachedir>%1/fc-cache</cachedir>\n"
                                     "<include ignore_missing=\"no\">%2</include>\n</fontconfig>\n")
                          .arg(dir.path(), extra())
                          .toUtf8());
        // The included file is empty but valid; the staleness rows replace it or point
        // FONTCONFIG_FILE at it.
        write(extra(), "<?xml version=\"1.0\"?>\n<fontconfig>\n</fontconfig>\n");
    }
    static void write(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        // Truncate ensures a rewrite with shorter bytes leaves nothing of the old file behind.
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
    }
    QProcessEnvironment env() const {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("FONTCONFIG_FILE"), conf());
        return e;
    }
};

void moveTimeOn(const QString& path) {
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    // Keeps the access time and moves the modification time on by exactly one second.
    const timespec times[2] = {st.st_atim, {st.st_mtim.tv_sec + 1, st.st_mtim.tv_nsec}};
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
}

void flipByte(const std::string& file, std::uint64_t at) {
    QFile f(QString::fromStdString(file));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    ASSERT_LT(at, std::uint64_t(bytes.size()));
    // XOR with 0x40 flips one bit, so the byte always differs from before. The whole file is then
    // written back in place.
    bytes[qsizetype(at)] = char(bytes[qsizetype(at)] ^ 0x40);
    f.seek(0);
    f.write(bytes);
}

} // namespace

TEST(DrawnFaceCache, AnythingThatDecidedTheAnswersMakesItStale) {
    const struct {
        const char* name;
        std::function<void(const OwnFonts&, const std::string& cache)> change;
        // Rows that do not name a version open with the same one they stored with.
        const char* version = kVersion;
    } rows[] = {
        {"nothing changed (the set-up itself)", [](const OwnFonts&, const std::string&) {}},
        {"a font subfolder's time moved", [](const OwnFonts& f, const std::string&) { moveTimeOn(f.sub()); }},
        {"a font file gone", [](const OwnFonts& f, const std::string&) { QFile::remove(f.sub() + QStringLiteral("/ukai.ttc")); }},
        {"the configuration file edited",
         [](const OwnFonts& f, const std::string&) {
             QFile c(f.conf());
             c.open(QIODevice::Append);
             c.write("<!-- edited -->\n");
         }},
        {"an included configuration file replaced, size and time kept",
         [](const OwnFonts& f, const std::string&) {
             struct stat st {};
             ::stat(QFile::encodeName(f.extra()).constData(), &st);
             const QString next = f.extra() + QStringLiteral(".new");
             OwnFonts::write(next, "<?xml version=\"1.0\"?>\n<fontconfig>\n</fontconfig>\n");
             // The copy gets the old file's times and identical bytes before being renamed over
             // it, so only the file itself is new; size and modification time alone cannot reveal
             // the change.
             const timespec times[2] = {st.st_atim, st.st_mtim};
             ::utimensat(AT_FDCWD, QFile::encodeName(next).constData(), times, 0);
             ::rename(QFile::encodeName(next).constData(), QFile::encodeName(f.extra()).constData());
         }},
        {"another program version", [](const OwnFonts&, const std::string&) {}, "9.10-test"},
        {"the cache file gone", [](const OwnFonts&, const std::string& cache) { ::unlink(cache.c_str()); }},
        {"the cache file cut in half",
         [](const OwnFonts&, const std::string& cache) {
             struct stat st {};
             ::stat(cache.c_str(), &st);
             // Cuts the cache file to half its length.
             ASSERT_EQ(::truncate(cache.c_str(), st.st_size / 2), 0);
         }},
        {"the cache file cut inside its header", [](const OwnFonts&, const std::string& cache) { ASSERT_EQ(::truncate(cache.c_str(), 40), 0); }},
        {"a byte of a stamp flipped",
         [](const OwnFonts&, const std::string& cache) { flipByte(cache, sizeof(lean::facefile::Header) + 20); }},
        {"a byte of each style's characters flipped",
         [](const OwnFonts&, const std::string& cache) {
             QFile f(QString::fromStdString(cache));
             ASSERT_TRUE(f.open(QIODevice::ReadOnly));
             const QByteArray bytes = f.readAll();
             lean::facefile::Header h;
             std::memcpy(&h, bytes.constData(), sizeof h);
             // Walks the style table via the header's offset and count, and flips the byte 8 bytes
             // into each style's character data.
             for (std::uint32_t i = 0; i < h.styleCount; ++i) {
                 lean::facefile::StyleRecord r;
                 std::memcpy(&r, bytes.constData() + h.styleOff + i * sizeof r, sizeof r);
                 flipByte(cache, r.charOff + 8);
             }
         }},
        {"FONTCONFIG_PATH set", [](const OwnFonts&, const std::string&) { qputenv("FONTCONFIG_PATH", "/nowhere"); }},
        {"QT_SCALE_FACTOR set", [](const OwnFonts&, const std::string&) { qputenv("QT_SCALE_FACTOR", "2"); }},
        {"FONTCONFIG_FILE names another file",
         [](const OwnFonts& f, const std::string&) { qputenv("FONTCONFIG_FILE", QFile::encodeName(f.extra())); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CacheHome home;
        OwnFonts fonts;
        // A fresh cache home and font set-up per row, with the store done by a child running on
        // the private fontconfig file.
        ASSERT_EQ(storeInChild(QStringLiteral("細明體|13|0|牛肉麵 x2\n標楷體|13|0|外帶"), fonts.env()), 0);
        // This process reads with the environment the child was started with.
        qputenv("FONTCONFIG_FILE", QFile::encodeName(fonts.conf()));
        {
            const auto cache = lean::openDrawnFaceCache(home.file(), kVersion);
            ASSERT_TRUE(cache);
            const lean::CachedStyle* kai = cache->style(u"標楷體", 13, false);
            ASSERT_TRUE(kai && kai->find(u'外'));
            // Reading the 54-byte "head" table shows the file was reached through the private font
            // folder.
            EXPECT_EQ(kai->face->table("head").size(), 54u) << "the tables are read through the own font folder";
        }
        row.change(fonts, home.file());
        // Only the row named "nothing…" must still find the stored character; every other change
        // must make the cache stale.
        const bool fresh = std::string(row.name).starts_with("nothing");
        const auto cache = lean::openDrawnFaceCache(home.file(), row.version);
        const lean::CachedStyle* s = cache ? cache->style(u"細明體", 13, false) : nullptr;
        EXPECT_EQ(bool(s && s->find(u'牛')), fresh);
        // Clears the variables rows may set, so the next row starts from the same environment.
        for (const char* name : {"FONTCONFIG_FILE", "FONTCONFIG_PATH", "QT_SCALE_FACTOR"}) qunsetenv(name);
    }
}

TEST(DrawnFaceCache, ADamagedOutlineWithholdsOnlyItsCharacters) {
    CacheHome home;
    startQt();
    shapeLine(styleOf(QStringLiteral("細明體"), 13, false), QStringLiteral("甲乙"));
    ASSERT_TRUE(storeDrawnFaces(QString::fromLatin1(kVersion)));
    quint32 glyph = 0;
    {
        const auto cache = openAsStarted(home);
        ASSERT_TRUE(cache);
        // Scoped so this first cache is released before the file is damaged and opened again.
        glyph = cache->style(u"細明體", 13, false)->find(u'甲')->glyph;
    }
    // The outline's record, then a byte of its numbers.
    QFile f(QString::fromStdString(home.file()));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    f.close();
    using namespace lean::facefile;
    Header h;
    std::memcpy(&h, bytes.constData(), sizeof h);
    FaceRecord face;
    std::uint64_t data = 0;
    // Stops at the first face holding the outline; a dataOff of 0 means none was found yet.
    for (std::uint32_t i = 0; i < h.faceCount && !data; ++i) {
        std::memcpy(&face, bytes.constData() + h.faceOff + i * sizeof face, sizeof face);
        for (std::uint32_t k = 0; k < face.outlineCount; ++k) {
            OutlineRecord r;
            std::memcpy(&r, bytes.constData() + face.outlineOff + k * sizeof r, sizeof r);
            if (r.glyph == glyph) data = r.dataOff;
        }
    }
    // The glyph's outline must be in the file, or flipping a byte would test nothing.
    ASSERT_NE(data, 0u);
    // Flips a byte 3 bytes into the outline's coordinate data.
    flipByte(home.file(), data + 3);

    const auto cache = openAsStarted(home);
    ASSERT_TRUE(cache);
    const lean::CachedStyle* s = cache->style(u"細明體", 13, false);
    ASSERT_TRUE(s);
    EXPECT_FALSE(s->find(u'甲')) << "its outline no longer is what Qt gave";
    // The damaged outline is withheld altogether, while the untouched 乙 in the same style remains.
    EXPECT_TRUE(s->face->outline(glyph).empty());
    EXPECT_TRUE(s->find(u'乙'));
}

namespace {

void put16(QByteArray& b, int at, quint16 v) { qToBigEndian<quint16>(v, b.data() + at); }
void put32(QByteArray& b, int at, quint32 v) { qToBigEndian<quint32>(v, b.data() + at); }

// A font file of two tables: "name" (4 bytes) and "head" (at `headAt`, 8
// bytes), directory at `dirAt`.
QByteArray twoTables(int size, int dirAt, quint32 headAt) {
    QByteArray b(size, '\0');
    // sfnt offset table: version 0x00010000, then the table count at +4, with the 16-byte
    // directory entries starting at +12.
    put32(b, dirAt, 0x00010000);
    put16(b, dirAt + 4, 2);
    const int entries = dirAt + 12;
    std::memcpy(b.data() + entries, "head", 4);
    // Each entry is tag, checksum, offset, length; the checksum is left zero.
    put32(b, entries + 8, headAt);
    put32(b, entries + 12, 8);
    std::memcpy(b.data() + entries + 16, "name", 4);
    // "name" occupies the last 4 bytes. For size 96 that is offset 92, which is why the "head"
    // offsets chosen below collide with or pass it.
    put32(b, entries + 24, quint32(size - 4));
    put32(b, entries + 28, 4);
    std::memcpy(b.data() + size - 4, "NAME", 4);
    return b;
}

QByteArray collection(quint32 faces, quint32 offset, const QByteArray& rest) {
    QByteArray b(16, '\0');
    std::memcpy(b.data(), "ttcf", 4);
    // ttcf header: tag, version, face count at 8, then one face offset at 12, giving 16 bytes in
    // all.
    put32(b, 4, 0x00010000);
    put32(b, 8, faces);
    put32(b, 12, offset);
    return b + rest;
}

} // namespace

TEST(SfntTables, DamagedFontFilesAreRefusedWithoutReadingPastTheirEnd) {
    const QByteArray plain = twoTables(96, 0, 60);
    QByteArray inCollection = twoTables(112, 16, 76);
    // The first 16 bytes become a collection header whose single face starts at 16, exactly where
    // twoTables put the directory.
    inCollection.replace(0, 16, collection(1, 16, {}));
    const struct {
        const char* name;
        QByteArray bytes;
        std::uint32_t face;
        bool opens;
        // The "head" table is created as zeros, so a good read gives 8 zero bytes.
        bool headReads;   // eight zero bytes
    } rows[] = {
        {"a plain file", plain, 0, true, true},
        {"a plain file asked for its second face", plain, 1, false, false},
        {"a face of a collection", inCollection, 0, true, true},
        {"a collection asked for a face it has not", inCollection, 1, false, false},
        {"a collection whose face lies past the end", collection(1, 4096, {}), 0, false, false},
        {"a collection naming more faces than its header holds", collection(100000, 16, {}), 0, false, false},
        {"an empty file", QByteArray(), 0, false, false},
        {"a directory longer than the file", plain.left(30), 0, false, false},
        {"a table past the end", twoTables(96, 0, 92), 0, true, false},
        {"a table offset that wraps", twoTables(96, 0, 0xFFFFFFFC), 0, true, false},
    };
    QTemporaryDir dir;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = dir.path() + QStringLiteral("/font");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(row.bytes);
        f.close();
        lean::SfntFile font;
        // The open result must match the row; a file that fails to open is not asked for tables.
        ASSERT_EQ(font.open(path.toStdString(), row.face), row.opens);
        if (!row.opens) continue;
        // A table that lies out of range reads as empty rather than as partial or garbage bytes.
        EXPECT_EQ(font.table("head"), row.headReads ? std::string(8, '\0') : std::string());
        EXPECT_EQ(font.table("name"), "NAME") << "the other table still reads";
        // A tag absent from the directory also reads as empty.
        EXPECT_EQ(font.table("glyf"), "");
    }
}
