// Exporting a large report: a 10,000-row, 10-column export grid (mixed
// Chinese and ASCII cells) saved as CSV (CP950) and as a new .xlsx
// workbook, and appended to a template workbook. Time per export and the
// size of the written file (counter "bytes").
#include "core/grid.h"
#include "core/log.h"
#include "data/report_export.h"
#include "data/xlsx_writer.h"

#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QTemporaryDir>

namespace {

qdx::Grid& bigGrid() {
    static qdx::Grid g;
    if (g.RowCount() == 0) {
        g.SetColumnCount(10);
        g.SetRowCount(10000);
        for (int r = 0; r < 10000; ++r)
            for (int c = 0; c < 10; ++c)
                g.SetCellText(r, c, c % 3 == 0 ? QStringLiteral("品名%1").arg(r) : QString::number(r * 10 + c * 0.25, 'f', 2));
    }
    return g;
}

void report(benchmark::State& state, const QString& path) { state.counters["bytes"] = static_cast<double>(QFileInfo(path).size()); }

void BM_ExportCsv(benchmark::State& state) {
    QTemporaryDir dir;
    const qdx::Grid& g = bigGrid();
    for (auto _ : state) qdx::cmdSaveDoc(g, dir.filePath(QStringLiteral("r.csv")));
    report(state, dir.filePath(QStringLiteral("r.csv")));
}

void BM_ExportNewXlsx(benchmark::State& state) {
    QTemporaryDir dir;
    const qdx::Grid& g = bigGrid();
    for (auto _ : state) qdx::Save2XLS(g, dir.filePath(QStringLiteral("r.xlsx")));
    report(state, dir.filePath(QStringLiteral("r.xlsx")));
}

void BM_ExportIntoTemplate(benchmark::State& state) {
    QTemporaryDir dir;
    const qdx::Grid& g = bigGrid();
    const QString templ = dir.filePath(QStringLiteral("Report.xlsx"));
    qdx::writeNewWorkbook(templ, QStringLiteral("REPORT"), {{QStringLiteral("營業報表")}, {QStringLiteral("日期")}});
    for (auto _ : state)
        qdx::appendRowsToWorkbook(templ, dir.filePath(QStringLiteral("t.xlsx")), QStringLiteral("REPORT"), qdx::exportRows(g, false));
    report(state, dir.filePath(QStringLiteral("t.xlsx")));
}

} // namespace

BENCHMARK(BM_ExportCsv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportNewXlsx)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportIntoTemplate)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
