// Pages per second of the older paged order slip: a 200-line round (five
// pages) read from SQLite, drawn with its head and foot on every page,
// ended with the preview held (no job is sent, nothing waits without a
// display) and turned into the printing control's text dump.
#include "common/format_settings.h"
#include "data/connection.h"
#include "data/qdx6_settings.h"
#include "platform/qt_app.h"
#include "platform/settings_store.h"
#include "slips/orders/paged_orders.h"
#include "slips/orders/print_form.h"
#include "support/test_home.h"

#include "bench_db.h"

#include <benchmark/benchmark.h>

using namespace qdx;

namespace {

void BM_PagedOrderSlip(benchmark::State& state) {
    ensureApplication();
    qputenv("QDX_HEADLESS", "1");
    qdxtest::TestHome home;
    qdxbench::BenchDb db(false);
    if (!db.ok) return state.SkipWithError("no database");
    SaveSetting(QStringLiteral("QDX6"), QStringLiteral("KP"), QStringLiteral("OPrinter"), QStringLiteral("qdx-bench-paged"));
    OPDateNoBy = QStringLiteral("20261214");
    SlipRemark = QStringLiteral("謝謝光臨");
    DBConn->execute(QStringLiteral("INSERT INTO ORDERH (OrderPID, OrderDate, TblName, CustTotal, ServID, Remark)"
                                   " VALUES ('A1-1', '2026-12-14 18:00:00', 'A1', 4, 'S07', '')"));
    for (int i = 1; i <= 200; ++i)
        DBConn->execute(QStringLiteral("INSERT INTO ORDERI (OrderPID, OrderTime, ListNo, ItemName, ItemType, Qty, Amt, PriceCap, Remark)"
                                       " VALUES ('A1-1', '18:00', ?, ?, ?, 1, 120, ?, '')"),
                        {i, QStringLiteral("牛肉麵%1").arg(i), i % 10 == 0 ? QStringLiteral("T1") : QString(),
                         i % 5 == 0 ? QStringLiteral("大") : QString()});
    OrderPrintForm form{QString()};
    qint64 pages = 0;
    for (auto _ : state) {
        if (!PrintOrder(form, QStringLiteral("A1-1"), QStringLiteral("18:00"), true, QStringLiteral("Y")))
            return state.SkipWithError("the slip did not print");
        pages += form.view().PageCount();
        benchmark::DoNotOptimize(form.view().dump());
    }
    state.counters["pages/s"] = benchmark::Counter(double(pages), benchmark::Counter::kIsRate);
    state.counters["pages"] = double(form.view().PageCount());
}
BENCHMARK(BM_PagedOrderSlip)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
