// The business-day back-up of a busy day: 400 checks with their orders and
// 2,000 order lines (plus the same again on the days around it, which the
// back-up must leave out), written as one TABLECSV file. Time per back-up and
// MB/s of file written; SQLite always, PostgreSQL too when QDX_TEST_PG_* is set.
#include "core/log.h"
#include "data/backups.h"
#include "data/connection.h"
#include "data/qdx6_settings.h"
#include "support/schema_db.h"

#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QTemporaryDir>

namespace {

struct Db {
    QTemporaryDir work;
    qdxtest::TestDatabase db;
    bool ok = false;

    explicit Db(bool pg) : db(pg ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite")) {
        qdx::LogFilePath = work.filePath(QStringLiteral("bench.log"));
        qdx::ErrFilePath = work.filePath(QStringLiteral("bench.err"));
        ok = qdxtest::openWithSchema(db);
    }
    ~Db() { qdx::DBConn.reset(); }
};

// Three days of 400 checks, 400 orders and 2,000 lines each; the middle one
// is backed up.
void loadDays(qdx::DbConnection& c) {
    c.beginTrans();
    for (int day = 4; day <= 6; ++day) {
        const QString opDate = QStringLiteral("2026-01-%1").arg(day, 2, 10, QLatin1Char('0'));
        for (int k = 0; k < 400; ++k) {
            const QString check = QStringLiteral("C%1-%2").arg(day).arg(k, 4, 10, QLatin1Char('0'));
            const QString order = QStringLiteral("P%1-%2").arg(day).arg(k, 4, 10, QLatin1Char('0'));
            c.execute(QStringLiteral("INSERT INTO OCHECK (OPDate, CheckDate, CheckNo, BillTime, OrderAmt, Service, CheckAmt, CashAmt, "
                                     "PayType, CustTotal, UserID, POSID, Remark) VALUES (?, ?, ?, '18:30', 912.5, 91, 1003.5, 1003.5, "
                                     "'1', 3, 'U1', 'WS01', ?)"),
                      {opDate, opDate + QStringLiteral(" 18:30:00"), check, QStringLiteral("桌%1, 'VIP'").arg(k % 40)});
            c.execute(QStringLiteral("INSERT INTO ORDERH (OPDate, OrderPID, OrderDate, AreaNo, TblNo, TblName, OrderAmt, CheckNo, "
                                     "CustTotal, UserID, POSID) VALUES (?, ?, ?, 1, ?, ?, 912.5, ?, 3, 'U1', 'WS01')"),
                      {opDate, order, opDate + QStringLiteral(" 18:00:00"), k % 40, QStringLiteral("A%1").arg(k % 40), check});
            for (int l = 0; l < 5; ++l)
                c.execute(QStringLiteral("INSERT INTO ORDERI (OPDate, OrderPID, OrderDate, OrderTime, TblName, TypeNo, ListNo, ItemName, "
                                         "Price, Qty, Amt, KPort, POSID, Remark, ItemCode, RefCheckNo, ServType) VALUES (?, ?, ?, "
                                         "'18:00', ?, 1, ?, ?, 182.5, 1, 182.5, 'K1', 'WS01', '少辣', 'A01', ?, '內用')"),
                          {opDate, order, opDate + QStringLiteral(" 18:00:00"), QStringLiteral("A%1").arg(k % 40), l,
                           QStringLiteral("牛肉麵%1").arg(l), check});
        }
    }
    c.commitTrans();
}

void BM_BusinessDayBackup(benchmark::State& state) {
    const bool pg = state.range(0) != 0;
    if (pg && !qdxtest::postgresConfigured()) return state.SkipWithError("QDX_TEST_PG_* not set");
    Db db(pg);
    if (!db.ok) return state.SkipWithError("database not available");
    loadDays(*qdx::DBConn);
    qdx::CurStoreID = QStringLiteral("S01");
    const QString path = db.work.filePath(QStringLiteral("TX20260105_S01.txt"));
    qint64 bytes = 0;
    for (auto _ : state) {
        if (!qdx::DailTXNbackup(QStringLiteral("2026/01/05"), path)) return state.SkipWithError("back-up failed");
        bytes = QFileInfo(path).size();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
    state.counters["file_KB"] = static_cast<double>(bytes) / 1024.0;
}
BENCHMARK(BM_BusinessDayBackup)->ArgNames({"pg"})->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
