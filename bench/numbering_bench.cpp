// Document numbers drawn per second on SQLite and PostgreSQL, through one
// connection and through two connections taking turns (two stations).
// PostgreSQL runs when QDX_TEST_PG_HOST/PORT/DB/USER/PASSWORD are set (see
// scripts/services.sh); it works in a schema of its own, dropped at the end.
#include "core/log.h"
#include "data/connection.h"
#include "data/dialect.h"
#include "data/numbering.h"
#include "data/schema.h"
#include "support/schema_db.h"
#include "bench_db.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>


using namespace qdx;
using qdxbench::BenchDb;

namespace {

void drawNumbers(benchmark::State& state, bool postgres) {
    if (postgres && !qdxtest::postgresConfigured()) {
        state.SkipWithError("QDX_TEST_PG_HOST not set");
        return;
    }
    BenchDb db(postgres);
    if (!db.ok) {
        state.SkipWithError("database not available");
        return;
    }
    std::vector<DbConnPtr> stations{DBConn};
    for (int i = 1; i < state.range(0); ++i) {
        DbConnPtr c;
        if (!ConnectADO(db.db.connString(), c)) {
            state.SkipWithError("second connection failed");
            return;
        }
        stations.push_back(c);
    }
    qint64 n = 0, last = 0;
    QString text;
    size_t turn = 0;
    for (auto _ : state) {
        DBConn = stations[turn++ % stations.size()];
        if (!getXXNo(QStringLiteral("O"), QStringLiteral("20260105"), n, text)) {
            state.SkipWithError("no number drawn");
            break;
        }
        if (n != last + 1) {
            state.SkipWithError("a number was skipped or repeated");
            break;
        }
        last = n;
    }
    DBConn = stations.front();
    state.SetItemsProcessed(state.iterations());
    state.counters["connections"] = static_cast<double>(stations.size());
}

void BM_DrawNumberSQLite(benchmark::State& state) { drawNumbers(state, false); }
void BM_DrawNumberPostgreSQL(benchmark::State& state) { drawNumbers(state, true); }

} // namespace

BENCHMARK(BM_DrawNumberSQLite)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_DrawNumberPostgreSQL)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond)->UseRealTime();

BENCHMARK_MAIN();
