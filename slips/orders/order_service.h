// The service charge of an order: its order amount (every line of the
// order), the charge on tables whose name ends with "+S" at the print form's
// service rate (lines of the exempt item types bear none), and the
// deduction, which no line adds to.
#pragma once

#include <QString>

namespace qdx {

// `opDate` empty: the open business day; otherwise the lines with that
// order date. `serviceRate` is the form's rate in percent as text (empty
// reads as 0). True when the three results were filled; False (after the
// error box) leaves them as they were.
bool CalcOrderService(const QString& serviceRate, const QString& opDate, const QString& orderPID, const QString& areaNo,
                      const QString& tblNo, const QString& tblName, double& service, double& orderAmt, double& deductAmt);

} // namespace qdx
