#include "slips/kitchen/kitchen_round_reader.h"

#include "common/globals.h"
#include "core/val.h"
#include "data/connection.h"
#include "slips/kitchen/kitchen_edition.h"

namespace qdx {

QString sqlLeft(const QString& expr, int n) {
    if (DBType == QLatin1String("MS_SQL")) return QStringLiteral("Left(%1, %2)").arg(expr).arg(n);
    return QStringLiteral("substr(%1, 1, %2)").arg(expr).arg(n);
}

QString sqlLen(const QString& expr) {
    if (DBType == QLatin1String("MS_SQL")) return QStringLiteral("len(%1)").arg(expr);
    return QStringLiteral("length(%1)").arg(expr);
}

QString kitchenPortTerm(const QString& alias, const QString& port, bool withKO, QVariantList& values) {
    values << port.trimmed();
    if (withKO) return QStringLiteral("   AND ( %1KPort = 'PKO' or %1KPort = ? ) ").arg(alias);
    return QStringLiteral("   AND %1KPort = ?").arg(alias);
}

RecordSet roundLines(const QString& orderPID, const QString& orderTime, const QString& port, bool withKO) {
    QVariantList values{orderPID.trimmed(), orderTime.trimmed()};
    const QString sql = QStringLiteral(" SELECT * From ORDERI WHERE OrderPID = ?   AND OPDate Is Null   AND OrderTime = ?") +
                        kitchenPortTerm(QString(), port, withKO, values) + QStringLiteral("   AND ") +
                        sqlLeft(QStringLiteral("ItemName"), 1) + QStringLiteral(" <> '^'    ORDER BY ListNO");
    return requireConnection().queryStatic(sql, values);
}

QString joinedTablesSuffix(const QString& orderRemark, const QString& tblName) {
    if (!orderRemark.startsWith(QStringLiteral("桌數:"))) return QString();
    const QString sql = QStringLiteral("SELECT TblName, OrderPID, OrderAmt , 'V'  From OrderH  WHERE OPDate is NULL    AND ") +
                        sqlLen(QStringLiteral("CheckNo")) +
                        QStringLiteral(" <= 6    AND Remark = ? order by areano , tblno ");
    RecordSet rs = requireConnection().queryStatic(sql, {(QStringLiteral("主:") + tblName).trimmed()});
    QString suffix;
    for (; !rs.eof(); rs.moveNext()) suffix += QLatin1Char('/') + rs.text(QStringLiteral("TblName"));
    return suffix;
}

RecordSet menuItemByType(const QString& typeNo, const QString& name) {
    if (!IsNumeric(typeNo)) return {};
    return requireConnection().queryStatic(QStringLiteral("Select * FROM MENUITEM WHERE TypeNo = ? AND ItemName = ?"),
                                           {Val(typeNo), name.trimmed()});
}

QString menuRemarkOfLine(const QString& itemType, const QString& typeNo, const QString& name, bool standard) {
    if (itemType == QLatin1String("S2") || itemType == QLatin1String("SX") || itemType == QLatin1String("S3")) {
        QString range;
        if (standard)
            range = kitchenEdition().setPartRemarkFrom5000 ? QStringLiteral(" AND TypeNo >= 5000 AND TypeNo <= 5100")
                                                           : QStringLiteral(" AND TypeNo < 900");
        RecordSet rs = requireConnection().queryStatic(
            QStringLiteral("Select * FROM MENUITEM WHERE ItemName = ?") + range + QStringLiteral(" Order By TypeNo"),
            {name.trimmed()});
        return rs.eof() ? QString() : rs.text(QStringLiteral("Remark"));
    }
    RecordSet rs = menuItemByType(typeNo, name);
    if (!rs.isOpen() || rs.eof()) return {};
    const QString remark = rs.text(QStringLiteral("Remark"));
    if (standard && IsNumeric(remark)) return {};
    return remark;
}

QString menuItemCodeOf(const QString& typeNo, const QString& name, bool byNameToo) {
    RecordSet rs = menuItemByType(typeNo, name);
    if ((!rs.isOpen() || rs.eof()) && byNameToo)
        rs = requireConnection().queryStatic(
            QStringLiteral("Select * FROM MENUITEM WHERE ItemName = ? AND ItemCode <> '' Order By TypeNo"), {name.trimmed()});
    return (!rs.isOpen() || rs.eof()) ? QString() : rs.text(QStringLiteral("ItemCode"));
}

} // namespace qdx
