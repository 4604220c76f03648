// Voiding a settled guest check in place and bringing it back: the void
// zeroes the amounts of the check, its orders, order lines and card
// movements and keeps the old values in the rows' own text columns (the
// marks below); the reversal reads them back. Each runs in one transaction
// on the shared connection, every value bound.
//
// Marks: OCHECK.Remark "作廢" + 14 amounts separated by "|" (OrderAmt,
// Service, Discount, Tax, CheckAmt, CustTotal, CashAmt, PayAmt1-4,
// DeductAmt, MiscAmt, PrePayAmt; 1, 5 and 14 always written, the others
// empty when 0), the check's old Remark in OCHECK.StoreID; ORDERH.Remark
// "作廢:" OrderAmt "|" CustTotal "|" old remark; ORDERI.Remark "作廢:" Qty
// "|" Amt "|" old remark; VCardLog.Remark "作廢:" TxnAmt "|" TxnPoint "|"
// old remark. An old remark is cut to fit its column, the numbers never are.
#pragma once

#include <QString>
#include <QVariant>

namespace qdx {

// The OCHECK mark of a check row's amounts (without the old remark).
QString checkVoidMark(const QVariantList& amounts14);

bool CheckVoid(const QString& checkNo);
bool CheckUnVoid(const QString& checkNo);

} // namespace qdx
