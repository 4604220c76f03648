// What the guest-check benchmarks share: check 231201-0012 of business day
// 2023/12/01, settled at 14:05, for a number of lines of 150 each (service
// 30, two guests, server S01, cashier U01), and the settings a check is
// printed with. Each benchmark adds the lines its layout needs.
#pragma once

#include "common/format_settings.h"
#include "common/globals.h"
#include "data/connection.h"
#include "data/qdx6_settings.h"

#include <QDate>
#include <QString>

namespace qdxbench {

inline const QString kCheckNo = QStringLiteral("231201-0012");

// The check row; its amounts are those of `lines` lines of 150.
inline void addCheckRow(qdx::DbConnection& c, int lines) {
    c.execute(QStringLiteral("INSERT INTO OCHECK (CheckNo, CheckDate, BillTime, OrderAmt, Service, CheckAmt, CustTotal, ServID, UserID)"
                             " VALUES (?, ?, '14:05', ?, 30, ?, 2, 'S01', 'U01')"),
              {kCheckNo, QDate(2023, 12, 1), 150 * lines, 150 * lines + 30});
}

// Money format #,##0, business day 2023/12/01, footer 謝謝光臨.
inline void setCheckSettings() {
    qdx::AmtFmt = QStringLiteral("#,##0");
    qdx::CurOPDate = QStringLiteral("2023/12/01");
    qdx::SlipRemark = QStringLiteral("謝謝光臨");
}

} // namespace qdxbench
