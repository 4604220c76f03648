// Repairs of business rows after the fact: the deposits a voided guest check
// took for advance orders are given back (once per deposit line), and the
// item codes of sold order lines are filled from their kitchen departments.
#pragma once

#include <QString>
#include <QVariant>

namespace qdx {

// For a voided check (DelMark "X"): each deposit line ("訂單訂金", advance
// order number in its remark from the 4th character on) lowers its advance
// order's paid amount, updates its state and rewrites its transfer file in
// DAT. A deposit already given back (its application-log row) is skipped.
void UpdatePO_WAF(const QString& checkNo);
// Item codes of the order lines from `firstDay` to `lastDay`: the remark,
// else the description, of the department's KPTYPE code; without a code row
// the department code followed by "部門".
void UpdateItemCode(const QVariant& firstDay, const QVariant& lastDay);

} // namespace qdx
