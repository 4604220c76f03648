// Start-and-wait cost of a small program, the /proc scan of the process
// test, and the genuine-file copy of the self-update (hash while copying,
// temp file, fsync, rename).
#include "common/processes.h"
#include "common/self_update.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void BM_RunAndWaitTrue(benchmark::State& state) {
    // Measures a full start and wait of a program that does nothing, the floor for any RunAndWait
    // call.
    for (auto _ : state) benchmark::DoNotOptimize(qdx::RunAndWait(QStringList{QStringLiteral("/bin/true")}));
}
BENCHMARK(BM_RunAndWaitTrue)->Unit(benchmark::kMicrosecond);

void BM_IsProcessRunning(benchmark::State& state) {
    // A name no program should carry, so the timing covers a search that finds no match.
    for (auto _ : state) benchmark::DoNotOptimize(qdx::IsProcessRunning(QStringLiteral("no-such-program-qdx")));
}
BENCHMARK(BM_IsProcessRunning)->Unit(benchmark::kMicrosecond);

void BM_InstallGenuineFile(benchmark::State& state) {
    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("src"));
    QDir().mkpath(src);
    QDir().mkpath(dir.filePath(QStringLiteral("dst")));
    const QByteArray bytes(static_cast<qsizetype>(state.range(0)), 'x');
    QFile f(src + QStringLiteral("/pos.bin"));
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    f.close();
    QString pub;
    // Keys are made and the folder signed before the manifest is loaded with the public key, so
    // each install checks a manifest that verifies.
    qdx::MakeUpdateKeys(dir.filePath(QStringLiteral("key")), &pub);
    qdx::SignUpdateFolder(src, dir.filePath(QStringLiteral("key")));
    const auto manifest = qdx::UpdateManifest::load(src, nullptr, pub);
    for (auto _ : state) {
        // Every iteration copies onto the same destination path, so from the second pass on each
        // copy replaces the existing file.
        const auto r = qdx::installGenuineFile(&*manifest, src + QStringLiteral("/pos.bin"), dir.filePath(QStringLiteral("dst/pos.bin")));
        if (r.outcome != qdx::InstallOutcome::Copied) state.SkipWithError("not copied");
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
// The two sizes are 64 << 10 = 65,536 bytes and 8 << 20 = 8,388,608 bytes; bytes per second is
// iterations times this size.
BENCHMARK(BM_InstallGenuineFile)->Arg(64 << 10)->Arg(8 << 20)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
