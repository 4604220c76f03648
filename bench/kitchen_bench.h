// What the kitchen benchmarks share: the throw-away database with one open
// order on business day 2026/12/14, a raw queue nothing is ever sent to (the
// documents stay in preview or are built only), and the 30-line round.
#pragma once

#include "data/connection.h"
#include "data/qdx6_settings.h"
#include "slips/kitchen/kitchen_port.h"
#include "support/capture_printer.h"
#include "support/schema_db.h"
#include "bench_db.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace qdxbench {

struct KitchenBench {
    BenchDb db;
    qdxtest::CupsQueue queue;
    KitchenBench(bool postgres, const QString& queuePrefix)
        : db(postgres), queue(queuePrefix, QStringLiteral("socket://127.0.0.1:9")) {}
};

// The database with order A1-1's head and the kitchen type HOT, and the
// queue; null, with the run skipped, when either is not available.
inline std::unique_ptr<KitchenBench> openKitchenBench(benchmark::State& state, bool postgres, const QString& queuePrefix) {
    if (postgres && !qdxtest::postgresConfigured()) {
        state.SkipWithError("QDX_TEST_PG_HOST not set");
        return nullptr;
    }
    auto bench = std::make_unique<KitchenBench>(postgres, queuePrefix);
    if (!bench->db.ok || !bench->queue.ok()) {
        state.SkipWithError("database or CUPS queue not available");
        return nullptr;
    }
    qdx::DbConnection& c = *qdx::DBConn;
    c.execute(QStringLiteral("INSERT INTO ORDERH (OPDate, OrderPID, AreaNo, TblNo, TblName, CustTotal, Remark, FileDate) "
                             "VALUES (NULL, 'A1-1', 1, 1, 'A1', 4, '', '2026-12-14 12:00:00')"));
    c.execute(QStringLiteral("INSERT INTO xxCODE (CodeType, Code, Dscp, Remark) VALUES ('KPTYPE', 'HOT', '熱炒', '')"));
    qdx::OPDateNoBy = QStringLiteral("20261214");
    qdx::CurOPDate = QStringLiteral("2026/12/14");
    return bench;
}

// 30 lines of order A1-1 on port K1: every fourth line an add-on of the
// dish before, line 7 a return, every fifth with a remark; `dishName` names
// dish N, `separatorAt15` makes line 15 a "------" separator.
inline void addThirtyLineRound(qdx::DbConnection& c, const QString& dishName, bool separatorAt15) {
    for (int i = 1; i <= 30; ++i) {
        const bool addOn = i % 4 == 0;
        const QString name = separatorAt15 && i == 15 ? QStringLiteral("------")
                                                      : (addOn ? QStringLiteral("加料%1") : dishName).arg(i);
        c.execute(QStringLiteral("INSERT INTO ORDERI (OPDate, OrderPID, OrderTime, TblName, TypeNo, ListNo, ItemName, ItemType, "
                                 "Price, Qty, Amt, KPort, OrderUserID, RefKPType, Remark) "
                                 "VALUES (NULL, 'A1-1', '2026-12-14 12:30:00', 'A1', 1, ?, ?, ?, 100, ?, ?, 'K1', 'U01', 'HOT', ?)"),
                  {i, name, addOn ? QStringLiteral("A1") : QString(), i == 7 ? -1 : 1, i == 7 ? -100 : 100,
                   i % 5 == 0 ? QStringLiteral("少辣") : QString()});
    }
}

// The kitchen-port print of the round on port K1 through the bench's queue,
// list included; `printItem` "Y" adds a strip per line, `preview` keeps the
// documents in the control.
inline qdx::KitchenPortArgs roundPrintArgs(const KitchenBench& bench, const QString& printItem, bool preview) {
    qdx::KitchenPortArgs a;
    a.orderPID = QStringLiteral("A1-1");
    a.orderTime = QStringLiteral("2026-12-14 12:30:00");
    a.kport = QStringLiteral("K1");
    a.printer = bench.queue.name();
    a.printList = QStringLiteral("Y");
    a.printItem = printItem;
    a.preview = preview;
    return a;
}

} // namespace qdxbench
