/*
 * Builds and runs the bound ORDERI, ORDERH and MENUITEM queries behind the label prints, and turns
 * rows into LabelLine values. The port round queries share one WHERE from roundLinesSql: open
 * lines (OPDate NULL) of an order, round time and port, minus names starting with "^", with the
 * three values trimmed. Counts add a sum of units to a count of set-part lines, each run through
 * sumOf. The label edition chooses the stamp lines' order and the type range searched for set
 * items.
 */
#include "slips/kitchen/label_reader.h"

#include "core/val.h"
#include "data/connection.h"
#include "slips/kitchen/kitchen_common.h"
#include "slips/kitchen/label_editions.h"

namespace qdx {
namespace {

// Starts with AND so it can be appended after any other term.
const QString kTakeAwayTerm = QStringLiteral("   AND ServType in ( '外帶', '外賣', '外送') ");

// A missing column gives an empty string, so one reader serves queries with different column
// lists.
QString field(const RecordSet& rs, const char* name) {
    const QString n = QString::fromLatin1(name);
    return rs.hasField(n) ? rs.text(n) : QString();
}

// The round's lines of a port other than "^" names, with an extra term.
QString roundLinesSql(const QString& select, const QString& extra) {
    // Binds in the order OrderPID, OrderTime, KPort, the order roundValues gives. `extra` is
    // appended directly, so it must begin with AND or ORDER BY.
    return select + QStringLiteral(" From ORDERI WHERE OrderPID = ?   AND OPDate Is Null   AND OrderTime = ?   AND KPort = ?   AND ") +
           sqlLeft(QStringLiteral("ItemName"), 1) + QStringLiteral(" <> '^'") + extra;
}

QVariantList roundValues(const QString& orderPID, const QString& orderTime, const QString& kport) {
    return {orderPID.trimmed(), orderTime.trimmed(), kport.trimmed()};
}

// A query with no row gives 0.
double sumOf(const QString& sql, const QVariantList& values) {
    RecordSet rs = requireConnection().queryStatic(sql, values);
    return rs.eof() ? 0 : Val(rs.text(QStringLiteral("SumQty")));
}

// The take-away term is added only when the caller passes `withTakeAway` and the filter asks for
// it; orderRoundLabelCount passes false for its set-part count.
QString orderRoundWhere(const OrderRoundFilter& f, bool withTakeAway) {
    QString sql = QStringLiteral(" From ORDERI Where OrderPID = ?   AND OPDate Is Null   AND OrderTime = ?   AND Qty > 0 ");
    if (f.skipKitchen) sql += QStringLiteral("   AND not ( RefKPType like 'K%' ) ");
    if (withTakeAway && f.takeAwayOnly) sql += QStringLiteral("   AND ServType IN ('外帶', '外賣', '外送') ");
    return sql;
}

QString remarkOf(const RecordSet& rs) { return rs.eof() ? QString() : rs.text(QStringLiteral("Remark")); }

} // namespace

LabelLine labelLineOf(const RecordSet& rs) {
    LabelLine l;
    // RNo is read as text and truncated, so a missing column gives 0.
    l.rno = truncToInt64(Val(field(rs, "RNo")));
    l.itemName = field(rs, "ItemName");
    l.itemType = field(rs, "ItemType");
    l.priceCap = field(rs, "PriceCap");
    l.remark = field(rs, "Remark");
    l.tblName = field(rs, "TblName");
    l.orderPID = field(rs, "OrderPID");
    l.delMark = field(rs, "DelMark");
    l.typeNo = field(rs, "TypeNo");
    l.refKPType = field(rs, "RefKPType");
    l.ksMark = field(rs, "KSMark");
    l.priceText = field(rs, "Price");
    // OrderTime stays a QVariant so layouts can format it as a time; it stays null when the column
    // is absent.
    if (rs.hasField(QStringLiteral("OrderTime"))) l.orderTime = rs.value(QStringLiteral("OrderTime"));
    l.qty = Val(field(rs, "Qty"));
    l.price = Val(l.priceText);
    l.amt = Val(field(rs, "Amt"));
    l.tblSeq = Val(field(rs, "TblSeq"));
    return l;
}

// Only an open header matches. No row gives nullopt, while a failing query raises.
std::optional<LabelOrderHead> readLabelOrderHead(const QString& orderPID) {
    RecordSet h = requireConnection().queryStatic(QStringLiteral(" SELECT * From ORDERH Where OPDate Is Null   AND OrderPID = ?"),
                                                  {orderPID.trimmed()});
    if (h.eof()) return std::nullopt;
    const auto t = [&h](const char* name) { return h.text(QString::fromLatin1(name)); };
    return LabelOrderHead{t("AreaNo"), t("TblNo"), t("TblName"), t("CustTotal"), t("Remark"), t("CheckNo")};
}

// Sums the units of every line whose type is not A1, T1 or PT, then adds one per PT line whatever
// its quantity. COALESCE keeps lines with a NULL type in the first sum. Example: lines of qty 2
// and 1 plus two PT lines of qty 3 give 3 + 2 = 5.
double labelRoundCount(const LabelRound& r) {
    const QString extra = r.takeAwayOnly ? kTakeAwayTerm : QString();
    const QVariantList values = roundValues(r.orderPID, r.orderTime, r.kport);
    const QString type = QStringLiteral("COALESCE(ItemType, '')");
    return sumOf(roundLinesSql(QStringLiteral(" SELECT Sum(Qty) as SumQty "),
                               QStringLiteral("   AND Qty > 0   AND ") + type + QStringLiteral(" NOT IN ('A1', 'T1', 'PT')") + extra),
                 values) +
           sumOf(roundLinesSql(QStringLiteral(" SELECT Count(ItemName) as SumQty "),
                               QStringLiteral("   AND Qty > 0   AND ") + type + QStringLiteral(" = 'PT'") + extra),
                 values);
}

// The callers treat the rows that follow a line in this ListNO order as its add-ons.
RecordSet labelRoundLines(const QString& orderPID, const QString& orderTime, const QString& kport, bool takeAwayOnly) {
    return requireConnection().queryStatic(
        roundLinesSql(QStringLiteral(" SELECT *"), QStringLiteral("   AND Qty > 0") + (takeAwayOnly ? kTakeAwayTerm : QString()) +
                                                       QStringLiteral("   ORDER BY ListNO")),
        roundValues(orderPID, orderTime, kport));
}

// No quantity filter applies, so returned and zero-quantity lines are stamped too.
RecordSet labelStampLines(const QString& orderPID, const QString& orderTime, const QString& kport) {
    const QString order = labelEdition().stampOrder == LabelStampOrder::CaptionCodeRemark
                              ? QStringLiteral("   ORDER BY PriceCap, ItemCode, Remark")
                              : QStringLiteral("   ORDER BY ListNO");
    return requireConnection().queryStatic(roundLinesSql(QStringLiteral(" SELECT * "), order), roundValues(orderPID, orderTime, kport));
}

double orderRoundLabelCount(const OrderRoundFilter& f) {
    // These values are bound untrimmed, unlike the port round queries.
    const QVariantList values{f.orderPID, f.orderTime};
    return sumOf(QStringLiteral(" SELECT Sum(Qty) as SumQty ") + orderRoundWhere(f, true) +
                     QStringLiteral("   AND COALESCE(ItemType, '') NOT IN ('A1', 'T1', 'PT') "),
                 values) +
           sumOf(QStringLiteral(" SELECT Count(ItemName) as SumQty ") + orderRoundWhere(f, false) + QStringLiteral("   AND ItemType = 'PT' "),
                 values);
}

RecordSet orderRoundLabelLines(const OrderRoundFilter& f) {
    return requireConnection().queryStatic(QStringLiteral(" SELECT *") + orderRoundWhere(f, true) + QStringLiteral("   ORDER BY ListNO"),
                                           {f.orderPID, f.orderTime});
}

RecordSet labelLineByRNo(const QString& orderPID, const QString& orderTime, qint64 rno) {
    return requireConnection().queryStatic(QStringLiteral("SELECT * From ORDERI Where OrderPID = ?   AND OrderTime = ?   AND RNo = ?"),
                                           {orderPID.trimmed(), orderTime.trimmed(), rno});
}

// Set types S2, SX and S3 are matched by name within the edition's type range, and the row with
// the lowest TypeNo is taken. Any other line needs a numeric TypeNo, matched together with the
// name.
QString labelLineMenuRemark(const LabelLine& l) {
    DbConnection& db = requireConnection();
    if (l.itemType == QLatin1String("S2") || l.itemType == QLatin1String("SX") || l.itemType == QLatin1String("S3")) {
        const QString range = labelEdition().setRemarkFromHighTypes ? QStringLiteral("  and typeno >= 5000 and typeno <= 5100 ")
                                                                    : QStringLiteral("  and typeno < 900 ");
        return remarkOf(db.queryStatic(QStringLiteral("Select * FROM MENUITEM   WHERE  ItemName = ?") + range + QStringLiteral("  Order By TypeNo "),
                                       {l.itemName}));
    }
    if (!IsNumeric(l.typeNo)) return QString();
    return remarkOf(db.queryStatic(QStringLiteral("Select * FROM MENUITEM WHERE TypeNo = ?   AND ItemName = ?"), {Val(l.typeNo), l.itemName}));
}

QString menuRemarkByName(const QString& itemName) {
    return remarkOf(requireConnection().queryStatic(QStringLiteral("Select remark from MenuItem Where itemname = ?"), {itemName}));
}

} // namespace qdx
