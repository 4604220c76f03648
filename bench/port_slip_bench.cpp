// Order slips written to a port per second: a 20-line round read from
// SQLite and written as ESC/POS text to a file standing in for LPT1
// (ports.ini), the printer's half-second wait after the reset left out.
// Arg 0: each slip draws an order number, as a new round does (a write
// transaction on the numbering table); arg 1: a copy, which draws none.
#include "bench_db.h"
#include "common/format_settings.h"
#include "common/port_routines.h"
#include "data/qdx6_settings.h"
#include "slips/orders/port_order_slips.h"
#include "slips/orders/print_form.h"
#include "support/test_home.h"

#include <benchmark/benchmark.h>

using namespace qdx;

namespace {

void noWait(qint64) {}

void BM_PortOrderSlipFromSqlite(benchmark::State& state) {
    qdxtest::TestHome home;
    home.mapPort(QStringLiteral("LPT1"), home.path(QStringLiteral("lpt1.prn")));
    qdxbench::BenchDb db(false);
    if (!db.ok) return state.SkipWithError("database not available");
    const DelaySleeper old = setDelaySleeper(&noWait);
    OPDateNoBy = QStringLiteral("20261214");
    CurOPDate = QStringLiteral("2026/12/14");
    AmtFmt = QStringLiteral("#,##0");
    DBConn->execute(QStringLiteral("INSERT INTO ORDERH (OrderPID, TblName, TblNo, TblSeq, CustTotal, Remark, OrderDate)"
                                   " VALUES ('A1-1', 'A1', 1, 1, 4, '', '2026-12-14 18:00:00')"));
    for (int i = 0; i < 20; ++i)
        DBConn->execute(QStringLiteral("INSERT INTO ORDERI (OrderPID, OrderTime, ListNo, ItemName, ItemType, Qty, Price, Amt, PriceCap,"
                                       " Remark, OrderUserID) VALUES ('A1-1', '18:00', ?, ?, ?, ?, 120, ?, ?, ?, 'amy')"),
                        {i + 1, QStringLiteral("招牌牛肉麵加大%1").arg(i), i % 5 == 4 ? QStringLiteral("A1") : QString(), 1 + i % 3,
                         120 * (1 + i % 3), i % 4 == 0 ? QStringLiteral("大") : QString(), i % 6 == 0 ? QStringLiteral("少辣") : QString()});
    OrderPrintForm form{QString()};
    const PortOrderArgs args{QStringLiteral("A1-1"), QStringLiteral("18:00"), QStringLiteral("LPT1"),
                             state.range(0) ? std::optional<QString>(QStringLiteral("Y")) : std::nullopt, std::nullopt};
    for (auto _ : state)
        if (!TM_LPTorder(form, args)) {
            state.SkipWithError("the slip did not print");
            break;
        }
    state.SetItemsProcessed(state.iterations());
    setDelaySleeper(old);
}
BENCHMARK(BM_PortOrderSlipFromSqlite)->ArgNames({"copy"})->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
