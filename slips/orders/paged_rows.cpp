#include "slips/orders/paged_rows.h"

namespace qdx {

QString pagedItemName(const QString& name, const QString& itemType, bool trailingBlank) {
    if (itemType == QLatin1String("S2") || itemType == QLatin1String("SX")) return QStringLiteral(" -") + name;
    if (itemType == QLatin1String("A1") || itemType == QLatin1String("AN") || itemType == QLatin1String("T1") ||
        itemType == QLatin1String("TN"))
        return QStringLiteral(" (") + name + (trailingBlank ? QStringLiteral(") ") : QStringLiteral(")"));
    return name;
}

QString pagedNameCell(const RecordSet& line) {
    QString cell = pagedItemName(line.text(QStringLiteral("ItemName")), line.text(QStringLiteral("ItemType")), true);
    const QString cap = line.text(QStringLiteral("PriceCap"));
    if (!cap.isEmpty()) cell += QLatin1Char('-') + cap;
    return cell;
}

} // namespace qdx
