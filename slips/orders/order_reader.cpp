/*
 * Reads orders, checks, advance orders, parameters and customers through the required database
 * connection, with the looked-up values passed as bound parameters. The query functions build SQL
 * and return open record sets, and the read functions turn those into plain structs, returning
 * false or empty values when nothing matches. A day is either the open one, matched by OPDate IS
 * NULL, or a closed one matched through onDayTerm. Its onDayValues must be appended to the values
 * in the same order as their placeholders appear in the SQL. readOrderSlip brings a header, its
 * joined tables, its lines and the standard remarks together into one OrderSlipData.
 */
#include "slips/orders/order_reader.h"

#include "core/trap.h"
#include "common/strings.h"
#include "core/val.h"
#include "slips/kitchen/kitchen_common.h"
#include "data/connection.h"
#include "data/record_values.h"
#include "slips/orders/port_slip_reads.h"

#include <algorithm>

namespace qdx {
// Passing nullopt as orderTime returns every round of the order, ordered by FileDate and then
// ListNo. A given time, even an empty one, keeps only the lines with exactly that OrderTime.
RecordSet queryOrderLines(const QString& orderDate, const QString& orderPID, const std::optional<QString>& orderTime) {
    QString sql = QStringLiteral("SELECT * FROM ORDERI WHERE OrderPID = ?");
    QVariantList values{orderPID};
    // The id's placeholder comes first, so the day values are appended after it and the time last,
    // following the SQL.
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
        values.append(*orderTime);
    } else {
        sql += QStringLiteral(" ORDER BY FileDate, ListNo");
    }
    return requireConnection().query(sql, values);
}

// These are the four KP switches of the order slip, each read through kpFlag.
OrderSlipSwitches readOrderSlipSwitches() {
    return {.noSeqNo = kpFlag("chkNoSeqNo"),
            .printOrderTotal = kpFlag("chkPrintOrderTotal"),
            .printOrderSVC = kpFlag("chkPrintOrderSVC"),
            .printTableAgain = kpFlag("chkPrintTableAgain")};
}

// The result is NoOrder when no header exists and NoLines when the order has no printable lines.
// NoLines leaves d already filled with the header fields.
OrderReadResult readOrderSlip(const QString& orderPID, const QString& orderDate, const std::optional<QString>& orderTime,
                              OrderSlipData& d) {
    OrderHead h;
    if (!readOrderHead(orderPID, QString(), h)) return OrderReadResult::NoOrder;
    d.orderPID = h.orderPID;
    d.tblName = h.tblName;
    d.remark = h.remark;
    d.custTotal = h.custTotal;
    d.areaNo = h.areaNo;
    d.tblNo = h.tblNo;
    // A main table names its joined tables after its remark.
    if (d.remark.startsWith(QStringLiteral("桌數:"))) {
        for (const QString& name : readJoinedTableNames(d.tblName, QString())) d.remark += QStringLiteral(" /") + name;
    }
    // staff receives the first line's OrderUserID.
    d.lines = readOrderLines(orderDate, orderPID, orderTime, &d.staff);
    if (d.lines.isEmpty()) return OrderReadResult::NoLines;
    // For these two table names the remark is used as a customer number, and an unknown number
    // gives an empty name.
    if (d.tblName == QStringLiteral("外送+") || d.tblName == QStringLiteral("來電+")) d.customerName = readCustomerName(d.remark);
    d.standardRemarks = readStandardRemarks();
    return OrderReadResult::Read;
}

// The open orders (`orderDate` empty) or those of a closed day.
QString dayTerm(const QString& orderDate, QVariantList& values) {
    // dayTerm appends its values as a side effect, so callers must call it exactly where its
    // placeholders fall in the SQL.
    if (orderDate.isEmpty()) return QStringLiteral("OPDate IS NULL");
    values += onDayValues(orderDate);
    return onDayTerm(QStringLiteral("OrderDate"));
}

// The id is placed in values before dayTerm runs, matching "OrderPID = ?" coming first.
RecordSet queryOrderHeader(const QString& orderPID, const QString& orderDate) {
    QVariantList values{orderPID};
    const QString sql = QStringLiteral("SELECT * FROM ORDERH WHERE OrderPID = ? AND ") + dayTerm(orderDate, values);
    return requireConnection().query(sql, values);
}

