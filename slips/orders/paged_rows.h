// Item names of the older paged slips and the order reprint. These slips
// keep rules of their own rather than the order slip's: a set part takes
// " -" in front, an add-on or option is put in " (" … ")" (the paged slips
// add a blank after it), and nothing is hidden or turned into a rule.
#pragma once

#include "slips/orders/order_lines.h"

#include <QString>

namespace qdx {

// The name decorated by its item type: "S2"/"SX" " -" + name;
// "A1"/"AN"/"T1"/"TN" " (" + name + ")" and, with `trailingBlank`, " ".
QString pagedItemName(const QString& name, const QString& itemType, bool trailingBlank);

// The name cell of a paged order or kitchen-bar row: the decorated name
// (with the trailing blank) and "-" + PriceCap when there is a caption.
QString pagedNameCell(const OrderLine& line);

} // namespace qdx
