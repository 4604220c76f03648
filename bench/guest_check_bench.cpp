// Guest checks of 10 and 100 lines read per second (the content reader
// alone) and read and drawn into a held 80-mm document (reader + document),
// in the grouped and the plain mode. SQLite always; PostgreSQL too when
// QDX_TEST_PG_* is set.
#include "slips/orders/print_form.h"
#include "common/format_settings.h"
#include "core/log.h"
#include "data/connection.h"
#include "data/qdx6_settings.h"
#include "slips/checks/check_80mm.h"
#include "slips/checks/check_content.h"
#include "support/schema_db.h"
#include "bench_check.h"
#include "bench_db.h"

#include <benchmark/benchmark.h>

#include <QDate>
#include <QTemporaryDir>

namespace {

using qdxbench::kCheckNo;

// `lines` lines of five orders, a few set parts and add-ons, every tenth
// line free.
void fill(int lines) {
    qdxbench::setCheckSettings();
    qdx::DbConnection& c = *qdx::DBConn;
    qdxbench::addCheckRow(c, lines);
    QList<QVariantList> rows;
    for (int i = 0; i < lines; ++i) {
        const bool free = i % 10 == 9;
        // Orders change every 20 lines, so 10 lines all fall on A12-3 while 100 lines span A12-3
        // to A12-7; ItemType is S2 when i % 4 is 1, A1 when it is 2, else empty.
        rows.append({QStringLiteral("A12-%1").arg(3 + i / 20), QStringLiteral("12:%1:00").arg(i % 60, 2, 10, QLatin1Char('0')), i + 1,
                     QStringLiteral("牛肉麵%1").arg(i % 7), i % 4 == 1 ? QStringLiteral("S2") : i % 4 == 2 ? QStringLiteral("A1") : QString(),
                     150, 1, free ? 0 : 150, kCheckNo, QStringLiteral("K1")});
    }
    // Ten columns, one for each value of a row.
    c.insertRows(QStringLiteral("ORDERI"),
                 {QStringLiteral("OrderPID"), QStringLiteral("OrderTime"), QStringLiteral("ListNo"), QStringLiteral("ItemName"),
                  QStringLiteral("ItemType"), QStringLiteral("Price"), QStringLiteral("Qty"), QStringLiteral("Amt"),
                  QStringLiteral("RefCheckNo"), QStringLiteral("RefKPType")},
                 rows);
}

void run(benchmark::State& state, bool draw) {
    // Arguments in order: pg (0 or 1), line count, grouped (0 or 1).
    const bool pg = state.range(0) != 0;
    const int lines = static_cast<int>(state.range(1));
    // Grouped mode is switched by the global sort setting, "Y" or "N", set before the check is
    // read.
    qdx::PrintCheckSort = state.range(2) ? QStringLiteral("Y") : QStringLiteral("N");
    // PostgreSQL runs are skipped before any database is opened when QDX_TEST_PG_* is not set.
    if (pg && !qdxtest::postgresConfigured()) return state.SkipWithError("QDX_TEST_PG_* not set");
    qdxbench::BenchDb db(pg);
    if (!db.ok) return state.SkipWithError("database not available");
    fill(lines);
    // The form is made once and kept in preview, so the drawn document is held; each drawing
    // iteration begins a new document.
    qdx::OrderPrintForm form{QString()};
    form.view().setPreview(true);
    for (auto _ : state) {
        // Reading sits inside the loop for both benchmarks, so the draw variant differs only by
        // the drawing.
        const qdx::GuestCheck c = qdx::readGuestCheck(kCheckNo);
        if (!c.found) return state.SkipWithError("check not read");
        if (draw) {
            form.view().BeginDocument();
            qdx::drawCheck80mm(form, c, kCheckNo, QString(), {});
            // The page count is consumed so the drawing cannot be optimized away.
            benchmark::DoNotOptimize(form.view().PageCount());
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

void BM_ReadGuestCheck(benchmark::State& state) { run(state, false); }
void BM_ReadAndDrawGuestCheck(benchmark::State& state) { run(state, true); }

void args(benchmark::internal::Benchmark* b) {
    // This gives 2 × 2 × 2 = 8 runs per benchmark, timed in wall-clock milliseconds because
    // database work runs outside the CPU clock.
    b->ArgNames({"pg", "lines", "grouped"});
    for (int pg : {0, 1})
        for (int lines : {10, 100})
            for (int grouped : {0, 1}) b->Args({pg, lines, grouped});
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_ReadGuestCheck)->Apply(args);
BENCHMARK(BM_ReadAndDrawGuestCheck)->Apply(args);

} // namespace

BENCHMARK_MAIN();