namespace {

// Every column is read as text except OrderDate, which is kept as the raw field value.
OrderHead headOf(const RecordSet& h) {
    OrderHead out;
    out.orderPID = h.text(QStringLiteral("OrderPID"));
    out.tblName = h.text(QStringLiteral("TblName"));
    out.tblSeq = h.text(QStringLiteral("TblSeq"));
    out.areaNo = h.text(QStringLiteral("AreaNo"));
    out.tblNo = h.text(QStringLiteral("TblNo"));
    out.custTotal = h.text(QStringLiteral("CustTotal"));
    out.remark = h.text(QStringLiteral("Remark"));
    out.userID = h.text(QStringLiteral("UserID"));
    out.billTime = h.text(QStringLiteral("BillTime"));
    out.orderDate = h.value(QStringLiteral("OrderDate"));
    return out;
}

} // namespace

bool readOrderHead(const QString& orderPID, const QString& orderDate, OrderHead& out) {
    RecordSet h = queryOrderHeader(orderPID, orderDate);
    if (h.eof()) return false;
    out = headOf(h);
    return true;
}

// Unlike readOrderHead, an empty date is not treated as the open day here, because onDayTerm is
// always used.
bool readOrderHeadOnDay(const QString& orderPID, const QString& orderDate, OrderHead& out) {
    RecordSet h = queryOrderHeaderOnDay(orderPID, orderDate);
    if (h.eof()) return false;
    out = headOf(h);
    return true;
}

// The names come in AreaNo and then TblNo order, as queryJoinedTables sorts them.
QStringList readJoinedTableNames(const QString& tblName, const QString& orderDate) {
    QStringList names;
    for (RecordSet j = queryJoinedTables(tblName, orderDate); !j.eof(); j.moveNext()) names.append(j.text(QStringLiteral("TblName")));
    return names;
}

QList<OrderLine> readOrderLines(const QString& orderDate, const QString& orderPID, const std::optional<QString>& orderTime, QString* staff) {
    QList<OrderLine> lines;
    RecordSet rs = queryOrderLines(orderDate, orderPID, orderTime);
    // staff is written only when at least one line exists, and otherwise keeps its previous value.
    if (staff && !rs.eof()) *staff = rs.text(QStringLiteral("OrderUserID"));
    for (; !rs.eof(); rs.moveNext()) lines.append(orderLineOf(rs));
    return lines;
}

RecordSet queryOrderHeaderOnDay(const QString& orderPID, const QString& orderDate) {
    QVariantList values = onDayValues(orderDate);
    values.append(orderPID);
    return requireConnection().query(
        QStringLiteral("SELECT * FROM ORDERH WHERE ") + onDayTerm(QStringLiteral("OrderDate")) + QStringLiteral(" AND OrderPID = ?"), values);
}

RecordSet queryJoinedTables(const QString& tblName, const QString& orderDate) {
    QVariantList values;
    const QString sql = QStringLiteral("SELECT TblName, OrderPID, OrderAmt FROM ORDERH WHERE ") + dayTerm(orderDate, values) +
                        QStringLiteral(" AND Remark = ? ORDER BY AreaNo, TblNo");
    // The remark value is appended after dayTerm's values because "Remark = ?" follows the day
    // term in the SQL.
    values.append(QStringLiteral("主:") + tblName);
    return requireConnection().query(sql, values);
}

// The standard remarks are the Dscp values of the OrderRemark codes, in Code order.
QStringList readStandardRemarks() {
    QStringList remarks;
    RecordSet r = requireConnection().query(QStringLiteral("SELECT * FROM xxCODE WHERE CodeType = 'OrderRemark' ORDER BY Code"));
    for (; !r.eof(); r.moveNext()) remarks.append(r.text(QStringLiteral("Dscp")));
    return remarks;
}

RecordSet queryPackLines(const QString& orderPID, const QString& orderTime, bool takeAway) {
    // Only open lines are read, and names beginning with '^' are left out.
    QString sql = QStringLiteral("SELECT * FROM ORDERI WHERE OrderPID = ? AND OPDate IS NULL AND ItemName NOT LIKE '^%'");
    QVariantList values{orderPID};
    if (!orderTime.isEmpty()) {
        sql += QStringLiteral(" AND OrderTime = ?");
        // The time is trimmed here, while readPortPackLines passes it untrimmed.
        values.append(orderTime.trimmed());
    }
    // When takeAway is false, only the 外帶, 外賣 and 外送 service types are kept. When it is true,
    // every service type is kept.
    if (!takeAway) sql += QStringLiteral(" AND ServType IN ('外帶', '外賣', '外送')");
    sql += QStringLiteral(" ORDER BY ListNo");
    return requireConnection().query(sql, values);
}

