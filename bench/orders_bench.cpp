// Order lines written per second by ADD_ORDERI (each insert on its own, as
// the ordering programs write, and inside one transaction), and the time of
// a day's sales sums over 2,000 checks and 10,000 lines. SQLite always;
// PostgreSQL too when QDX_TEST_PG_* is set.
#include "core/log.h"
#include "data/connection.h"
#include "data/dialect.h"
#include "data/order_writers.h"
#include "data/sales_sums.h"
#include "data/schema.h"
#include "support/schema_db.h"

#include "bench_db.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

namespace {

// Returns true after marking the run skipped when PostgreSQL is asked for but not configured; the
// caller must then return.
bool skipWithoutPg(benchmark::State& state, bool pg) {
    if (pg && !qdxtest::postgresConfigured()) {
        state.SkipWithError("QDX_TEST_PG_* not set");
        return true;
    }
    return false;
}

// Spreads lines over 40 orders and tables and 60 minutes. For example, i = 65 gives order A25-1,
// table A25 and time 18:05.
qdx::OrderIRec lineRec(int i) {
    qdx::OrderIRec r;
    r[qdx::OrderIRec::OrderPID] = QStringLiteral("A%1-1").arg(i % 40);
    r[qdx::OrderIRec::OrderDate] = QStringLiteral("2026/12/14 18:00:00");
    r[qdx::OrderIRec::OrderTime] = QStringLiteral("18:%1").arg(i % 60, 2, 10, QLatin1Char('0'));
    r[qdx::OrderIRec::TblName] = QStringLiteral("A%1").arg(i % 40);
    r[qdx::OrderIRec::ItemName] = QStringLiteral("牛肉麵");
    r[qdx::OrderIRec::Price] = QStringLiteral("180");
    r[qdx::OrderIRec::Qty] = 1;
    r[qdx::OrderIRec::Amt] = 180;
    r[qdx::OrderIRec::ServType] = QStringLiteral("內用");
    return r;
}

// The first argument picks PostgreSQL. The second wraps each batch of 500 inserts in one
// transaction instead of committing each insert by itself.
void BM_AddOrderI(benchmark::State& state) {
    const bool pg = state.range(0) != 0, oneTransaction = state.range(1) != 0;
    if (skipWithoutPg(state, pg)) return;
    qdxbench::BenchDb db(pg);
    if (!db.ok) return state.SkipWithError("database not available");
    int i = 0;
    for (auto _ : state) {
        if (oneTransaction) qdx::DBConn->beginTrans();
        for (int n = 0; n < 500; ++n) {
            // i keeps rising across iterations, so every batch writes new order and time
            // combinations.
            qdx::OrderIRec r = lineRec(i++);
            if (!qdx::ADD_ORDERI(r, *qdx::DBConn)) state.SkipWithError("insert failed");
        }
        if (oneTransaction) qdx::DBConn->commitTrans();
    }
    // With the fixed 4 iterations this counts 2,000 lines.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 500);
}
// All four database and transaction combinations, each run exactly 4 times on wall-clock time.
BENCHMARK(BM_AddOrderI)->ArgNames({"pg", "txn"})->Args({0, 0})->Args({0, 1})->Args({1, 0})->Args({1, 1})
    ->Unit(benchmark::kMillisecond)->Iterations(4)->UseRealTime();

void BM_CalcDailySales(benchmark::State& state) {
    const bool pg = state.range(0) != 0;
    if (skipWithoutPg(state, pg)) return;
    qdxbench::BenchDb db(pg);
    if (!db.ok) return state.SkipWithError("database not available");
    qdx::DbConnection& c = *qdx::DBConn;
    // The seed data is written in one transaction before the loop, so it is never timed.
    c.beginTrans();
    for (int k = 0; k < 2000; ++k) {
        const QString no = QStringLiteral("C%1").arg(k);
        // OPDate cycles over Dec 10 to 14 by k % 5, 400 checks per date, while every CheckDate is
        // the 14th.
        c.execute(QStringLiteral("INSERT INTO OCHECK (CheckNo, OPDate, CheckDate, BillTime, CheckAmt, Tax, DeductAmt, CustTotal, ShiftID)"
                                 " VALUES (?, ?, ?, ?, 900, 45, 0, 2, 'A')"),
                  {no, QStringLiteral("2026-12-%1").arg(10 + k % 5), QStringLiteral("2026-12-14 18:00:00"), QStringLiteral("18:30")});
        // Five lines per check: four items at 180 (the fourth with RefKPType NI) and one expense
        // at -20. This gives 10,000 lines in all.
        for (int l = 0; l < 5; ++l)
            c.execute(QStringLiteral("INSERT INTO ORDERI (RefCheckNo, ItemName, Price, Amt, RefKPType) VALUES (?, ?, ?, ?, ?)"),
                      {no, l == 4 ? QStringLiteral("支出-雜支") : QStringLiteral("品項"), l == 4 ? -20 : 180, l == 4 ? -20 : 180,
                       l == 3 ? QStringLiteral("NI") : QStringLiteral("HOT")});
    }
    c.commitTrans();
    for (auto _ : state) {
        qdx::SalesFigures f;
        if (!qdx::CalcDailySales(QStringLiteral("2026/12/14"), QString(), f)) state.SkipWithError("no figures");
        // Keeps the result in use so the sums call is not optimised away.
        benchmark::DoNotOptimize(f.netSales);
    }
}
BENCHMARK(BM_CalcDailySales)->ArgNames({"pg"})->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
