// Grid loading and saving, and the settings restore, at sizes a report or a
// back-up file reaches.
#include "core/cp950.h"
#include "core/grid.h"
#include "common/registry_backup.h"
#include "platform/settings_store.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void BM_GridAddRows(benchmark::State& state) {
    const QString line = QStringLiteral("A0001|牛肉麵|120|2|240|備註;");
    for (auto _ : state) {
        qdx::Grid g;
        g.SetColumnCount(5);
        // The separators make "|" split cells and ";" end a row, so each AddRow call gives one
        // five-cell row.
        g.SetItemSeparators(QStringLiteral("|;"));
        // Redraw stays off during the 10,000 additions and comes back on once, so that single
        // refresh is part of the timed cost.
        g.SetRedraw(false);
        for (int i = 0; i < state.range(0); ++i) g.AddRow(line);
        g.SetRedraw(true);
        benchmark::DoNotOptimize(g.RowCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GridAddRows)->Arg(10000);

void BM_GridSaveToFile(benchmark::State& state) {
    QTemporaryDir dir;
    qdx::Grid g;
    g.SetColumnCount(5);
    // The grid is filled once outside the loop, so only SaveToFile is timed; the cells are
    // tab-separated and one of them holds a comma.
    for (int i = 0; i < state.range(0); ++i) g.AddRow(QStringLiteral("A%1\t牛肉麵,大\t120\t2\t240").arg(i));
    for (auto _ : state) benchmark::DoNotOptimize(g.SaveToFile(dir.path() + QStringLiteral("/out.csv")));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GridSaveToFile)->Arg(10000);

void BM_LoadRegistry(benchmark::State& state) {
    QTemporaryDir dir;
    // XDG_CONFIG_HOME is set to a folder inside the temporary directory before any restore runs.
    qputenv("XDG_CONFIG_HOME", (dir.path() + QStringLiteral("/config")).toUtf8());
    QString text;
    for (int i = 0; i < state.range(0); ++i)
        text += QStringLiteral("QDX6,S%1,Key%2,值,%3\r\n").arg(i % 20).arg(i).arg(i);
    const QString file = dir.path() + QStringLiteral("/reg.txt");
    QFile f(file);
    f.open(QIODevice::WriteOnly);
    f.write(qdx::toCp950(text).raw());
    f.close();
    for (auto _ : state) benchmark::DoNotOptimize(qdx::LoadRegistry(file));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LoadRegistry)->Arg(500);

} // namespace

BENCHMARK_MAIN();
