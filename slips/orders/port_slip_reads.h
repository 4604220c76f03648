// What the slips written to a port share: the per-user switches of
// QDX6\KP, an order line from its ORDERI row, and the double-size "小計:"
// line.
#pragma once

#include "data/recordset.h"
#include "slips/orders/order_lines.h"

#include <QString>

namespace qdx {

class LineStream;

// A QDX6\KP switch is on only when it reads "Y" exactly (missing reads empty).
bool kpFlag(const char* key);
// ItemName, ItemType, Qty, Price, Amt, PriceCap, Remark and DelMark of the
// current row.
OrderLine orderLineOf(const RecordSet& rs);
// "小計:" + the amount in the money format + "元", right-aligned in 19
// bytes, in double size.
void subtotalLine(LineStream& s, double amount);

} // namespace qdx
