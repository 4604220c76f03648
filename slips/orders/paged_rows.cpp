/*
 * Builds a paged row's name cell, marking the name by its item type and appending the price
 * caption.
 */
#include "slips/orders/paged_rows.h"

namespace qdx {

QString pagedItemName(const QString& name, const QString& itemType, bool trailingBlank) {
    if (itemType == QLatin1String("S2") || itemType == QLatin1String("SX")) return QStringLiteral(" -") + name;
    if (itemType == QLatin1String("A1") || itemType == QLatin1String("AN") || itemType == QLatin1String("T1") ||
        itemType == QLatin1String("TN"))
        return QStringLiteral(" (") + name + (trailingBlank ? QStringLiteral(") ") : QStringLiteral(")"));
    return name;
}

QString pagedNameCell(const OrderLine& line) {
    QString cell = pagedItemName(line.itemName, line.itemType, true);
    // For example, "Tea" of type "A1" with caption "L" gives " (Tea) -L"; of type "SX" it gives "
    // -Tea-L".
    if (!line.priceCap.isEmpty()) cell += QLatin1Char('-') + line.priceCap;
    return cell;
}

} // namespace qdx
