// Kitchen list slips built per second for a 30-line round on SQLite and
// PostgreSQL: the whole kitchen-port print (printer check, header, lines,
// department, list number, document with its add-on rows) in preview, so
// nothing is sent. PostgreSQL runs when QDX_TEST_PG_* are set.
#include "core/log.h"
#include "data/connection.h"
#include "data/qdx6_settings.h"
#include "slips/kitchen/kitchen_form.h"
#include "slips/kitchen/kitchen_port.h"
#include "support/capture_printer.h"
#include "support/schema_db.h"
#include "kitchen_bench.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace qdx;
using namespace qdxbench;

namespace {

void buildLists(benchmark::State& state, bool postgres) {
    const auto bench = openKitchenBench(state, postgres, QStringLiteral("qdx-kbench-"));
    if (!bench) return;
    addThirtyLineRound(*DBConn, QStringLiteral("菜色%1"), true);
    KPFontSize = 14;
    const KitchenPortArgs a = roundPrintArgs(*bench, QStringLiteral("N"), true);
    unloadKitchenSlipForm();
    qint64 last = 0;
    for (auto _ : state) {
        if (!PrintKPort(a)) {
            state.SkipWithError("the list was not built");
            break;
        }
        if (kitchenSlipForm().KPortSlipNo != last + 1) {
            state.SkipWithError("a list number was skipped or repeated");
            break;
        }
        last = kitchenSlipForm().KPortSlipNo;
    }
    unloadKitchenSlipForm();
    state.SetItemsProcessed(state.iterations());
}

void BM_KitchenList30SQLite(benchmark::State& state) { buildLists(state, false); }
void BM_KitchenList30PostgreSQL(benchmark::State& state) { buildLists(state, true); }

} // namespace

BENCHMARK(BM_KitchenList30SQLite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_KitchenList30PostgreSQL)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
