// Order slips per second: a 40-line order read from SQLite and drawn into
// the trace dump, held for preview so no job is sent (a round that takes an
// order number, and a reprint that takes none), and the order-line rules
// alone per line.
#include "slips/orders/print_form.h"
#include "common/format_settings.h"
#include "core/log.h"
#include "data/connection.h"
#include "data/qdx6_settings.h"
#include "platform/qt_app.h"
#include "platform/settings_store.h"
#include "slips/orders/order_slip.h"
#include "support/capture_printer.h"
#include "support/schema_db.h"
#include "support/test_home.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

using namespace qdx;

namespace {

QList<OrderLine> fortyLines() {
    QList<OrderLine> lines;
    for (int i = 0; i < 40; ++i) {
        OrderLine l;
        l.itemName = i % 10 == 9 ? QStringLiteral("飯") : QStringLiteral("牛肉麵加大%1").arg(i);
        l.itemType = i % 10 == 9 ? QStringLiteral("S2") : (i % 7 == 0 ? QStringLiteral("A1") : QString());
        l.qty = 1 + i % 3;
        l.price = i % 13 == 12 ? -20 : 120;
        l.amt = l.qty * l.price;
        l.priceCap = i % 5 == 0 ? QStringLiteral("大") : QString();
        l.remark = i % 4 == 0 ? QStringLiteral("少辣") : QString();
        lines.append(l);
    }
    return lines;
}

void BM_OrderLineRules(benchmark::State& state) {
    const QList<OrderLine> lines = fortyLines();
    // The policy is built once, outside the loop, so only buildOrderRows is timed.
    const OrderLinePolicy policy = orderLinePolicy(OrderLayout::Slip80, QString(), QStringLiteral("N"));
    for (auto _ : state) benchmark::DoNotOptimize(buildOrderRows(lines, policy, QStringLiteral("#,##0"), QStringLiteral("1")));
    // Each iteration handles all 40 lines, so this rate is in lines and not in slips.
    state.SetItemsProcessed(state.iterations() * lines.size());
}
BENCHMARK(BM_OrderLineRules);

// A nonzero argument selects the reprint, which is asked for by an empty order time.
void BM_OrderSlipFromSqlite(benchmark::State& state) {
    const bool reprint = state.range(0) != 0;
    ensureApplication();
    qdxtest::TestHome home;
    QTemporaryDir trace;
    // The trace dump goes into a temporary folder that is removed with the run; the variable is
    // unset again at the end.
    qputenv("QDX_TRACE_DIR", trace.path().toUtf8());
    // The queue exists only so the slip has a printer to name; args.preview keeps every job
    // unsent.
    qdxtest::CupsQueue queue(QStringLiteral("qdx-bench-"), QStringLiteral("socket://127.0.0.1:9"));
    qdxtest::TestDatabase db(QStringLiteral("SQLite"));
    LogFilePath = home.path(QStringLiteral("prog/QDXPrintSlip.log"));
    ErrFilePath = home.path(QStringLiteral("prog/QDXPrintSlip.Err"));
    // Skips if either the queue or the database with its schema could not be set up.
    if (!queue.ok() || !qdxtest::openWithSchema(db)) return state.SkipWithError("no queue or database");
    SaveSetting(QStringLiteral("QDX6"), QStringLiteral("KP"), QStringLiteral("OPrinter"), queue.name());
    OPDateNoBy = QStringLiteral("20261214");
    CurOPDate = QStringLiteral("2026/12/14");
    AmtFmt = QStringLiteral("#,##0");
    // One header row. Its OrderPID matches every line inserted below, and the lines take ListNo 1
    // to 40 in order.
    DBConn->execute(QStringLiteral("INSERT INTO ORDERH (OrderPID, TblName, CustTotal, Remark) VALUES ('A1-1', 'A1', 4, '')"));
    int n = 0;
    for (const OrderLine& l : fortyLines())
        DBConn->execute(QStringLiteral("INSERT INTO ORDERI (OrderPID, OrderTime, ListNo, ItemName, ItemType, Qty, Price, Amt, PriceCap, Remark,"
                                       " OrderUserID) VALUES ('A1-1', '18:00', ?, ?, ?, ?, ?, ?, ?, ?, 'amy')"),
                        {++n, l.itemName, l.itemType, l.qty, l.price, l.amt, l.priceCap, l.remark});
    // The same form is reused by every iteration.
    OrderPrintForm form{QString()};
    OrderSlipArgs args;
    args.orderPID = QStringLiteral("A1-1");
    args.orderTime = reprint ? QString() : QStringLiteral("18:00");
    args.preview = true;
    for (auto _ : state)
        if (!PrintOrderS1(form, args)) return state.SkipWithError("the slip did not print");
    state.SetItemsProcessed(state.iterations());
    qunsetenv("QDX_TRACE_DIR");
    // Releases the global connection while the test database is still alive, since the locals are
    // destroyed only after this line.
    DBConn.reset();
}
// Arg 0 is the round and Arg 1 the reprint.
BENCHMARK(BM_OrderSlipFromSqlite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
