/*
 * Builds the text of one order line for the slips written to a port, from a policy row chosen by
 * slip form. portLinePolicy picks the row from a fixed table by the form's enum value.
 * portLineKind sorts out the lines the order slip hides or draws as a rule. portLineText adds the
 * policy's quantity join to the decorated name that portLineName builds.
 */
#include "slips/orders/port_lines.h"

#include "common/format.h"

namespace qdx {
namespace {

// The rows stand in the enum's declared order because portLinePolicy indexes by the enum value, so
// a new form needs its row at the same place. The packing row has no quantity join, so
// portLineText gives its name alone.
const PortLinePolicy kPolicies[] = {
    /* OrderSlip    */ {")", true, " ", "  x "},
    /* Packing      */ {")", false, "", nullptr},
    /* KitchenList  */ {") ", false, "", " x"},
    /* KitchenStrip */ {") ", false, "", " x"},
    /* PassList     */ {")", false, "", " X "},
};

} // namespace

const PortLinePolicy& portLinePolicy(PortLineForm form) { return kPolicies[static_cast<int>(form)]; }

bool isSetPartType(const QString& t) { return t == QLatin1String("S2") || t == QLatin1String("SX"); }
bool isAddOnType(const QString& t) {
    return t == QLatin1String("A1") || t == QLatin1String("AN") || t == QLatin1String("T1") || t == QLatin1String("TN");
}

PortLineKind portLineKind(const OrderLine& line) {
    // The hidden test runs before the rule test; "------" does not end in "-.", so it still
    // reaches RuleRow.
    if (isUnselectedLine(line.itemName) || line.itemName.endsWith(QLatin1String("-."))) return PortLineKind::Hidden;
    if (line.itemName == QLatin1String("------")) return PortLineKind::RuleRow;
    return PortLineKind::Item;
}

QString portLineName(const OrderLine& line, const PortLinePolicy& policy) {
    QString name = line.itemName;
    if (isSetPartType(line.itemType)) name = QStringLiteral(" -") + name;
    else if (isAddOnType(line.itemType)) name = QStringLiteral(" (") + name + QString::fromLatin1(policy.addOnClose);
    QString cap = line.priceCap;
    // The test reads the undecorated itemName, so the ")" that addOnClose adds never triggers it.
    // For example, "湯(大)" with caption "小" prints as " 湯(大)" on the order slip but as "湯(大)-小" on
    // the kitchen list.
    if (policy.dropCaptionAfterParen && line.itemName.endsWith(QLatin1Char(')')) &&
        (cap == QStringLiteral("例") || cap == QStringLiteral("小")))
        cap.clear();
    if (!cap.isEmpty()) name += QLatin1Char('-') + cap;
    // The lead goes before the whole decorated name, so an order-slip set part reads "  -name".
    return QString::fromLatin1(policy.lead) + name;
}

QString portLineText(const OrderLine& line, const PortLinePolicy& policy) {
    QString text = portLineName(line, policy);
    if (policy.qtyJoin) text += QString::fromLatin1(policy.qtyJoin) + plainNumber(line.qty);
    return text;
}

} // namespace qdx