RecordSet queryPortPackLines(const QString& orderPID, const QString& orderTime, bool takeAway) {
    // The same '^' filter is expressed as the name's first character, and the service types are
    // bound as parameters rather than written as literals.
    QString sql = QStringLiteral("SELECT * FROM ORDERI WHERE OrderPID = ? AND OPDate IS NULL AND ") + sqlLeft(QStringLiteral("ItemName"), 1) +
                  QStringLiteral(" <> '^'");
    QVariantList values{orderPID};
    if (!orderTime.isEmpty()) {
        sql += QStringLiteral(" AND OrderTime = ?");
        values.append(orderTime);
    }
    if (!takeAway) {
        sql += QStringLiteral(" AND ServType IN (?, ?, ?)");
        values << QStringLiteral("外帶") << QStringLiteral("外賣") << QStringLiteral("外送");
    }
    sql += QStringLiteral(" ORDER BY ListNo");
    return requireConnection().query(sql, values);
}

QList<OrderLine> readPackLines(const QString& orderPID, const QString& orderTime, bool takeAway, QString* staff) {
    QList<OrderLine> lines;
    RecordSet rs = queryPackLines(orderPID, orderTime, takeAway);
    if (staff && !rs.eof()) *staff = rs.text(QStringLiteral("OrderUserID"));
    for (; !rs.eof(); rs.moveNext()) lines.append(orderLineOf(rs));
    return lines;
}

QList<OrderLine> readPortPackLines(const QString& orderPID, const QString& orderTime, bool takeAway) {
    QList<OrderLine> lines;
    for (RecordSet rs = queryPortPackLines(orderPID, orderTime, takeAway); !rs.eof(); rs.moveNext()) lines.append(orderLineOf(rs));
    return lines;
}

// A row counts when the table name matches exactly, TblNo is not 0, and either AreaNo is 90 or
// more or the name starts with 外帶, 外賣 or 外送. Both open and closed orders count.
bool hasDeliveryOrder(const QString& tblName) {
    RecordSet area = requireConnection().query(
        QStringLiteral("SELECT AreaNo FROM ORDERH WHERE TblName = ? AND TblNo <> 0"
                       " AND (AreaNo >= 90 OR TblName LIKE ? OR TblName LIKE ? OR TblName LIKE ?)"),
        {tblName, QStringLiteral("外帶%"), QStringLiteral("外賣%"), QStringLiteral("外送%")});
    const bool found = !area.eof();
    // The record set is closed before the result is returned.
    area.close();
    return found;
}

// The lookup name is trimmed, but c.name keeps the name as given. When several customers share the
// name, the first row is used.
bool readCustomerByName(const QString& name, PackCustomer& c) {
    RecordSet rs = requireConnection().query(
        QStringLiteral("SELECT Tel1, BillAddr1, BillAddr2, Remark1, Mobile FROM CUST WHERE CustName = ?"), {name.trimmed()});
    if (rs.eof()) return false;
    c.name = name;
    c.tel = rs.text(QStringLiteral("Tel1"));
    // An empty Tel1 falls back to Mobile.
    if (c.tel.isEmpty()) c.tel = rs.text(QStringLiteral("Mobile"));
    c.addr1 = rs.text(QStringLiteral("BillAddr1"));
    c.addr2 = rs.text(QStringLiteral("BillAddr2"));
    c.remark = rs.text(QStringLiteral("Remark1"));
    return true;
}

bool readCustomerByNumber(const QString& custNo, PackCustomer& c) {
    RecordSet rs = requireConnection().query(
        QStringLiteral("SELECT CustNO, CustName, Tel1, BillAddr1, BillAddr2, Remark1 FROM CUST WHERE CustNO = ?"), {custNo.trimmed()});
    if (rs.eof()) return false;
    c.name = rs.text(QStringLiteral("CustName"));
    c.tel = rs.text(QStringLiteral("CustNO"));
    c.addr1 = rs.text(QStringLiteral("BillAddr1"));
    c.addr2 = rs.text(QStringLiteral("BillAddr2"));
    c.remark = rs.text(QStringLiteral("Remark1"));
    return true;
}

