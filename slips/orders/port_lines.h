// How one order line reads on the text slips written to a port: the name
// with its set-part or add-on form and its price caption, then the
// quantity. The forms differ per slip only in a few points, each a field of
// the policy row; the drawn slips' rules (order_lines.h) are the base.
#pragma once

#include "slips/orders/order_lines.h"

#include <QString>

namespace qdx {

enum class PortLineForm {
    OrderSlip,     // the order slip: " name-cap  x qty", "-." and "------" rows
    Packing,       // the packing slip: name-cap, the quantity in its own column
    KitchenList,   // the kitchen list slip: "name) -cap x2"
    KitchenStrip,  // the item strips: as the list, returns as "[退] name -2份!"
    PassList,      // the kitchen lists: "name-cap X qty"
};

struct PortLinePolicy {
    const char* addOnClose;       // after an add-on's or option's name
    bool dropCaptionAfterParen;   // "例"/"小" dropped when the name ends in ")"
    const char* lead;             // in front of the name
    const char* qtyJoin;          // between name and quantity; null: no quantity
};

const PortLinePolicy& portLinePolicy(PortLineForm form);

// What an order line becomes on the order slip.
enum class PortLineKind { Item, Hidden, RuleRow };
PortLineKind portLineKind(const OrderLine& line);

// " -" + name for a set part, " (" + name + close for an add-on or option,
// the name alone otherwise; then "-" + caption when there is one.
QString portLineName(const OrderLine& line, const PortLinePolicy& policy);
// The name, then the quantity as the slip writes it.
QString portLineText(const OrderLine& line, const PortLinePolicy& policy);

// Set parts, and add-ons and options, by ItemType.
bool isSetPartType(const QString& itemType);
bool isAddOnType(const QString& itemType);

} // namespace qdx
