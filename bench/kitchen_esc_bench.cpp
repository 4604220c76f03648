// The kitchen print as ESC/POS: a list job and 30 strip jobs for a 30-line
// round per iteration on SQLite, every document built and ended, nothing
// sent. Reports the printer bytes built per second and the jobs per second.
#include "data/connection.h"
#include "data/qdx6_settings.h"
#include "platform/print_document.h"
#include "slips/kitchen/kitchen_esc.h"
#include "slips/kitchen/kitchen_form.h"
#include "support/capture_printer.h"
#include "support/schema_db.h"
#include "kitchen_bench.h"

#include <benchmark/benchmark.h>

using namespace qdx;
using namespace qdxbench;

namespace {

void BM_KitchenEscListAnd30Strips(benchmark::State& state) {
    const auto bench = openKitchenBench(state, false, QStringLiteral("qdx-ebench-"));
    if (!bench) return;
    addThirtyLineRound(*DBConn, QStringLiteral("招牌紅燒牛肉麵加大份量%1"), false);
    const KitchenPortArgs a = roundPrintArgs(*bench, QStringLiteral("Y"), false);
    unloadKitchenSlipForm();
    // Every document is built and ended; none goes to the spooler.
    qint64 bytes = 0, jobs = 0;
    kitchenSlipForm().view().onEndDocument = [&](PrintView& pv) {
        pv.setPreview(true);
        bytes += pv.document().rawBytes().size();
        ++jobs;
    };
    for (auto _ : state) {
        if (!ESCKPort(a)) {
            state.SkipWithError("the print failed");
            break;
        }
    }
    unloadKitchenSlipForm();
    state.SetBytesProcessed(bytes);
    state.counters["jobs/s"] = benchmark::Counter(double(jobs), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_KitchenEscListAnd30Strips)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