// Unlike readCustomerByNumber, the number is not trimmed, and an unknown number gives an empty
// name.
QString readCustomerName(const QString& custNo) {
    RecordSet c = requireConnection().query(
        QStringLiteral("SELECT CustNo, CustName, Tel1, BillAddr1, BillAddr2, Remark1 FROM CUST WHERE CustNo = ?"), {custNo});
    return c.eof() ? QString() : c.text(QStringLiteral("CustName"));
}

namespace {

// Only open lines of exactly that round are read, ordered by ListNo and then RNo.
RecordSet queryPagedOrderLines(const QString& orderPID, const QString& orderTime) {
    return requireConnection().queryStatic(
        QStringLiteral("SELECT * FROM ORDERI WHERE OPDate IS NULL AND OrderPID = ? AND OrderTime = ? ORDER BY ListNo, RNo"),
        {orderPID, orderTime});
}

// With byType, lines are grouped by TypeNo first, so one kitchen slip lists each menu type
// together.
RecordSet queryPagedKitchenLines(const QString& orderPID, const QString& orderTime, const QString& kport, bool byType) {
    return requireConnection().queryStatic(
        QStringLiteral("SELECT * FROM ORDERI WHERE OPDate IS NULL AND OrderPID = ? AND OrderTime = ? AND KPort = ?") +
            (byType ? QStringLiteral(" ORDER BY TypeNo, ListNo") : QStringLiteral(" ORDER BY ListNo")),
        {orderPID, orderTime, kport});
}

QList<PagedLine> pagedLinesOf(RecordSet rs) {
    QList<PagedLine> lines;
    for (; !rs.eof(); rs.moveNext()) {
        PagedLine l;
        // The OrderLine part is filled by orderLineOf, and listNo is added from the ListNo text.
        static_cast<OrderLine&>(l) = orderLineOf(rs);
        l.listNo = Val(rs.text(QStringLiteral("ListNo")));
        lines.append(l);
    }
    return lines;
}

} // namespace

QList<PagedLine> readPagedOrderLines(const QString& orderPID, const QString& orderTime) {
    return pagedLinesOf(queryPagedOrderLines(orderPID, orderTime));
}

QList<PagedLine> readPagedKitchenLines(const QString& orderPID, const QString& orderTime, const QString& kport, bool byType) {
    return pagedLinesOf(queryPagedKitchenLines(orderPID, orderTime, kport, byType));
}

namespace {

// Summed mode adds up Qty and Amt over lines that agree on type, name, item type, caption, service
// type and price; it has no Remark column and ignores splitRemark. Plain mode reads full rows,
// optionally only those with that Remark, ordered by OrderTime and then ListNo.
RecordSet queryReprintLines(const QString& orderPID, const QString& orderDate, bool summed, const QString& splitRemark) {
    QVariantList values = onDayValues(orderDate);
    values.append(orderPID);
    const QString where = QStringLiteral(" FROM ORDERI WHERE ") + onDayTerm(QStringLiteral("OrderDate")) + QStringLiteral(" AND OrderPID = ?");
    if (summed)
        return requireConnection().query(
            QStringLiteral("SELECT TypeNo, ItemName, ItemType, PriceCap, ServType, Price, SUM(Qty) AS Qty, SUM(Amt) AS Amt") + where +
                QStringLiteral(" GROUP BY TypeNo, ItemName, ItemType, PriceCap, ServType, Price"),
            values);
    QString sql = QStringLiteral("SELECT *") + where;
    if (!splitRemark.isEmpty()) {
        sql += QStringLiteral(" AND Remark = ?");
        values.append(splitRemark);
    }
    return requireConnection().query(sql + QStringLiteral(" ORDER BY OrderTime, ListNo"), values);
}

ReprintLine reprintLineOf(const RecordSet& rs, bool withRemark) {
    ReprintLine l;
    l.typeNo = Val(rs.text(QStringLiteral("TypeNo")));
    l.itemName = rs.text(QStringLiteral("ItemName"));
    l.itemType = rs.text(QStringLiteral("ItemType"));
    l.priceCap = rs.text(QStringLiteral("PriceCap"));
    l.servType = rs.text(QStringLiteral("ServType"));
    l.price = Val(rs.text(QStringLiteral("Price")));
    l.qty = Val(rs.text(QStringLiteral("Qty")));
    l.amt = Val(rs.text(QStringLiteral("Amt")));
    // Only plain mode reads the remark, because the summed select has no Remark column.
    if (withRemark) l.remark = rs.text(QStringLiteral("Remark"));
    return l;
}

} // namespace

