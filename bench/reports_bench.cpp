// A printed report of 1,000 grid rows: the table built on the report
// preview, decorated on every page (heading, footer, logo), and rendered to
// PDF; the time per page is reported as s_per_page.
#include "core/grid.h"
#include "data/printed_reports.h"
#include "platform/print_render.h"
#include "platform/qt_app.h"

#include <benchmark/benchmark.h>

using namespace qdx;

namespace {

void fillReportGrid(Grid& g, int rows) {
    g.SetFixedRowCount(1);
    g.SetRowCount(1);
    g.SetColumnCount(5);
    g.SetColumnHeadings(QStringLiteral("日期|品名|數量|單價|金額"));
    const int widths[] = {1400, 3000, 1000, 1200, 1400};
    for (int c = 0; c < 5; ++c) {
        g.SetColumnWidth(c, widths[c]);
        g.SetColumnAlign(c, c >= 2 ? 7 : 1);
    }
    for (int r = 1; r <= rows; ++r)
        g.AddRow(QStringLiteral("2026/03/%1\t招牌牛肉麵%2\t%3\t160\t%4")
                     .arg(r % 28 + 1, 2, 10, QLatin1Char('0')).arg(r).arg(r % 9 + 1).arg((r % 9 + 1) * 160));
    bool all = true;
    SetPrintField(g, 0, all);
}

void BM_PrintReport1000RowsToPdf(benchmark::State& state) {
    qputenv("QDX_HEADLESS", "1");
    ensureApplication();
    Grid g;
    fillReportGrid(g, 1000);
    int pages = 0;
    for (auto _ : state) {
        PrintReport(g, QStringLiteral("銷售明細表"));
        pages = frmPrint().vsp().PageCount();
        benchmark::DoNotOptimize(renderPdf(frmPrint().vsp().document()).size());
    }
    state.counters["pages"] = pages;
    // Seconds per page ("12.3m" reads 12.3 ms).
    state.counters["s_per_page"] = benchmark::Counter(double(pages) * double(state.iterations()),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PrintReport1000RowsToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
