// A busy business day for the database benchmarks: 400 checks with their
// orders and 2,000 order lines, on a throw-away SQLite or PostgreSQL
// database of the test support.
#pragma once

#include "core/log.h"
#include "data/connection.h"
#include "bench_db.h"

#include <QTemporaryDir>

namespace qdxbench {

// Days of January 2026 (`first` to `last`) of 400 checks, 400 orders and
// 2,000 lines each.
inline void loadBusyDays(qdx::DbConnection& c, int first, int last) {
    // Every day's rows go in under one transaction that is committed once at the end, not one
    // commit per insert.
    c.beginTrans();
    // Days run from first to last inclusive, padded to two digits, so day 5 gives "2026-01-05";
    // with first greater than last no rows are inserted, though the transaction still begins and
    // commits.
    for (int day = first; day <= last; ++day) {
        const QString opDate = QStringLiteral("2026-01-%1").arg(day, 2, 10, QLatin1Char('0'));
        for (int k = 0; k < 400; ++k) {
            // Numbers carry the day and a four-digit index, so day 7, k 12 gives "C7-0012" and
            // "P7-0012", and these stay distinct across days.
            const QString check = QStringLiteral("C%1-%2").arg(day).arg(k, 4, 10, QLatin1Char('0'));
            const QString order = QStringLiteral("P%1-%2").arg(day).arg(k, 4, 10, QLatin1Char('0'));
            // The 912.5 order plus 91 service makes the 1003.5 paid in cash; the remark holds a
            // comma and quotes (k 3 gives "桌3, 'VIP'") and goes in as a bound value.
            c.execute(QStringLiteral("INSERT INTO OCHECK (OPDate, CheckDate, CheckNo, BillTime, OrderAmt, Service, CheckAmt, CashAmt, "
                                     "PayType, CustTotal, UserID, POSID, Remark) VALUES (?, ?, ?, '18:30', 912.5, 91, 1003.5, 1003.5, "
                                     "'1', 3, 'U1', 'WS01', ?)"),
                      {opDate, opDate + QStringLiteral(" 18:30:00"), check, QStringLiteral("桌%1, 'VIP'").arg(k % 40)});
            // Tables cycle through k % 40, so each of the 40 tables gets 10 orders a day; CheckNo
            // links the order head to its check.
            c.execute(QStringLiteral("INSERT INTO ORDERH (OPDate, OrderPID, OrderDate, AreaNo, TblNo, TblName, OrderAmt, CheckNo, "
                                     "CustTotal, UserID, POSID) VALUES (?, ?, ?, 1, ?, ?, 912.5, ?, 3, 'U1', 'WS01')"),
                      {opDate, order, opDate + QStringLiteral(" 18:00:00"), k % 40, QStringLiteral("A%1").arg(k % 40), check});
            // Five lines of 182.5 add up to the head's 912.5; ListNo runs 0 to 4, and RefCheckNo
            // ties each line to the check.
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

} // namespace qdxbench
