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
#include "bench_db.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace qdx;
using qdxbench::BenchDb;

namespace {

// A 30-line round: dishes with every fourth one followed by an add-on, a
// return and a separator among them.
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

void buildLists(benchmark::State& state, bool postgres) {
    if (postgres && !qdxtest::postgresConfigured()) {
        state.SkipWithError("QDX_TEST_PG_HOST not set");
        return;
    }
    BenchDb db(postgres);
    // A raw queue nothing is ever sent to (every document stays in preview).
    qdxtest::CupsQueue queue(QStringLiteral("qdx-kbench-"), QStringLiteral("socket://127.0.0.1:9"));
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
    a.printItem = QStringLiteral("N");
    a.preview = true;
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
