// Soft row locks: an editing screen marks the row an operator is changing in
// the row's own columns EditInfo (holder, empty when free) and EditTime (the
// database time of the last take or release). The mark only informs: no
// time-out, no owner check on release, and a warned operator may go on.
#pragma once

#include <QString>
#include <QVariant>

namespace qdx {

// By row number RNo (must be a number). The holder written is ComputerName.
// A held row (this station included) asks "資料使用中" Yes/No first.
bool TXChkLock(const QString& table, const QVariant& rno);
bool TXUnLock(const QString& table, const QVariant& rno);

// By key: "Column=Value" (the column a plain SQL name, the value bound; the
// key must name exactly one row). The holder written is CurUserID.
bool TXChkLockByKey(const QString& table, const QString& key);
bool TXUnLockByKEY(const QString& table, const QString& key);

} // namespace qdx
