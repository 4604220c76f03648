// The business-day back-up of a busy day: 400 checks with their orders and
// 2,000 order lines (plus the same again on the days around it, which the
// back-up must leave out), written as one TABLECSV file. Time per back-up and
// MB/s of file written; SQLite always, PostgreSQL too when QDX_TEST_PG_* is set.
#include "busy_day.h"
#include "core/log.h"
#include "data/backups.h"
#include "data/connection.h"
#include "data/qdx6_settings.h"
#include "support/schema_db.h"

#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QTemporaryDir>

namespace {

void BM_BusinessDayBackup(benchmark::State& state) {
    const bool pg = state.range(0) != 0;
    if (pg && !qdxtest::postgresConfigured()) return state.SkipWithError("QDX_TEST_PG_* not set");
    qdxbench::BenchDb db(pg);
    if (!db.ok) return state.SkipWithError("database not available");
    qdxbench::loadBusyDays(*qdx::DBConn, 4, 6);   // the middle day is backed up
    qdx::CurStoreID = QStringLiteral("S01");
    const QString path = db.work.filePath(QStringLiteral("TX20260105_S01.txt"));
    qint64 bytes = 0;
    for (auto _ : state) {
        if (!qdx::DailTXNbackup(QStringLiteral("2026/01/05"), path)) return state.SkipWithError("back-up failed");
        bytes = QFileInfo(path).size();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
    state.counters["file_KB"] = static_cast<double>(bytes) / 1024.0;
}
BENCHMARK(BM_BusinessDayBackup)->ArgNames({"pg"})->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
