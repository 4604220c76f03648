// Kitchen-port prints with strips per second for a 30-line round on SQLite
// and PostgreSQL: list and one strip per line (numbers taken, lines marked
// on the first print, reprints after), every document built and nothing
// sent; the counter "statements" is the statements run per print.
// PostgreSQL runs when QDX_TEST_PG_* are set.
#include "core/log.h"
#include "data/connection.h"
#include "data/qdx6_settings.h"
#include "slips/kitchen/kitchen_form.h"
#include "slips/kitchen/kitchen_port.h"
#include "support/capture_printer.h"
#include "support/schema_db.h"
#include "kitchen_bench.h"

#include <benchmark/benchmark.h>

using namespace qdx;
using namespace qdxbench;

namespace {

void printWithStrips(benchmark::State& state, bool postgres) {
    const auto bench = openKitchenBench(state, postgres, QStringLiteral("qdx-sbench-"));
    if (!bench) return;
    addThirtyLineRound(*DBConn, QStringLiteral("菜色%1"), true);
    KPFontSize = 14;
    const KitchenPortArgs a = roundPrintArgs(*bench, QStringLiteral("Y"), true);
    unloadKitchenSlipForm();
    // Every document is built and ended; none goes to the spooler.
    kitchenSlipForm().view().onEndDocument = [](PrintView& pv) { pv.setPreview(true); };
    const qint64 before = DBConn->statementsRun();
    for (auto _ : state) {
        if (!PrintKPort(a)) {
            state.SkipWithError("the print failed");
            break;
        }
    }
    const double statements = double(DBConn->statementsRun() - before) / double(std::max<qint64>(1, state.iterations()));
    unloadKitchenSlipForm();
    state.counters["statements"] = statements;
    state.SetItemsProcessed(state.iterations());
}

void BM_KitchenPortStrips30SQLite(benchmark::State& state) { printWithStrips(state, false); }
void BM_KitchenPortStrips30PostgreSQL(benchmark::State& state) { printWithStrips(state, true); }

} // namespace

BENCHMARK(BM_KitchenPortStrips30SQLite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_KitchenPortStrips30PostgreSQL)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
