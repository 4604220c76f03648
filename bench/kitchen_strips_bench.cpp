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
#include "bench_db.h"

#include <benchmark/benchmark.h>

using namespace qdx;
using qdxbench::BenchDb;

namespace {

// A 30-line round: dishes, every fourth line an add-on of the dish before,
// a return and a separator among them.
void addRound(DbConnection& c) {
    c.execute(QStringLiteral("INSERT INTO ORDERH (OPDate, OrderPID, AreaNo, TblNo, TblName, CustTotal, Remark, FileDate) "
                             "VALUES (NULL, 'A1-1', 1, 1, 'A1', 4, '', '2026-12-14 12:00:00')"));
    c.execute(QStringLiteral("INSERT INTO xxCODE (CodeType, Code, Dscp, Remark) VALUES ('KPTYPE', 'HOT', '熱炒', '')"));
    for (int i = 1; i <= 30; ++i) {
        const bool addOn = i % 4 == 0;
        const QString name = i == 15 ? QStringLiteral("------") : (addOn ? QStringLiteral("加料%1") : QStringLiteral("菜色%1")).arg(i);
        c.execute(QStringLiteral("INSERT INTO ORDERI (OPDate, OrderPID, OrderTime, TblName, TypeNo, ListNo, ItemName, ItemType, "
                                 "Price, Qty, Amt, KPort, OrderUserID, RefKPType, Remark) "
                                 "VALUES (NULL, 'A1-1', '2026-12-14 12:30:00', 'A1', 1, ?, ?, ?, 100, ?, ?, 'K1', 'U01', 'HOT', ?)"),
                  {i, name, addOn ? QStringLiteral("A1") : QString(), i == 7 ? -1 : 1, i == 7 ? -100 : 100,
                   i % 5 == 0 ? QStringLiteral("少辣") : QString()});
    }
}

void printWithStrips(benchmark::State& state, bool postgres) {
    if (postgres && !qdxtest::postgresConfigured()) {
        state.SkipWithError("QDX_TEST_PG_HOST not set");
        return;
    }
    BenchDb db(postgres);
    qdxtest::CupsQueue queue(QStringLiteral("qdx-sbench-"), QStringLiteral("socket://127.0.0.1:9"));
    if (!db.ok || !queue.ok()) {
        state.SkipWithError("database or CUPS queue not available");
        return;
    }
    addRound(*DBConn);
    OPDateNoBy = QStringLiteral("20261214");
    CurOPDate = QStringLiteral("2026/12/14");
    KPFontSize = 14;
    KitchenPortArgs a;
    a.orderPID = QStringLiteral("A1-1");
    a.orderTime = QStringLiteral("2026-12-14 12:30:00");
    a.kport = QStringLiteral("K1");
    a.printer = queue.name();
    a.printList = QStringLiteral("Y");
    a.printItem = QStringLiteral("Y");
    a.preview = true;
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
