// Restore of a busy day's back-up: 400 checks with their orders and 2,000
// order lines, read, checked and inserted (the day deleted first) in one
// transaction. Rows per second; SQLite always, PostgreSQL too when
// QDX_TEST_PG_* is set.
#include "busy_day.h"
#include "data/backups.h"
#include "data/connection.h"
#include "data/qdx6_settings.h"
#include "data/restore.h"
#include "support/schema_db.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

namespace {

void BM_BusinessDayRestore(benchmark::State& state) {
    const bool pg = state.range(0) != 0;
    if (pg && !qdxtest::postgresConfigured()) return state.SkipWithError("QDX_TEST_PG_* not set");
    qdxbench::BenchDb db(pg);
    if (!db.ok) return state.SkipWithError("database not available");
    qdxbench::loadBusyDays(*qdx::DBConn, 5, 5);
    qdx::CurStoreID = QStringLiteral("S01");
    const QString path = db.work.filePath(QStringLiteral("TX20260105_S01.txt"));
    if (!qdx::DailTXNbackup(QStringLiteral("2026/01/05"), path)) return state.SkipWithError("back-up failed");
    const int64_t rows = 400 + 400 + 2000;
    for (auto _ : state) {
        qint64 last = 0;
        if (!qdx::LoadDDfile(path, last)) return state.SkipWithError("restore failed");
    }
    state.counters["rows_per_s"] = benchmark::Counter(static_cast<double>(rows * state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BusinessDayRestore)->ArgNames({"pg"})->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
