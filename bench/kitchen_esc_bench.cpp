// The kitchen print as ESC/POS: a list job and 30 strip jobs for a 30-line
// round per iteration on SQLite, every document built and ended, nothing
// sent. Reports the printer bytes built per second and the jobs per second.
#include "data/connection.h"
#include "data/qdx6_settings.h"
#include "platform/print_document.h"
#include "slips/kitchen/kitchen_esc.h"
#include "slips/kitchen/kitchen_form.h"
#include "support/capture_printer.h"
#include "support/schema_db.h"
#include "bench_db.h"

#include <benchmark/benchmark.h>

using namespace qdx;
using qdxbench::BenchDb;

namespace {

void addRound(DbConnection& c) {
    c.execute(QStringLiteral("INSERT INTO ORDERH (OPDate, OrderPID, AreaNo, TblNo, TblName, CustTotal, Remark, FileDate) "
                             "VALUES (NULL, 'A1-1', 1, 1, 'A1', 4, '', '2026-12-14 12:00:00')"));
    c.execute(QStringLiteral("INSERT INTO xxCODE (CodeType, Code, Dscp, Remark) VALUES ('KPTYPE', 'HOT', '熱炒', '')"));
    for (int i = 1; i <= 30; ++i) {
        const bool addOn = i % 4 == 0;
        c.execute(QStringLiteral("INSERT INTO ORDERI (OPDate, OrderPID, OrderTime, TblName, TypeNo, ListNo, ItemName, ItemType, "
                                 "Price, Qty, Amt, KPort, OrderUserID, RefKPType, Remark) "
                                 "VALUES (NULL, 'A1-1', '2026-12-14 12:30:00', 'A1', 1, ?, ?, ?, 100, ?, ?, 'K1', 'U01', 'HOT', ?)"),
                  {i, (addOn ? QStringLiteral("加料%1") : QStringLiteral("招牌紅燒牛肉麵加大份量%1")).arg(i),
                   addOn ? QStringLiteral("A1") : QString(), i == 7 ? -1 : 1, i == 7 ? -100 : 100,
                   i % 5 == 0 ? QStringLiteral("少辣") : QString()});
    }
}

void BM_KitchenEscListAnd30Strips(benchmark::State& state) {
    BenchDb db(false);
    qdxtest::CupsQueue queue(QStringLiteral("qdx-ebench-"), QStringLiteral("socket://127.0.0.1:9"));
    if (!db.ok || !queue.ok()) {
        state.SkipWithError("database or CUPS queue not available");
        return;
    }
    addRound(*DBConn);
    OPDateNoBy = QStringLiteral("20261214");
    CurOPDate = QStringLiteral("2026/12/14");
    KitchenPortArgs a;
    a.orderPID = QStringLiteral("A1-1");
    a.orderTime = QStringLiteral("2026-12-14 12:30:00");
    a.kport = QStringLiteral("K1");
    a.printer = queue.name();
    a.printList = QStringLiteral("Y");
    a.printItem = QStringLiteral("Y");
    unloadKitchenSlipForm();
    // Every document is built and ended; none goes to the spooler.
    qint64 bytes = 0, jobs = 0;
    kitchenSlipForm().view().onEndDocument = [&](PrintView& pv) {
        pv.setPreview(true);
        bytes += pv.document().rawBytes().size();
        ++jobs;
    };
    for (auto _ : state) {
        if (!ESCKPort(a)) {
            state.SkipWithError("the print failed");
            break;
        }
    }
    unloadKitchenSlipForm();
    state.SetBytesProcessed(bytes);
    state.counters["jobs/s"] = benchmark::Counter(double(jobs), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_KitchenEscListAnd30Strips)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
