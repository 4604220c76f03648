// What the plain slip program pays to draw a 40-line slip from the
// drawn-face cache: open the file (its index and every stamp), look up each
// line's style and characters, read the face's tables the PDF embeds, and
// take the outlines of the glyphs the slip uses.
//
//   drawn_face_cache_bench                 the timing (the Qt road stores the
//                                          faces in a throw-away cache first)
//   drawn_face_cache_bench --prepare       the Qt road stores the slip's faces
//                                          in $XDG_CACHE_HOME
//   drawn_face_cache_bench --read N        N slips read from it, for callgrind
//                                          (in the environment it was prepared in):
//   QT_QPA_PLATFORM=offscreen build/bench/drawn_face_cache_bench --prepare
//   bench/callgrind_per_call.sh build/bench/drawn_face_cache_bench readSlipFromCache --read slip
#include "platform/drawn_face_store.h"
#include "platform/font_config.h"
#include "platform/lean/drawn_face_cache.h"
#include "platform/print_font.h"
#include "platform/qt_app.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

namespace {

constexpr char kVersion[] = "bench";

// The bench slip of bench/drawn_bench_lib.sh: 38 lines of one dish, double
// size, and a head and foot line.
std::vector<std::u16string> slipLines() {
    std::vector<std::u16string> lines{u"點單號 - 0007  桌次: A1-1"};
    for (int i = 1; i <= 38; ++i) {
        const QString line = QStringLiteral("%1 牛肉麵 大碗 加辣      x1   %2").arg(i, 2, 10, QLatin1Char('0')).arg(i * 5 + 80, 3);
        lines.push_back(line.toStdU16String());
    }
    lines.push_back(u"-------------------------------");
    return lines;
}

constexpr double kSize = 18;   // <X2>

void prepare() {
    // The plain program reads in the environment it was started with; Qt
    // may set some of it for itself (QT_QPA_PLATFORM when headless).
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    qdx::loadPrintFontConfig();
    qdx::ensureApplication();
    if (platform.isNull()) qunsetenv("QT_QPA_PLATFORM");
    qdx::PrintStyle style;
    style.fontName = QStringLiteral("細明體");
    style.fontSize = kSize;
    for (const std::u16string& line : slipLines()) qdx::shapeLine(style, QString::fromStdU16String(line));
    if (!qdx::storeDrawnFaces(QString::fromLatin1(kVersion))) std::fputs("the cache was not written\n", stderr);
}

const char* const kTables[] = {"head", "hhea", "hmtx", "maxp", "cmap", "name", "OS/2", "post", "loca"};

// One slip: a sum of what was read, so that nothing is left out.
__attribute__((noinline)) std::size_t readSlipFromCache(const std::vector<std::u16string>& lines) {
    const auto cache = qdx::lean::openDrawnFaceCache(qdx::lean::drawnFaceCachePath(), kVersion);
    if (!cache) return 0;
    std::size_t sum = 0;
    std::set<std::uint32_t> glyphs{0};
    const qdx::lean::PdfFace* face = nullptr;
    for (const std::u16string& line : lines) {
        const qdx::lean::CachedStyle* style = cache->style(u"細明體", kSize, false);
        if (!style) return 0;
        face = style->face;
        double x = 0;
        for (char16_t c : line) {
            const qdx::lean::CachedGlyph* g = style->find(c);
            if (!g) return 0;
            x += g->advance;
            glyphs.insert(g->glyph);
        }
        sum += std::size_t(x);
    }
    for (const char* tag : kTables) sum += face->table(tag).size();
    for (std::uint32_t g : glyphs) sum += face->outline(g).size();
    return sum;
}

void BM_ReadSlipFromCache(benchmark::State& state) {
    QTemporaryDir dir;
    qputenv("XDG_CACHE_HOME", dir.path().toUtf8());
    prepare();
    const std::vector<std::u16string> lines = slipLines();
    if (!readSlipFromCache(lines)) state.SkipWithError("the slip is not in the cache");
    for (auto _ : state) benchmark::DoNotOptimize(readSlipFromCache(lines));
}
BENCHMARK(BM_ReadSlipFromCache)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--prepare") == 0) {
        prepare();
        return 0;
    }
    if (argc >= 3 && std::strcmp(argv[1], "--read") == 0) {
        const std::vector<std::u16string> lines = slipLines();
        std::size_t sum = 0;
        for (int i = std::atoi(argv[2]); i > 0; --i) sum += readSlipFromCache(lines);
        std::printf("%zu\n", sum);
        return sum ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