// The summed groups are put in order here, by code point, so that every
// database lists them alike whatever its collation.
QList<ReprintLine> readReprintLines(const QString& orderPID, const QString& orderDate, bool summed, const QString& splitRemark) {
    QList<ReprintLine> lines;
    for (RecordSet rs = queryReprintLines(orderPID, orderDate, summed, splitRemark); !rs.eof(); rs.moveNext())
        lines.append(reprintLineOf(rs, !summed));
    if (summed)
        std::stable_sort(lines.begin(), lines.end(), [](const ReprintLine& a, const ReprintLine& b) {
            if (a.typeNo != b.typeNo) return a.typeNo < b.typeNo;
            if (const int c = QString::compare(a.itemName, b.itemName)) return c < 0;
            if (const int c = QString::compare(a.priceCap, b.priceCap)) return c < 0;
            if (const int c = QString::compare(a.servType, b.servType)) return c < 0;
            return a.price < b.price;
        });
    return lines;
}

// This serves the open day or a closed one, like dayTerm, but here the day values go in before the
// id because "OrderPID = ?" comes last.
RecordSet queryOrderAmounts(const QString& opDate, const QString& orderPID) {
    QString sql = QStringLiteral("SELECT ItemType, Amt FROM ORDERI WHERE ");
    QVariantList values;
    if (opDate.isEmpty()) {
        sql += QStringLiteral("OPDate IS NULL");
    } else {
        sql += onDayTerm(QStringLiteral("OrderDate"));
        values += onDayValues(opDate);
    }
    sql += QStringLiteral(" AND OrderPID = ? ORDER BY RNo");
    values.append(orderPID);
    return requireConnection().query(sql, values);
}

namespace {

RecordSet queryAdvanceOrder(const QString& orderNo) {
    return requireConnection().queryStatic(QStringLiteral("SELECT * FROM PO_H WHERE OrderNo = ?"),
                                           {orderNo});
}

RecordSet queryAdvanceOrderLines(const QString& orderNo) {
    return requireConnection().queryStatic(QStringLiteral("SELECT * FROM PO_I WHERE OrderNo = ? ORDER BY ListNo"),
                                           {orderNo});
}

} // namespace

// On a missing order, out is left untouched and false is returned.
bool readAdvanceOrder(const QString& orderNo, AdvanceOrder& out) {
    RecordSet h = queryAdvanceOrder(orderNo);
    if (h.eof()) return false;
    const auto col = [&](const char* name) { return h.text(QString::fromLatin1(name)); };
    out.orderNo = col("OrderNo");
    out.orderDate = h.value(QStringLiteral("OrderDate"));
    out.shipDate = h.value(QStringLiteral("ShipDate"));
    out.shipTime = col("ShipTime");
    out.shipTerm = col("ShipTerm");
    out.custName = col("CustName");
    out.tel1 = col("Tel1");
    out.tel2 = col("Tel2");
    out.shipCustName = col("ShipCustName");
    out.shipAddr = col("ShipAddr");
    out.shipTel1 = col("ShipTEL1");
    out.shipTel2 = col("ShipTEL2");
    out.payType = col("PayType");
    out.invType = col("INVType");
    out.payedAmt = col("PayedAmt");
    out.amt = col("Amt");
    out.remark = col("Remark");
    // The lines are cleared first so that a reused struct never keeps an earlier order's lines.
    out.lines.clear();
    for (RecordSet rs = queryAdvanceOrderLines(orderNo); !rs.eof(); rs.moveNext()) {
        AdvanceOrderLine l;
        l.itemName = rs.text(QStringLiteral("ItemName"));
        l.priceCap = rs.text(QStringLiteral("PriceCap"));
        l.price = Val(rs.text(QStringLiteral("Price")));
        l.qty = Val(rs.text(QStringLiteral("Qty")));
        l.remark = rs.text(QStringLiteral("Remark"));
        out.lines.append(l);
    }
    return true;
}

