/*
 * Runs the parameterised SELECTs behind a guest check on the shared connection and copies each row
 * into plain structs, so callers never hold a RecordSet. Every check read binds the key from
 * checkKeyOf as its first parameter. Single-row reads return false on a missing row and leave the
 * output untouched. List reads return an empty list, and sum reads return 0 when no row comes
 * back. Values pass through the local helpers: txt for columns the query surely returns, and
 * optTxt/optNum for columns only some queries select, which read as empty text or as Val of empty
 * text.
 */
#include "slips/checks/check_reader.h"

#include "core/val.h"
#include "data/connection.h"
#include "data/record_values.h"
#include "data/recordset.h"

#include <QStringList>

namespace qdx {
namespace {

// Converts the column's text with Val, so the number comes from the text the record set gives
// rather than from the column's own type.
double num(const RecordSet& rs, const char* column) { return Val(rs.text(QLatin1String(column))); }
QString txt(const RecordSet& rs, const char* column) { return rs.text(QLatin1String(column)); }
// A column that only some of the line queries select.
QString optTxt(const RecordSet& rs, const char* column) { return rs.hasField(QLatin1String(column)) ? txt(rs, column) : QString(); }
// An absent column gives empty text from optTxt, so its number is Val of that empty text rather
// than a failed field lookup.
double optNum(const RecordSet& rs, const char* column) { return Val(optTxt(rs, column)); }

// Every field goes through the optional readers because the line queries select different sets of
// columns. For example, custTotal is filled only by the through-orders join (h.CustTotal),
// refKPType only when the kitchen type is grouped, and remark only by the plain query or
// readFreeLines with a remark.
CheckLine lineOf(const RecordSet& rs) {
    CheckLine l;
    l.orderPID = optTxt(rs, "OrderPID");
    l.tblName = optTxt(rs, "TblName");
    l.tblSeq = optTxt(rs, "TblSeq");
    l.itemName = optTxt(rs, "ItemName");
    l.itemType = optTxt(rs, "ItemType");
    l.priceCap = optTxt(rs, "PriceCap");
    l.servType = optTxt(rs, "ServType");
    l.refKPType = optTxt(rs, "RefKPType");
    l.remark = optTxt(rs, "Remark");
    l.typeNo = optNum(rs, "TypeNo");
    l.price = optNum(rs, "Price");
    l.qty = optNum(rs, "Qty");
    l.amt = optNum(rs, "Amt");
    l.custTotal = optNum(rs, "CustTotal");
    return l;
}

// Takes the record set by value and walks it to eof, one CheckLine per row, in the query's own
// order; an empty result gives an empty list.
QList<CheckLine> linesOf(RecordSet rs) {
    QList<CheckLine> out;
    for (; !rs.eof(); rs.moveNext()) out.append(lineOf(rs));
    return out;
}

} // namespace

// Callers build the key once and pass it to every read below, so each query binds the same value
// for CheckNo or RefCheckNo.
QVariant checkKeyOf(const QString& checkNo) { return textValue(checkNo); }

// Only the first row returned is copied. DelMark and FileDate go through optTxt so a table without
// them still reads; every other column is read as present.
bool readCheckRecord(const QVariant& key, CheckRecord& r) {
    RecordSet rs = requireConnection().query(QStringLiteral("SELECT * FROM OCHECK WHERE CheckNo = ? ORDER BY CheckNo"), {key});
    if (rs.eof()) return false;
    r.checkNo = txt(rs, "CheckNo");
    r.checkDate = txt(rs, "CheckDate");
    r.billTime = txt(rs, "BillTime");
    r.custNo = txt(rs, "CustNO");
    r.servID = txt(rs, "ServID");
    r.userID = txt(rs, "UserID");
    r.remark = txt(rs, "Remark");
    r.delMark = optTxt(rs, "DelMark");
    r.vipNo = txt(rs, "VIPNo");
    r.payType = txt(rs, "PayType");
    r.fileDate = optTxt(rs, "FileDate");
    r.custTotalText = txt(rs, "CustTotal");
    r.checkAmt = num(rs, "CheckAmt");
    r.service = num(rs, "Service");
    r.orderAmt = num(rs, "OrderAmt");
    r.tax = num(rs, "Tax");
    r.discount = num(rs, "Discount");
    r.deductAmt = num(rs, "DeductAmt");
    // custTotal is derived from the text already read rather than read again, so the number and
    // custTotalText always describe the same value.
    r.custTotal = Val(r.custTotalText);
    r.cashAmt = num(rs, "CashAmt");
    r.miscAmt = optNum(rs, "MiscAmt");
    r.roomAmt = optNum(rs, "RoomAmt");
    r.roomDiscount = optNum(rs, "RoomDiscount");
    r.roomService = optNum(rs, "RoomService");
    // The four payment columns map in order: PayAmt1 to index 0 through PayAmt4 to index 3.
    r.payAmt[0] = num(rs, "PayAmt1");
    r.payAmt[1] = num(rs, "PayAmt2");
    r.payAmt[2] = num(rs, "PayAmt3");
    r.payAmt[3] = num(rs, "PayAmt4");
    return true;
}

// A one-column read for callers that need only the amount, with the same false-on-missing rule as
// readCheckRecord.
bool readCheckAmount(const QVariant& key, double& checkAmt) {
    RecordSet rs = requireConnection().query(QStringLiteral("SELECT CheckAmt FROM OCHECK WHERE CheckNo = ?"), {key});
    if (rs.eof()) return false;
    checkAmt = num(rs, "CheckAmt");
    return true;
}

// Chooses one of three queries. Not grouped: every ORDERI row of the check, by order id, order
// time and list number. Grouped through orders: the ORDERH/ORDERI join summed per order and item.
// Otherwise: ORDERI grouped by its own columns, shaped by tableColumns and kitchenType.
QList<CheckLine> readCheckLines(const QVariant& key, const CheckLineQuery& q) {
    DbConnection& conn = requireConnection();
    if (!q.grouped)
        return linesOf(conn.queryStatic(QStringLiteral("SELECT * FROM ORDERI WHERE RefCheckNo = ? ORDER BY OrderPID, OrderTime, ListNo"), {key}));
    // tableColumns and kitchenType play no part on this path. Price is averaged because it is not
    // a grouping column, while Qty and Amt are summed per group.
    if (q.throughOrders)
        // A line without a delete mark is no free line (NULL compares as "").
        return linesOf(conn.queryStatic(
            QStringLiteral("SELECT h.CheckNo, h.OrderPID, h.CustTotal, i.TypeNo, i.ItemName, i.ItemType, i.PriceType, i.PriceCap,"
                           " Avg(i.Price) as Price, Sum(i.Qty) as Qty, Sum(i.Amt) as Amt"
                           " FROM ORDERH h INNER JOIN ORDERI i ON h.OrderDate = i.OrderDate AND h.OrderPID = i.OrderPID"
                           " WHERE h.CheckNo = ? AND COALESCE(i.DelMark, '') NOT IN ('f', 'F')"
                           " GROUP BY h.CheckNo, h.OrderPID, h.CustTotal, i.TypeNo, i.ItemName, i.ItemType, i.PriceType, i.PriceCap"
                           " ORDER BY h.CheckNo, h.OrderPID, i.TypeNo, i.ItemName"),
            {key}));
    // Each optional piece is spliced into both the SELECT list and the GROUP BY, so every column
    // that is not aggregated is also grouped. With both flags off the list is "OrderPID, TypeNo,
    // ItemName, ItemType, PriceType, PriceCap, ServType, Price"; tableColumns inserts "TblName,
    // TblSeq" after OrderPID.
    const QString table = q.tableColumns ? QStringLiteral(" TblName, TblSeq,") : QString();
    const QString kitchen = q.kitchenType ? QStringLiteral(", RefKPType") : QString();
    const QString columns = QStringLiteral("OrderPID,") + table + QStringLiteral(" TypeNo, ItemName, ItemType, PriceType, PriceCap, ServType, Price") + kitchen;
    // The WHERE leaves out lines with a nonzero price and zero amount, which readFreeLines
    // collects. ORDER BY reuses the table piece, so with tableColumns the lines sort by order,
    // table name, sequence, type number and name.
    return linesOf(conn.queryStatic(QStringLiteral("SELECT ") + columns +
                                        QStringLiteral(", Sum(Qty) as Qty, Sum(Amt) as Amt FROM ORDERI"
                                                       " WHERE RefCheckNo = ? AND NOT (Price <> 0 AND Amt = 0) GROUP BY ") +
                                        columns + QStringLiteral(" ORDER BY OrderPID,") + table + QStringLiteral(" TypeNo, ItemName"),
                                    {key}));
}

// Rows are ordered by OrderPID and only the first is copied. Table, sequence and remark read as
// empty if ORDERH lacks them.
bool readFirstCheckOrder(const QVariant& key, CheckOrder& out) {
    RecordSet rs = requireConnection().query(QStringLiteral("SELECT * FROM ORDERH WHERE CheckNo = ? ORDER BY OrderPID"), {key});
    if (rs.eof()) return false;
    out.orderPID = txt(rs, "OrderPID");
    out.tblName = optTxt(rs, "TblName");
    out.tblSeq = optTxt(rs, "TblSeq");
    out.remark = optTxt(rs, "Remark");
    return true;
}

// Matches on both the check and the order, so an order id of another check returns false and
// leaves guests unchanged.
bool readOrderGuests(const QVariant& key, const QString& orderPID, double& guests) {
    RecordSet rs = requireConnection().query(QStringLiteral("SELECT CustTotal FROM ORDERH WHERE CheckNo = ? AND OrderPID = ?"), {key, orderPID});
    if (rs.eof()) return false;
    guests = num(rs, "CustTotal");
    return true;
}

// byPrice appends its condition and its bound value together, so the SQL placeholders and the
// value list always stay in step. With byPrice false, every line of that name in the order is
// returned whatever its price.
QList<LineRemark> readLineRemarks(const QVariant& key, const QString& orderPID, const QString& itemName, double price, bool byPrice) {
    QString sql = QStringLiteral("SELECT Remark, Amt FROM ORDERI WHERE RefCheckNo = ? AND OrderPID = ? AND ItemName = ?");
    QVariantList values{key, orderPID, itemName};
    if (byPrice) {
        sql += QStringLiteral(" AND Price = ?");
        values.append(price);
    }
    RecordSet rs = requireConnection().query(sql + QStringLiteral(" ORDER BY OrderTime"), values);
    QList<LineRemark> out;
    for (; !rs.eof(); rs.moveNext()) out.append({txt(rs, "Remark"), num(rs, "Amt")});
    return out;
}

// Selects the lines with a nonzero price and zero amount, which the order-line grouping of
// readCheckLines leaves out. withRemark adds Remark to the select, group and order lists alike, so
// lines that differ only in remark stay separate; markedOnly adds the DelMark condition.
QList<CheckLine> readFreeLines(const QVariant& key, bool withRemark, bool markedOnly) {
    const QString remarkCol = withRemark ? QStringLiteral(", Remark") : QString();
    return linesOf(requireConnection().query(
        QStringLiteral("SELECT OrderPID, ItemName, PriceType, PriceCap, ServType, Price") + remarkCol +
            QStringLiteral(", Sum(Qty) as Qty, Sum(Amt) as Amt FROM ORDERI WHERE RefCheckNo = ? AND Price <> 0 AND Amt = 0") +
            (markedOnly ? QStringLiteral(" AND DelMark <> ''") : QString()) +
            QStringLiteral(" GROUP BY OrderPID, ItemName, PriceType, PriceCap, ServType, Price") + remarkCol +
            QStringLiteral(" ORDER BY OrderPID, ItemName, PriceType, PriceCap, ServType") + remarkCol,
        {key}));
}

// Unlike readFreeLines, this selects by the delete mark f or F through the check's orders rather
// than by price and amount. These are the lines the through-orders grouping of readCheckLines
// leaves out.
QList<CheckLine> readOrderFreeLines(const QVariant& key) {
    return linesOf(requireConnection().query(
        QStringLiteral("SELECT h.CheckNo, h.OrderPID, i.ItemName, i.PriceType, i.PriceCap, Sum(i.Qty) as Qty, Sum(i.Amt) as Amt"
                       " FROM ORDERH h INNER JOIN ORDERI i ON h.OrderDate = i.OrderDate AND h.OrderPID = i.OrderPID"
                       " WHERE h.CheckNo = ? AND i.DelMark IN ('f', 'F')"
                       " GROUP BY h.CheckNo, h.OrderPID, i.ItemName, i.PriceType, i.PriceCap"
                       " ORDER BY h.CheckNo, h.OrderPID, i.ItemName"),
        {key}));
}

// COALESCE lets a line with a NULL kitchen type count, since NULL NOT IN (...) is not true and
// would drop the line.
double readCountedQuantity(const QVariant& key) {
    RecordSet rs = requireConnection().query(QStringLiteral("SELECT SUM(Qty) AS SumQty FROM ORDERI WHERE RefCheckNo = ?"
                                                            " AND COALESCE(RefKPType, '') NOT IN ('DO', 'NI')"),
                                             {key});
    return rs.eof() ? 0 : num(rs, "SumQty");
}

// Lines with a negative price are left out of the sum; a price of exactly 0 still counts.
double readPricedQuantity(const QVariant& key) {
    RecordSet rs = requireConnection().query(QStringLiteral("SELECT Sum(Qty) as Qty FROM ORDERI WHERE RefCheckNo = ? AND Price >= 0"), {key});
    return rs.eof() ? 0 : num(rs, "Qty");
}

double readItemQuantity(const QVariant& key, const QString& itemName) {
    RecordSet rs = requireConnection().query(QStringLiteral("SELECT Sum(Qty) as Qty FROM ORDERI WHERE RefCheckNo = ? AND ItemName = ?"), {key, itemName});
    return rs.eof() ? 0 : num(rs, "Qty");
}

// Takes the raw member number and binds it through textValue itself, unlike the check reads that
// receive a prepared key. Bonus and points come from TBonusAmt and TPoint.
bool readMember(const QString& custNo, MemberRecord& out) {
    RecordSet rs = requireConnection().query(QStringLiteral("SELECT * FROM CUST WHERE CustNo = ?"), {textValue(custNo)});
    if (rs.eof()) return false;
    out.custName = optTxt(rs, "CustName");
    out.goodThru = optTxt(rs, "GoodThru");
    out.bonusAmt = optNum(rs, "TBonusAmt");
    out.points = optNum(rs, "TPoint");
    return true;
}

// The day condition comes first in the SQL and its values from onDayValues first in the list, then
// the check key for TKRemark, then the optional store id. Parameters bind by position, so these
// three must keep this order. Numbers come back as text in TKNo order.
QStringList readVoucherNumbers(const QVariant& key, const QString& checkDate, const QString* storeId) {
    QVariantList values = onDayValues(checkDate);
    values.append(key);
    QString sql = QStringLiteral("SELECT TKNo FROM TK_I WHERE ") + onDayTerm(QStringLiteral("TKDateS")) + QStringLiteral(" AND TKRemark = ?");
    if (storeId) {
        sql += QStringLiteral(" AND STOREID = ?");
        values.append(textValue(*storeId));
    }
    RecordSet rs = requireConnection().query(sql + QStringLiteral(" ORDER BY TKNo"), values);
    QStringList out;
    for (; !rs.eof(); rs.moveNext()) out.append(txt(rs, "TKNo"));
    return out;
}

// openOnly appends an OPDate IS NULL condition. Each row fills RoomRecord in field order, and
// absent columns read as empty text or Val of empty text.
QList<RoomRecord> readRooms(const QVariant& key, bool openOnly) {
    RecordSet rs = requireConnection().query(
        QStringLiteral("SELECT * FROM ROOMTIME WHERE CheckNo = ?") + (openOnly ? QStringLiteral(" AND OPDate IS NULL") : QString()), {key});
    QList<RoomRecord> out;
    for (; !rs.eof(); rs.moveNext())
        out.append({optTxt(rs, "OrderPID"), optTxt(rs, "TblName"), optTxt(rs, "TimeB"), optTxt(rs, "TimeE"), optNum(rs, "RoomAmt"),
                    optNum(rs, "RoomDiscount")});
    return out;
}

// Rows come in InvNo order, each copied field by field into an InvoiceRecord through the optional
// readers.
QList<InvoiceRecord> readInvoices(const QVariant& key) {
    RecordSet rs = requireConnection().query(QStringLiteral("SELECT * FROM INVOICE WHERE CheckNo = ? AND DelMark = '' ORDER BY InvNo"), {key});
    QList<InvoiceRecord> out;
    for (; !rs.eof(); rs.moveNext()) out.append({optTxt(rs, "InvNo"), optTxt(rs, "CardType"), optTxt(rs, "Remark"), optTxt(rs, "BNo")});
    return out;
}

} // namespace qdx
