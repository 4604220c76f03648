// Packing slips per second: a 30-line take-away order read from SQLite,
// drawn into the trace dump and sent to a CUPS raw queue served by the
// capture printer (as PDF, the queue's setting); and the packing rows alone.
#include "common/format_settings.h"
#include "data/qdx6_settings.h"
#include "platform/qt_app.h"
#include "platform/settings_store.h"
#include "slips/orders/packing_slip.h"
#include "slips/orders/print_form.h"
#include "support/capture_printer.h"
#include "support/test_home.h"

#include "bench_db.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

using namespace qdx;

namespace {

QList<PackLine> thirtyLines() {
    QList<PackLine> lines;
    for (int i = 0; i < 30; ++i) {
        PackLine l;
        l.itemName = i % 10 == 9 ? QStringLiteral("飯") : QStringLiteral("雞腿便當%1").arg(i);
        l.itemType = i % 10 == 9 ? QStringLiteral("S2") : (i % 7 == 0 ? QStringLiteral("A1") : QString());
        l.qty = 1 + i % 3;
        l.qtyText = QString::number(l.qty);
        l.price = 100;
        l.amt = l.qty * l.price;
        l.priceCap = i % 5 == 0 ? QStringLiteral("大") : QString();
        l.remark = i % 4 == 0 ? QStringLiteral("外帶少辣") : QString();
        lines.append(l);
    }
    return lines;
}

void BM_PackRows(benchmark::State& state) {
    const QList<PackLine> lines = thirtyLines();
    // Uses only the default row policy; no database or printer is involved.
    for (auto _ : state) benchmark::DoNotOptimize(buildPackRows(lines, PackRowPolicy{}));
    state.SetItemsProcessed(state.iterations() * lines.size());
}
BENCHMARK(BM_PackRows);

void BM_PackingSlipFromSqlite(benchmark::State& state) {
    ensureApplication();
    qdxtest::TestHome home;
    QTemporaryDir trace;
    qputenv("QDX_TRACE_DIR", trace.path().toUtf8());
    // The capture printer serves the CUPS queue, so jobs are really sent and received locally.
    qdxtest::CapturePrinter printer;
    qdxtest::CupsQueue queue(QStringLiteral("qdx-bench-pack-"), printer.uri());
    qdxbench::BenchDb db(false);
    if (!queue.ok() || !db.ok) return state.SkipWithError("no queue or database");
    SaveSetting(QStringLiteral("QDX6"), QStringLiteral("KP"), QStringLiteral("PackPrinter"), queue.name());
    // Marks the queue as a PDF printer in the PRINTERS settings section.
    SaveSetting(QStringLiteral("QDX6"), QStringLiteral("PRINTERS"), queue.name(), QStringLiteral("PDF"));
    AmtFmt = QStringLiteral("#,##0");
    // Take-away header in area 90. Its OrderPID ties it to the 30 lines below, with ListNo 1 to
    // 30.
    DBConn->execute(QStringLiteral("INSERT INTO ORDERH (OrderPID, AreaNo, TblNo, TblName, CustTotal, Remark, UserID)"
                                   " VALUES ('外帶1-1', 90, 1, '外帶1', 2, '', 'amy')"));
    int n = 0;
    for (const PackLine& l : thirtyLines())
        DBConn->execute(QStringLiteral("INSERT INTO ORDERI (OrderPID, OrderTime, ListNo, ItemName, ItemType, Qty, Price, Amt, PriceCap,"
                                       " Remark, OrderUserID) VALUES ('外帶1-1', '18:00', ?, ?, ?, ?, ?, ?, ?, ?, 'amy')"),
                        {++n, l.itemName, l.itemType, l.qty, l.price, l.amt, l.priceCap, l.remark});
    OrderPrintForm form{QString()};
    PackSlipArgs args;
    // Table name, sequence and order time are what PrintPack uses to find this order.
    args.tblName = QStringLiteral("外帶1");
    args.tblSeq = QStringLiteral("1");
    args.orderTime = QStringLiteral("18:00");
    // Each iteration sends one job to the queue.
    for (auto _ : state)
        if (!PrintPack(form, args)) return state.SkipWithError("the slip did not print");
    state.SetItemsProcessed(state.iterations());
    // Waits, outside the timed loop, until the capture printer has received one job per iteration
    // and the queue is idle. Only then are the printer and queue destroyed.
    printer.waitForJobs(int(state.iterations()));
    queue.waitIdle();
    qunsetenv("QDX_TRACE_DIR");
}
// Fixed at 60 iterations because each one sends a real job.
BENCHMARK(BM_PackingSlipFromSqlite)->Unit(benchmark::kMillisecond)->Iterations(60);

} // namespace

BENCHMARK_MAIN();