// Only open lines that name the check in RefCheckNo and match the item name exactly are summed.
double readCheckItemQty(const QString& checkNo, const QString& itemName) {
    RecordSet rs = requireConnection().query(
        QStringLiteral("SELECT SUM(Qty) AS SumQty FROM ORDERI WHERE RefCheckNo = ? AND OPDate IS NULL AND ItemName = ?"), {checkNo, itemName});
    return rs.eof() ? 0 : Val(rs.text(QStringLiteral("SumQty")));
}

// When the code exists under several menu types, the name of the lowest TypeNo is used.
bool readMenuItemName(const QString& itemCode, QString& itemName) {
    RecordSet rs = requireConnection().query(QStringLiteral("SELECT * FROM MENUITEM WHERE ItemCode = ? ORDER BY TypeNo"), {itemCode});
    if (rs.eof()) return false;
    itemName = rs.text(QStringLiteral("ItemName"));
    return true;
}

// OrderPID is compared as text, so "A10" sorts before "A2". A check with no order gives an empty
// id.
QString readFirstOrderOfCheck(const QString& checkNo) {
    RecordSet rs = requireConnection().query(QStringLiteral("SELECT * FROM ORDERH h WHERE CheckNo = ? ORDER BY OrderPID"), {checkNo});
    return rs.eof() ? QString() : rs.text(QStringLiteral("OrderPID"));
}

bool readCheck(const QString& checkNo, CheckHead& out) {
    RecordSet rs = requireConnection().query(QStringLiteral("SELECT * FROM OCHECK WHERE CheckNo = ?"), {checkNo});
    if (rs.eof()) return false;
    out.checkDate = rs.value(QStringLiteral("CheckDate"));
    out.billTime = rs.text(QStringLiteral("BillTime"));
    out.vipNo = rs.text(QStringLiteral("VIPNo"));
    out.checkAmt = rs.text(QStringLiteral("CheckAmt"));
    return true;
}

// The same ordering as readFirstOrderOfCheck applies, and this also returns the table name. False
// leaves both outputs unchanged.
bool readFirstOrderTableOfCheck(const QString& checkNo, QString& orderPID, QString& tblName) {
    RecordSet rs = requireConnection().query(QStringLiteral("SELECT OrderPID, TblName FROM ORDERH WHERE CheckNo = ? ORDER BY OrderPID"), {checkNo});
    if (rs.eof()) return false;
    orderPID = rs.text(QStringLiteral("OrderPID"));
    tblName = rs.text(QStringLiteral("TblName"));
    return true;
}

// Only the first row of the parameter id is read, and false leaves out unchanged.
bool readParamRow(const QString& paramID, ParamRow& out) {
    RecordSet rs = requireConnection().query(QStringLiteral("SELECT * FROM xxPARAM WHERE ParamID = ?"), {paramID});
    if (rs.eof()) return false;
    out.name = rs.text(QStringLiteral("ParamName"));
    out.value = rs.text(QStringLiteral("ParamValue"));
    return true;
}

QString GetEngName(const QString& itemName) {
    return trapped(QStringLiteral("frmTM88II_GetEngName"), [&] {
        RecordSet rs = requireConnection().query(
            QStringLiteral("SELECT Remark FROM MENUITEM WHERE ItemName = ? AND Remark <> ''"), {itemName});
        if (rs.eof()) return QString();
        // The remark is split on '/', and the fourth field, trimmed, is the result: "a/b/c/Fried
        // Rice /e" gives "Fried Rice". Fewer than four fields give an empty name.
        const QStringList fields = rs.text(QStringLiteral("Remark")).split(QLatin1Char('/'));
        return fields.size() > 3 ? trimSpaces(fields.at(3)) : QString();
    });
}

// The time is always passed, so only lines of exactly that round count. An error inside the trap
// gives false.
bool CheckNewOrderData(const QString& orderDate, const QString& orderPID, const QString& orderTime) {
    return trapped(QStringLiteral("frmTM88II_CheckNewOrderData"), [&] {
        RecordSet rs = queryOrderLines(orderDate, orderPID, orderTime);
        const bool found = !rs.eof();
        rs.close();
        return found;
    }, false);
}

} // namespace qdx
