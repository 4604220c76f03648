// Pass-station lists per second for a 40-line order on SQLite and
// PostgreSQL, the base list and the 2018, English and VQ layouts: the form
// loaded (and for the base list unloaded) as every call does, a number
// taken, the document built and nothing sent; the counter "statements" is
// the statements run per list. PostgreSQL runs when QDX_TEST_PG_* are set.
#include "data/connection.h"
#include "data/qdx6_settings.h"
#include "slips/kitchen/pass_list.h"
#include "support/capture_printer.h"
#include "support/schema_db.h"
#include "bench_db.h"

#include <benchmark/benchmark.h>

using namespace qdx;
using qdxbench::BenchDb;

namespace {

// A 40-line order: dishes of two kitchen departments, every fourth line an
// add-on of the dish before, a return, a separator and a free line.
void addOrder(DbConnection& c) {
    c.execute(QStringLiteral("INSERT INTO ORDERH (OPDate, OrderPID, AreaNo, TblNo, TblName, CustTotal, Remark, FileDate) "
                             "VALUES (NULL, 'A1-1', 1, 1, 'A1', 4, '', '2026-12-14 12:00:00')"));
    for (int i = 1; i <= 40; ++i) {
        const bool addOn = i % 4 == 0;
        const QString name = i == 15 ? QStringLiteral("------") : (addOn ? QStringLiteral("加料%1") : QStringLiteral("菜色%1")).arg(i);
        c.execute(QStringLiteral("INSERT INTO ORDERI (OPDate, OrderPID, OrderTime, TblName, TypeNo, ListNo, ItemName, ItemType, "
                                 "Price, Qty, Amt, KPort, OrderUserID, RefKPType, Remark, FileDate) "
                                 "VALUES (NULL, 'A1-1', '2026-12-14 12:30:00', 'A1', 1, ?, ?, ?, 100, ?, ?, 'K1', 'U01', ?, ?, "
                                 "'2026-12-14 12:00:00')"),
                  {i, name, addOn ? QStringLiteral("A1") : QString(), i == 7 ? -1 : 1, i == 7 ? -100 : (i == 9 ? 0 : 100),
                   i % 2 ? QStringLiteral("K1") : QStringLiteral("AK"), i % 5 == 0 ? QStringLiteral("少辣") : QString()});
    }
}

void passList(benchmark::State& state, bool postgres, bool (*print)(const PassListArgs&)) {
    if (postgres && !qdxtest::postgresConfigured()) {
        state.SkipWithError("QDX_TEST_PG_HOST not set");
        return;
    }
    BenchDb db(postgres);
    qdxtest::CupsQueue queue(QStringLiteral("qdx-plbench-"), QStringLiteral("socket://127.0.0.1:9"));
    if (!db.ok || !queue.ok()) {
        state.SkipWithError("database or CUPS queue not available");
        return;
    }
    addOrder(*DBConn);
    OPDateNoBy = QStringLiteral("20261214");
    CurOPDate = QStringLiteral("2026/12/14");
    PassListArgs a;
    a.orderPID = QStringLiteral("A1-1");
    a.orderTime = QStringLiteral("2026-12-14 12:30:00");
    a.printer = queue.name();
    a.preview = true;
    const qint64 before = DBConn->statementsRun();
    for (auto _ : state) {
        if (!print(a)) {
            state.SkipWithError("the list failed");
            break;
        }
    }
    const double statements = double(DBConn->statementsRun() - before) / double(std::max<qint64>(1, state.iterations()));
    state.counters["statements"] = statements;
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK_CAPTURE(passList, 40SQLite, false, Print_KList)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(passList, 40PostgreSQL, true, Print_KList)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(passList, 2018_40SQLite, false, Print_KList_2018)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(passList, 2018_40PostgreSQL, true, Print_KList_2018)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(passList, ENG_40SQLite, false, Print_KListENG)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(passList, ENG_40PostgreSQL, true, Print_KListENG)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(passList, VQ_40SQLite, false, Print_KList_VQ)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(passList, VQ_40PostgreSQL, true, Print_KList_VQ)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
