/*
 * Builds and runs the database reads the kitchen slips share: the open order header, a round's
 * lines in each list sort mode, menu remarks and item codes, rush-slip lines, kitchen-display
 * strip groups and pass-station lists. Each reader builds its statement text with "?" placeholders
 * and fills a QVariantList in the same order, then runs it on requireConnection(). An open row is
 * one whose OPDate is null, and most reads leave out lines whose ItemName starts with '^'. The SQL
 * dialect follows the global DBType through sqlLeft and sqlLen, and the set-part remark range
 * follows kitchenEdition().
 */
#include "slips/kitchen/kitchen_round_reader.h"

#include "common/globals.h"
#include "core/flag.h"
#include "core/val.h"
#include "data/connection.h"
#include "data/params.h"
#include "slips/kitchen/kitchen_edition.h"

#include <QStringList>

namespace qdx {

// Picks the first-n-characters function by DBType; sqlLeft("ItemName", 1) gives "Left(ItemName,
// 1)" on MS_SQL and "substr(ItemName, 1, 1)" on any other type.
QString sqlLeft(const QString& expr, int n) {
    if (DBType == QLatin1String("MS_SQL")) return QStringLiteral("Left(%1, %2)").arg(expr).arg(n);
    return QStringLiteral("substr(%1, 1, %2)").arg(expr).arg(n);
}

// Same dialect switch for string length: "len(...)" on MS_SQL, "length(...)" otherwise.
QString sqlLen(const QString& expr) {
    if (DBType == QLatin1String("MS_SQL")) return QStringLiteral("len(%1)").arg(expr);
    return QStringLiteral("length(%1)").arg(expr);
}

// Appends the trimmed port to values and returns the matching condition, so the caller must call
// it where its placeholder falls in the statement. With withKO, rows on the fixed port 'PKO' match
// too; 'PKO' is a literal and adds no value. The alias, such as "i.", is put before each KPort.
QString kitchenPortTerm(const QString& alias, const QString& port, bool withKO, QVariantList& values) {
    values << port.trimmed();
    if (withKO) return QStringLiteral("   AND ( %1KPort = 'PKO' or %1KPort = ? ) ").arg(alias);
    return QStringLiteral("   AND %1KPort = ?").arg(alias);
}

// The round's open lines on one port, in ListNO order. The port term is added after the OrderPID
// and OrderTime placeholders, which keeps values in the order orderPID, orderTime, port.
RecordSet roundLines(const QString& orderPID, const QString& orderTime, const QString& port, bool withKO) {
    QVariantList values{orderPID.trimmed(), orderTime.trimmed()};
    const QString sql = QStringLiteral(" SELECT * From ORDERI WHERE OrderPID = ?   AND OPDate Is Null   AND OrderTime = ?") +
                        kitchenPortTerm(QString(), port, withKO, values) + QStringLiteral("   AND ") +
                        sqlLeft(QStringLiteral("ItemName"), 1) + QStringLiteral(" <> '^'    ORDER BY ListNO");
    return requireConnection().queryStatic(sql, values);
}

// Only a remark that starts with "桌数:" / "桌數:" leads to a query; any other remark gives an empty
// suffix. It then lists the open orders whose Remark is "主:" followed by this table's name and
// whose CheckNo is at most 6 characters long. Each match adds "/" and its TblName, in area and
// table order; two matches A5 and A6 give "/A5/A6".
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

// A non-numeric typeNo gives a default-constructed RecordSet with no query run, which is why
// callers test isOpen() before eof().
RecordSet menuItemByType(const QString& typeNo, const QString& name) {
    if (!IsNumeric(typeNo)) return {};
    return requireConnection().queryStatic(QStringLiteral("Select * FROM MENUITEM WHERE TypeNo = ? AND ItemName = ?"),
                                           {Val(typeNo), name.trimmed()});
}

QString menuRemarkOfLine(const QString& itemType, const QString& typeNo, const QString& name, bool standard) {
    // For item types S2, SX and S3 the menu row is found by name alone. With standard, the search
    // is kept to TypeNo 5000 to 5100 when the edition's setPartRemarkFrom5000 is on, and to TypeNo
    // below 900 otherwise. The lowest TypeNo match gives the remark.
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
    // Other item types match on type and name. Under standard, a remark that is numeric is dropped
    // and an empty string is returned.
    RecordSet rs = menuItemByType(typeNo, name);
    if (!rs.isOpen() || rs.eof()) return {};
    const QString remark = rs.text(QStringLiteral("Remark"));
    if (standard && IsNumeric(remark)) return {};
    return remark;
}

// Tries type and name first. When that finds nothing and byNameToo is set, it falls back to the
// lowest-TypeNo row with that name and a non-empty ItemCode. An empty string means no code was
// found.
QString menuItemCodeOf(const QString& typeNo, const QString& name, bool byNameToo) {
    RecordSet rs = menuItemByType(typeNo, name);
    if ((!rs.isOpen() || rs.eof()) && byNameToo)
        rs = requireConnection().queryStatic(
            QStringLiteral("Select * FROM MENUITEM WHERE ItemName = ? AND ItemCode <> '' Order By TypeNo"), {name.trimmed()});
    return (!rs.isOpen() || rs.eof()) ? QString() : rs.text(QStringLiteral("ItemCode"));
}

// ---- the order ------------------------------------------------------------

namespace {

// Reads the current row only. The numeric fields AreaNo, CustTotal, CustCount01 and CustCount02
// pass through Val, and every other field stays as text.
KitchenOrderHeader headerOf(const RecordSet& rs) {
    KitchenOrderHeader h;
    h.areaNo = Val(rs.text(QStringLiteral("AreaNo")));
    h.checkNo = rs.text(QStringLiteral("CheckNo"));
    h.custTotal = Val(rs.text(QStringLiteral("CustTotal")));
    h.opDate = rs.text(QStringLiteral("OPDate"));
    h.orderDate = rs.text(QStringLiteral("OrderDate"));
    h.orderPID = rs.text(QStringLiteral("OrderPID"));
    h.tblName = rs.text(QStringLiteral("TblName"));
    h.tblNo = rs.text(QStringLiteral("TblNo"));
    h.tblSeq = rs.text(QStringLiteral("TblSeq"));
    h.userID = rs.text(QStringLiteral("UserID"));
    h.servID = rs.text(QStringLiteral("ServID"));
    h.fileDate = rs.text(QStringLiteral("FileDate"));
    h.updDate = rs.text(QStringLiteral("UpdDate"));
    h.custCount01 = Val(rs.text(QStringLiteral("CustCount01")));
    h.custCount02 = Val(rs.text(QStringLiteral("CustCount02")));
    h.storeID = rs.text(QStringLiteral("StoreID"));
    h.remark = rs.text(QStringLiteral("Remark"));
    h.billTime = rs.text(QStringLiteral("BillTime"));
    return h;
}

} // namespace

// Only an open header (OPDate null) counts, and orderPID is used as given, untrimmed. When none is
// found, out is left untouched and false is returned.
bool readKitchenOrderHeader(const QString& orderPID, KitchenOrderHeader& out) {
    RecordSet rs = requireConnection().queryStatic(QStringLiteral("SELECT * FROM ORDERH WHERE OPDate IS NULL AND OrderPID = ?"),
                                                   {orderPID});
    if (rs.eof()) return false;
    out = headerOf(rs);
    return true;
}

// An unknown area gives an empty remark.
QString areaRemarkOf(double areaNo) {
    RecordSet area = requireConnection().queryStatic(QStringLiteral("SELECT Remark FROM TBLAREA WHERE AreaNo = ?"), {areaNo});
    return area.eof() ? QString() : area.text(QStringLiteral("Remark"));
}

// ---- a round's lines in the list's sort modes -------------------------------

bool sortModeReadsLines(const QString& mode, bool fewModes) {
    // Under fewModes only Y, G, S and T can read lines, so "VQ", "II" and "NAME" give false there.
    // Without fewModes, those three are allowed as well.
    if (fewModes && mode != QLatin1String("Y") && mode != QLatin1String("G") && mode != QLatin1String("S") &&
        mode != QLatin1String("T"))
        return false;
    return mode == QLatin1String("Y") || mode == QLatin1String("VQ") || mode == QLatin1String("S") ||
           mode == QLatin1String("II") || mode == QLatin1String("NAME") || mode == QLatin1String("G") ||
           mode == QLatin1String("T");
}

RecordSet sortedRoundLines(const QString& mode, const QString& orderPID, const QString& orderTime, const QString& port,
                           bool withKO, bool fewModes) {
    // A mode that reads no lines returns an empty default RecordSet without a query. Since
    // sortModeReadsLines passed, the final else branch below can only be mode "T".
    if (!sortModeReadsLines(mode, fewModes)) return {};
    const bool menuModes = mode == QLatin1String("Y") || mode == QLatin1String("VQ") || mode == QLatin1String("S");
    QVariantList values{orderPID.trimmed(), orderTime.trimmed()};
    // The 'PKO' port is added only for Y and VQ. S is in menuModes but is excluded here by name.
    const bool ko = withKO && mode != QLatin1String("S") && menuModes;
    // The filters are built before the mode's columns are chosen. Each branch puts them after its
    // FROM clause, so values stays in the order orderPID, orderTime, port.
    const QString filters = QStringLiteral(" WHERE i.OrderPID = ?   AND i.OPDate Is Null   AND i.OrderTime = ?") +
                            kitchenPortTerm(QStringLiteral("i."), port, ko, values) + QStringLiteral("   AND ") +
                            sqlLeft(QStringLiteral("i.ItemName"), 1) + QStringLiteral(" <> '^' ");
    const QString menuCols = QStringLiteral("i.StoreID, i.TypeNO, mi.ItemNo, i.ItemName , i.ItemType , i.Price , i.PriceCap, "
                                            "i.ServType, i.RefKPType , i.Remark");
    const QString join = QStringLiteral(" From ORDERI i Left Join MenuItem mi    On i.TypeNo = mi.TypeNo and i.Itemname = mi.ItemName ");
    const QString from = QStringLiteral(" From ORDERI i ");
    QString sql;
    // Y and VQ sum Qty and Amt per menu row, joining MenuItem for ItemNo, and group and order by
    // the same column list.
    if (mode == QLatin1String("Y") || mode == QLatin1String("VQ")) {
        sql = QStringLiteral("Select i.StoreID, i.TypeNo, mi.ItemNo, i.ItemName , i.ItemType ,  i.Price , i.PriceCap, i.ServType, "
                             "i.RefKPType , i.Remark , Sum(Qty) as Qty , sum(Amt) as Amt ") +
              join + filters + QStringLiteral(" Group by ") + menuCols + QStringLiteral(" Order By ") + menuCols;
    } else if (mode == QLatin1String("S")) {
        // S keeps one row per line with its own Qty and Amt, in menu-column order, and has no
        // grouping.
        sql = QStringLiteral("Select i.StoreID, i.TypeNo, mi.ItemNo, i.ItemName , i.ItemType ,  i.Price , i.PriceCap, i.ServType, "
                             "i.RefKPType , i.Remark , i.Qty , i.Amt ") +
              join + filters + QStringLiteral(" Order By ") + menuCols;
    } else if (mode == QLatin1String("II")) {
        // II groups by item code. There is no MenuItem join, so Price is fixed at 0 and PriceCap,
        // ItemType and StoreID come back as empty strings so the list sees the same columns.
        const QString cols = QStringLiteral("i.itemcode, i.ItemName, i.ServType, i.RefKPType, i.Remark");
        sql = QStringLiteral("Select ") + cols +
              QStringLiteral(", 0 as Price, '' as PriceCap , '' as itemtype, '' as StoreID , Sum(Qty) as Qty , sum(Amt) as Amt ") +
              from + filters + QStringLiteral(" Group by ") + cols + QStringLiteral(" Order By ") + cols;
    } else if (mode == QLatin1String("NAME")) {
        // NAME groups by name, type and price, and StoreID comes back empty.
        const QString cols = QStringLiteral("i.ItemName, i.ItemType, i.Price, i.PriceCap, i.ServType, i.RefKPType, i.Remark");
        sql = QStringLiteral("Select ") + cols + QStringLiteral(", '' as StoreID , Sum(Qty) as Qty , sum(Amt) as Amt ") + from +
              filters + QStringLiteral(" Group by ") + cols + QStringLiteral(" Order By ") + cols;
    } else if (mode == QLatin1String("G")) {
        // G is like NAME but keeps StoreID in the grouping, so the same item under different
        // StoreIDs stays in separate rows.
        const QString cols = QStringLiteral("i.StoreID, i.ItemName, i.ItemType, i.Price, i.PriceCap, i.ServType, i.RefKPType, i.Remark");
        sql = QStringLiteral("Select ") + cols + QStringLiteral(", Sum(Qty) as Qty , sum(Amt) as Amt ") + from + filters +
              QStringLiteral(" Group by ") + cols + QStringLiteral(" Order By ") + cols;
    } else {
        // T returns every column of each line. Under fewModes StoreID is left out of the ordering.
        sql = QStringLiteral("Select i.* ") + from + filters +
              (fewModes ? QStringLiteral(" Order By i.TypeNo, i.ListNo") : QStringLiteral(" Order By i.TypeNo, i.StoreID, i.ListNo"));
    }
    return requireConnection().queryStatic(sql, values);
}

// Like the Y mode, but the port is matched exactly with no 'PKO', and OrderUserID and OrderTime
// are part of the grouping. The port is the third bound value.
RecordSet groupedRoundLines(const QString& orderPID, const QString& orderTime, const QString& port) {
    const QString cols = QStringLiteral("i.StoreID, i.OrderUserID, i.OrderTime , i.TypeNO, mi.ItemNo, i.ItemName , i.ItemType , "
                                        "i.Price , i.PriceCap, i.ServType, i.RefKPType , i.Remark");
    const QString where = QStringLiteral(" WHERE i.OrderPID = ?   AND i.OPDate Is Null   AND i.OrderTime = ?   AND i.KPort = ?   AND ") +
                          sqlLeft(QStringLiteral("i.ItemName"), 1) + QStringLiteral(" <> '^' ");
    return requireConnection().queryStatic(
        QStringLiteral("Select i.StoreID, i.OrderUserID, i.OrderTime ,i.TypeNo, mi.ItemNo, i.ItemName , i.ItemType ,  i.Price , "
                       "i.PriceCap, i.ServType, i.RefKPType , i.Remark , Sum(Qty) as Qty , sum(Amt) as Amt "
                       " From ORDERI i Left Join MenuItem mi    On i.TypeNo = mi.TypeNo and i.Itemname = mi.ItemName ") +
            where + QStringLiteral(" Group by ") + cols + QStringLiteral(" Order By ") + cols,
        {orderPID.trimmed(), orderTime.trimmed(), port.trimmed()});
}

// Unlike roundLines, the arguments are not trimmed and '^' lines are kept. byType orders by TypeNo
// and ItemName, and otherwise by ListNO.
RecordSet portRoundLinesAll(const QString& orderPID, const QString& orderTime, const QString& port, bool byType) {
    return requireConnection().queryStatic(
        QStringLiteral("SELECT * FROM ORDERI WHERE OrderPID = ? AND OPDate IS NULL AND OrderTime = ? AND KPort = ?") +
            (byType ? QStringLiteral(" ORDER BY TypeNo, ItemName") : QStringLiteral(" ORDER BY ListNO")),
        {orderPID, orderTime, port});
}

// Sums Qty of the round's open lines whose RefKPType starts with 'K', leaving out the '補單' port
// and '^' lines. 0 is returned when the result has no row.
double kitchenUnitsOfRound(const QString& orderPID, const QString& orderTime) {
    RecordSet rs = requireConnection().queryStatic(
        QStringLiteral("SELECT SUM(Qty) AS SumQty FROM ORDERI WHERE OPDate IS NULL AND OrderPID = ? AND RefKPType LIKE 'K%' "
                       "AND KPort <> '補單' AND ") +
            sqlLeft(QStringLiteral("ItemName"), 1) + QStringLiteral(" <> '^' AND OrderTime = ?"),
        {orderPID, orderTime});
    return rs.eof() ? 0 : rs.number(QStringLiteral("SumQty"));
}

// ---- the rush slip ----------------------------------------------------------

QString rnoInList(const QList<qint64>& rnos, QVariantList& values) {
    // Adds one placeholder and one bound value per RNo, in list order; {3, 7} gives "(?, ?)" and
    // appends 3 and 7 to values. Callers must bind any later placeholders after this call.
    QStringList marks;
    for (qint64 r : rnos) {
        marks << QStringLiteral("?");
        values << r;
    }
    return QStringLiteral("(") + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// One RushLine per open line in the set. RNo is read as text and goes through Val and
// truncToInt64.
QList<RushLine> rushLines(const QList<qint64>& rnos) {
    QVariantList values;
    const QString in = rnoInList(rnos, values);
    RecordSet rs = requireConnection().queryStatic(
        QStringLiteral("SELECT RNo, OrderPID, ItemName, KPort, RefKPType FROM ORDERI WHERE OPDate IS NULL AND RNo IN ") + in,
        values);
    QList<RushLine> lines;
    for (; !rs.eof(); rs.moveNext())
        lines.append({truncToInt64(Val(rs.text(QStringLiteral("RNo")))), rs.text(QStringLiteral("OrderPID")),
                      rs.text(QStringLiteral("ItemName")), rs.text(QStringLiteral("KPort")), rs.text(QStringLiteral("RefKPType"))});
    return lines;
}

QList<RushItem> rushItemsOnPort(const QList<qint64>& rnos, const QString& port) {
    QVariantList values;
    const QString in = rnoInList(rnos, values);
    // The port's placeholder comes after the IN list in the statement, so it is appended only
    // after rnoInList has filled values.
    values << port;
    RecordSet rs = requireConnection().queryStatic(
        QStringLiteral("SELECT ItemName, Qty, Remark FROM ORDERI WHERE OPDate IS NULL AND RNo IN ") + in +
            QStringLiteral(" AND KPort = ?"),
        values);
    QList<RushItem> items;
    for (; !rs.eof(); rs.moveNext())
        items.append({rs.text(QStringLiteral("ItemName")), rs.text(QStringLiteral("Qty")), rs.text(QStringLiteral("Remark"))});
    return items;
}

// Returns the open line with this RNo, or an eof RecordSet when there is none.
RecordSet openLineByRNo(qint64 rno) {
    return requireConnection().queryStatic(QStringLiteral("SELECT * FROM ORDERI WHERE OPDate IS NULL AND RNo = ?"), {rno});
}

// An unknown port gives a default row. Otherwise the fields are filled in the order KPortType,
// KPortName, PrintList, PrintItem.
KitchenPortRow kitchenPortRow(const QString& port) {
    RecordSet kp = requireConnection().queryStatic(QStringLiteral("SELECT * FROM KPORT WHERE KPort = ?"), {port});
    if (kp.eof()) return {};
    return {kp.text(QStringLiteral("KPortType")), kp.text(QStringLiteral("KPortName")), kp.text(QStringLiteral("PrintList")),
            kp.text(QStringLiteral("PrintItem"))};
}

// ---- the kitchen-display strip ----------------------------------------------

namespace {
// The same list is used for SELECT, GROUP BY and ORDER BY, so every selected column apart from the
// sum is grouped.
const QString kKdsGroupCols = QStringLiteral("ItemName, ItemType, RefKPType, Price, PriceCap, ServType, Remark");
} // namespace

// Returns a FROM and WHERE clause with its four values appended in placeholder order; callers may
// add further conditions and values after it. It matches open, positive-quantity lines of one item
// and port in the RNo range begin to end, inclusive of both ends, that have no KSMark and an empty
// UpdDate.
QString kdsStripSelection(qint64 begin, qint64 end, const QString& item, const QString& port, QVariantList& values) {
    values << begin << end << item << port;
    return QStringLiteral(" FROM ORDERI WHERE OPDate IS NULL AND RNo >= ? AND RNo <= ? AND ItemName = ? AND KPort = ? AND ") +
           sqlLeft(QStringLiteral("ItemName"), 1) +
           QStringLiteral(" <> '^' AND (KSMark IS NULL OR KSMark = '') AND COALESCE(CAST(UpdDate AS VARCHAR(30)), '') = '' "
                          "AND Qty > 0");
}

// One row per distinct item, type, department, price, service and remark, with Qty summed.
RecordSet kdsStripGroups(qint64 begin, qint64 end, const QString& item, const QString& port) {
    QVariantList values;
    const QString from = kdsStripSelection(begin, end, item, port, values);
    return requireConnection().queryStatic(QStringLiteral("SELECT ") + kKdsGroupCols + QStringLiteral(", SUM(Qty) AS Qty") + from +
                                               QStringLiteral(" GROUP BY ") + kKdsGroupCols + QStringLiteral(" ORDER BY ") +
                                               kKdsGroupCols,
                                           values);
}

double kdsDeletedUnits(qint64 begin, qint64 end, const QString& item, const QString& port, const QString& remark) {
    QVariantList values;
    const QString from = kdsStripSelection(begin, end, item, port, values);
    // Remark is bound last because its condition is appended after the shared selection.
    values << remark;
    RecordSet dels = requireConnection().queryStatic(QStringLiteral("SELECT DelMark") + from + QStringLiteral(" AND Remark = ?"), values);
    double deleted = 0;
    // DelMark is read as text and summed through Val across every matching row; 0 is returned when
    // nothing matches.
    for (; !dels.eof(); dels.moveNext()) deleted += Val(dels.text(QStringLiteral("DelMark")));
    return deleted;
}

// ---- the pass-station lists -------------------------------------------------

namespace {

// "%" and "_" of a prefix are matched as themselves.
QString likePrefix(const QString& prefix) {
    // A backslash is escaped too, because the statement names it as the LIKE escape character;
    // "K_1" becomes "K\_1%".
    QString out;
    for (QChar c : prefix) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_')) out += QLatin1Char('\\');
        out += c;
    }
    return out + QLatin1Char('%');
}

QString passDepartmentTest(const PassListSelection& s, QVariantList& values) {
    // prefixDepartments matches RefKPType starting with the given prefix. Otherwise the
    // departments starting with 'K', and 'AK' exactly, are taken.
    if (s.prefixDepartments) {
        values << likePrefix(s.departmentPrefix);
        return QStringLiteral(" AND i.RefKPType LIKE ? ESCAPE '\\'");
    }
    return QStringLiteral(" AND (") + sqlLeft(QStringLiteral("i.RefKPType"), 1) +
           QStringLiteral(" = 'K' OR i.RefKPType = 'AK')");
}

QString passListQuery(const PassListSelection& s, QVariantList& values) {
    using SortModes = PassListSortModes;
    const QString& mode = s.sortMode;
    const SortModes modes = s.modes;
    const bool timed = !s.orderTime.isEmpty();
    // orderPID is always the first value, because the open condition comes before every other
    // placeholder.
    values << s.orderPID;
    const QString open = QStringLiteral(" WHERE i.OrderPID = ? AND i.OPDate IS NULL");
    const QString noCaret = QStringLiteral(" AND ") + sqlLeft(QStringLiteral("i.ItemName"), 1) + QStringLiteral(" <> '^'");
    const QString noDots = QStringLiteral(" AND i.ItemName NOT LIKE '%..'");
    // Each statement calls this once. It appends the orderTime value, then any department value,
    // in the order their conditions appear. Names ending in ".." are dropped only when dots is set
    // and the modes are Full.
    auto filters = [&](bool dots) {
        QString f;
        if (timed) {
            f += QStringLiteral(" AND i.OrderTime = ?");
            values << s.orderTime;
        }
        f += passDepartmentTest(s, values) + noCaret;
        if (dots && modes == SortModes::Full) f += noDots;
        return f;
    };
    const QString joined = QStringLiteral(" FROM ORDERI i LEFT JOIN MENUITEM m ON m.TypeNo = i.TypeNo AND m.ItemName = i.ItemName");
    const QString groupCols = QStringLiteral(
        "i.StoreID, i.TypeNo, m.ItemNo, i.ItemName, i.ItemType, i.Price, i.PriceCap, i.ServType, i.RefKPType, "
        "i.OrderUserID, i.Remark");
    // Y sums per menu row and per OrderUserID, and is the only branch that applies the ".."
    // exclusion through filters.
    if (mode == QLatin1String("Y"))
        return QStringLiteral("SELECT ") + groupCols + QStringLiteral(", SUM(i.Qty) AS Qty, SUM(i.Amt) AS Amt") + joined + open +
               filters(true) + QStringLiteral(" GROUP BY ") + groupCols + QStringLiteral(" ORDER BY ") + groupCols;
    // S keeps one row per line, ordered by store, type, item number, name, type and price.
    if (mode == QLatin1String("S"))
        return QStringLiteral("SELECT ") + groupCols + QStringLiteral(", i.Qty, i.Amt") + joined + open + filters(false) +
               QStringLiteral(" ORDER BY i.StoreID, i.TypeNo, m.ItemNo, i.ItemName, i.ItemType, i.Price");
    if (mode == QLatin1String("T"))
        return QStringLiteral("SELECT i.* FROM ORDERI i") + open + filters(false) +
               (modes == SortModes::Full ? QStringLiteral(" ORDER BY i.TypeNo, i.StoreID, i.ListNo")
                                         : QStringLiteral(" ORDER BY i.TypeNo, i.ListNo"));
    // II and NAME are not available under ThreeModes and fall through to the default statement
    // there.
    if (modes != SortModes::ThreeModes && mode == QLatin1String("II")) {
        // One row per item code, or per item name in the 2018 layout.
        const QString cols = modes == SortModes::Full
                                 ? QStringLiteral("i.ItemCode, i.ItemName, i.ServType, i.RefKPType, i.OrderUserID, i.Remark")
                                 : QStringLiteral("i.ItemName, i.ServType, i.RefKPType, i.OrderUserID, i.Remark");
        return QStringLiteral("SELECT ") + cols +
               QStringLiteral(", SUM(i.Qty) AS Qty, SUM(i.Amt) AS Amt, 0 AS Price, '' AS PriceCap, '' AS StoreID, "
                              "'' AS TypeNo, '' AS ItemType FROM ORDERI i") +
               open + filters(false) + QStringLiteral(" GROUP BY ") + cols + QStringLiteral(" ORDER BY ") + cols;
    }
    if (modes != SortModes::ThreeModes && mode == QLatin1String("NAME")) {
        const QString cols = QStringLiteral(
            "i.ItemName, i.ItemType, i.Price, i.PriceCap, i.ServType, i.RefKPType, i.OrderUserID, i.Remark, i.StoreID, i.TypeNo");
        return QStringLiteral("SELECT ") + cols + QStringLiteral(", SUM(i.Qty) AS Qty, SUM(i.Amt) AS Amt FROM ORDERI i") + open +
               filters(false) + QStringLiteral(" GROUP BY ") + cols + QStringLiteral(" ORDER BY ") + cols;
    }
    // The default statement.
    if (!timed) return QStringLiteral("SELECT i.* FROM ORDERI i") + open + QStringLiteral(" ORDER BY i.FileDate, i.ListNo");
    // The timed default binds the department value before orderTime, because the OrderTime
    // condition is written last.
    QString sql = QStringLiteral("SELECT i.* FROM ORDERI i") + open + passDepartmentTest(s, values) +
                  QStringLiteral(" AND i.KPort <> '補單'") + noCaret;
    // Under Full, names ending in ".." are left out unless the parameter PrintKListDoubleDot is on
    // in any letter case.
    if (modes == SortModes::Full) {
        QString doubleDot;
        getParamValue(QStringLiteral("PrintKListDoubleDot"), doubleDot);
        if (!flagOnAnyCase(doubleDot)) sql += noDots;
    }
    values << s.orderTime;
    return sql + QStringLiteral(" AND i.OrderTime = ? ORDER BY i.ListNo");
}

} // namespace

RecordSet passListLines(const PassListSelection& s) {
    QVariantList values;
    const QString sql = passListQuery(s, values);
    return requireConnection().queryStatic(sql, values);
}

// Same lookup as menuRemarkOfLine, but the set-part TypeNo range always applies and there is no
// numeric-remark check. A missing menu row gives an empty remark.
QString passMenuRemarkOf(const QString& itemType, double typeNo, const QString& name) {
    RecordSet menu;
    if (itemType == QLatin1String("S2") || itemType == QLatin1String("SX") || itemType == QLatin1String("S3")) {
        const QString range = kitchenEdition().setPartRemarkFrom5000 ? QStringLiteral("TypeNo >= 5000 AND TypeNo <= 5100")
                                                                 : QStringLiteral("TypeNo < 900");
        menu = requireConnection().queryStatic(
            QStringLiteral("SELECT Remark FROM MENUITEM WHERE ItemName = ? AND ") + range + QStringLiteral(" ORDER BY TypeNo"),
            {name});
    } else {
        menu = requireConnection().queryStatic(QStringLiteral("SELECT Remark FROM MENUITEM WHERE TypeNo = ? AND ItemName = ?"),
                                               {typeNo, name});
    }
    return menu.eof() ? QString() : menu.text(QStringLiteral("Remark"));
}

// ---- the ESC/POS port slips -------------------------------------------------

RecordSet streamPassLines(const QString& orderPID, const QString& orderTime) {
    // Runs through query rather than queryStatic.
    QString sql = QStringLiteral("SELECT * FROM ORDERI WHERE OPDate IS NULL AND OrderPID = ?");
    QVariantList values{orderPID};
    // With a round time, only kitchen departments ('K' prefix or 'AK'), ports other than '補單' and
    // that round are read, in ListNo order. Without one, every open line of the order is read in
    // FileDate and ListNo order.
    if (!orderTime.isEmpty()) {
        sql += QStringLiteral(" AND (") + sqlLeft(QStringLiteral("RefKPType"), 1) +
               QStringLiteral(" = 'K' OR RefKPType = 'AK') AND KPort <> '補單' AND OrderTime = ? ORDER BY ListNo");
        values.append(orderTime);
    } else {
        sql += QStringLiteral(" ORDER BY FileDate, ListNo");
    }
    return requireConnection().query(sql, values);
}

} // namespace qdx
