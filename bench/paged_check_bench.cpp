// A paged guest check of three pages (45 item lines) built on the print
// form and rendered to PDF, per check: read, drawn and held for preview,
// then written as a PDF file. SQLite; PostgreSQL too when QDX_TEST_PG_* is
// set. The printer check needs an installed printer: a CUPS queue served by
// the capture printer (nothing is printed).
#include "bench_check.h"
#include "bench_db.h"

#include "common/globals.h"
#include "data/qdx6_settings.h"
#include "platform/qt_app.h"
#include "slips/checks/paged_check.h"
#include "slips/orders/print_form.h"
#include "support/capture_printer.h"

#include <benchmark/benchmark.h>

#include <QDate>
#include <QDateTime>

namespace {

using qdxbench::kCheckNo;

void fill(qdx::DbConnection& c, int lines) {
    const QDateTime orderDate(QDate(2023, 12, 1), QTime(12, 0));
    qdxbench::addCheckRow(c, lines);
    c.execute(QStringLiteral("INSERT INTO ORDERH (OrderPID, OrderDate, CheckNo, CustTotal) VALUES ('A12-3', ?, ?, 2)"), {orderDate, kCheckNo});
    QList<QVariantList> rows;
    for (int i = 0; i < lines; ++i)
        rows.append({QStringLiteral("A12-3"), orderDate, QStringLiteral("12:%1:%2").arg(i / 60, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0')),
                     i + 1, QStringLiteral("牛肉麵%1").arg(i), 150, 1, 150, kCheckNo, QString()});
    c.insertRows(QStringLiteral("ORDERI"),
                 {QStringLiteral("OrderPID"), QStringLiteral("OrderDate"), QStringLiteral("OrderTime"), QStringLiteral("ListNo"),
                  QStringLiteral("ItemName"), QStringLiteral("Price"), QStringLiteral("Qty"), QStringLiteral("Amt"), QStringLiteral("RefCheckNo"),
                  QStringLiteral("DelMark")},
                 rows);
}

void BM_PagedCheckToPdf(benchmark::State& state) {
    qputenv("QDX_HEADLESS", "1");
    qdx::ensureApplication();
    qunsetenv("QDX_TRACE_DIR");
    qdxbench::BenchDb db(state.range(0) != 0);
    if (!db.ok) {
        state.SkipWithError("no database");
        return;
    }
    qdxtest::CapturePrinter printer;
    qdxtest::CupsQueue queue(QStringLiteral("qdx-bench-paged-"), printer.uri());
    if (!queue.ok()) {
        state.SkipWithError("no CUPS queue");
        return;
    }
    qdx::AmtFmt = QStringLiteral("#,##0");
    qdx::CurOPDate = QStringLiteral("2023/12/01");
    qdx::SlipRemark = QStringLiteral("謝謝光臨");
    qdx::ShopName = QStringLiteral("好吃小館");
    qdx::PrintCheckSort = state.range(1) ? QStringLiteral("Y") : QStringLiteral("N");
    fill(*qdx::DBConn, 45);
    qdx::OrderPrintForm form{QString()};
    const QString pdf = db.work.filePath(QStringLiteral("check.pdf"));
    int pages = 0;
    for (auto _ : state) {
        if (!qdx::PrintCheckPaged(form, queue.name(), kCheckNo, true) || !form.view().writePdf(pdf)) {
            state.SkipWithError("check not drawn");
            return;
        }
        pages = form.view().PageCount();
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_PagedCheckToPdf)->ArgsProduct({{0, 1}, {0, 1}})->ArgNames({"pg", "grouped"})->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
