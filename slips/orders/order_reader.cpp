#include "slips/orders/order_reader.h"

#include "core/trap.h"
#include "common/strings.h"
#include "core/val.h"
#include "data/connection.h"
#include "data/record_values.h"
#include "slips/orders/port_slip_reads.h"

namespace qdx {
namespace {

// A bound text value: never NULL, so an empty id matches an empty column.
QVariant bound(const QString& s) { return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s); }

OrderLine lineOf(const RecordSet& rs) {
    OrderLine l;
    l.itemName = rs.text(QStringLiteral("ItemName"));
    l.itemType = rs.text(QStringLiteral("ItemType"));
    l.qty = Val(rs.text(QStringLiteral("Qty")));
    l.price = Val(rs.text(QStringLiteral("Price")));
    l.amt = Val(rs.text(QStringLiteral("Amt")));
    l.priceCap = rs.text(QStringLiteral("PriceCap"));
    l.remark = rs.text(QStringLiteral("Remark"));
    l.delMark = rs.text(QStringLiteral("DelMark"));
    return l;
}

} // namespace

RecordSet queryOrderLines(const QString& orderDate, const QString& orderPID, const std::optional<QString>& orderTime) {
    QString sql = QStringLiteral("SELECT * FROM ORDERI WHERE OrderPID = ?");
    QVariantList values{bound(orderPID)};
    if (orderDate.isEmpty()) {
        sql += QStringLiteral(" AND OPDate IS NULL");
    } else {
        sql += QStringLiteral(" AND ") + onDayTerm(QStringLiteral("OrderDate"));
        values += onDayValues(orderDate);
    }
    // Lines whose name ends with ".." are never part of an order slip.
    sql += QStringLiteral(" AND ItemName NOT LIKE '%..'");
    if (orderTime) {
        sql += QStringLiteral(" AND OrderTime = ? ORDER BY ListNo");
        values.append(bound(*orderTime));
    } else {
        sql += QStringLiteral(" ORDER BY FileDate, ListNo");
    }
    return requireConnection().query(sql, values);
}

OrderSlipSwitches readOrderSlipSwitches() {
    return {.noSeqNo = kpFlag("chkNoSeqNo"),
            .printOrderTotal = kpFlag("chkPrintOrderTotal"),
            .printOrderSVC = kpFlag("chkPrintOrderSVC"),
            .printTableAgain = kpFlag("chkPrintTableAgain")};
}

OrderReadResult readOrderSlip(const QString& orderPID, const QString& orderDate, const std::optional<QString>& orderTime,
                              OrderSlipData& d) {
    DbConnection& conn = requireConnection();
    {
        RecordSet h = conn.query(QStringLiteral("SELECT * FROM ORDERH WHERE OPDate IS NULL AND OrderPID = ?"), {bound(orderPID)});
        if (h.eof()) return OrderReadResult::NoOrder;
        d.orderPID = h.text(QStringLiteral("OrderPID"));
        d.tblName = h.text(QStringLiteral("TblName"));
        d.remark = h.text(QStringLiteral("Remark"));
        d.custTotal = h.text(QStringLiteral("CustTotal"));
        d.areaNo = h.text(QStringLiteral("AreaNo"));
        d.tblNo = h.text(QStringLiteral("TblNo"));
    }
    // A main table names its joined tables after its remark.
    if (d.remark.startsWith(QStringLiteral("桌數:"))) {
        RecordSet j = conn.query(QStringLiteral("SELECT TblName, OrderPID, OrderAmt FROM ORDERH"
                                                " WHERE OPDate IS NULL AND Remark = ? ORDER BY AreaNo, TblNo"),
                                 {bound(QStringLiteral("主:") + d.tblName)});
        for (; !j.eof(); j.moveNext()) d.remark += QStringLiteral(" /") + j.text(QStringLiteral("TblName"));
    }
    {
        RecordSet rs = queryOrderLines(orderDate, orderPID, orderTime);
        if (!rs.eof()) d.staff = rs.text(QStringLiteral("OrderUserID"));
        for (; !rs.eof(); rs.moveNext()) d.lines.append(lineOf(rs));
    }
    if (d.lines.isEmpty()) return OrderReadResult::NoLines;
    if (d.tblName == QStringLiteral("外送+") || d.tblName == QStringLiteral("來電+")) {
        RecordSet c = conn.query(
            QStringLiteral("SELECT CustNo, CustName, Tel1, BillAddr1, BillAddr2, Remark1 FROM CUST WHERE CustNo = ?"), {bound(d.remark)});
        if (!c.eof()) d.customerName = c.text(QStringLiteral("CustName"));
    }
    RecordSet r = conn.query(QStringLiteral("SELECT * FROM xxCODE WHERE CodeType = 'OrderRemark' ORDER BY Code"));
    for (; !r.eof(); r.moveNext()) d.standardRemarks.append(r.text(QStringLiteral("Dscp")));
    return OrderReadResult::Read;
}

QString GetEngName(const QString& itemName) {
    return trapped(QStringLiteral("frmTM88II_GetEngName"), [&] {
        RecordSet rs = requireConnection().query(
            QStringLiteral("SELECT Remark FROM MENUITEM WHERE ItemName = ? AND Remark <> ''"), {bound(itemName)});
        if (rs.eof()) return QString();
        const QStringList fields = rs.text(QStringLiteral("Remark")).split(QLatin1Char('/'));
        return fields.size() > 3 ? trimSpaces(fields.at(3)) : QString();
    });
}

bool CheckNewOrderData(const QString& orderDate, const QString& orderPID, const QString& orderTime) {
    return trapped(QStringLiteral("frmTM88II_CheckNewOrderData"), [&] {
        RecordSet rs = queryOrderLines(orderDate, orderPID, orderTime.isNull() ? QStringLiteral("") : orderTime);
        const bool found = !rs.eof();
        rs.close();
        return found;
    }, false);
}

} // namespace qdx
