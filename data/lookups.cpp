/*
 * Business look-ups that read one table each through the shared connection from
 * requireConnection() and turn the rows into captions, counts, balances or messages. Each look-up
 * runs inside trapped under its procedure name, and the value after the lambda is what the call
 * returns when the body fails. Outputs are cleared before the query or written only on success, so
 * callers can test them after a failure. getMenuTypeName and getPriceCap share menuTypeRow.
 * CheckAddCust and InvE_CheckPOSID leave their text in the global MsgText before showing it
 * through frmSure. ADD_KPDelayLog instead runs on the caller's connection and has its own catch.
 */
#include "data/lookups.h"

#include "core/log.h"
#include "core/run_error.h"
#include "core/val.h"
#include "core/trap.h"
#include "common/globals.h"
#include "common/sure_form.h"
#include "data/connection.h"
#include "data/generic_queries.h"
#include "data/qdx6_settings.h"
#include "data/record_values.h"

#include <QStringList>

#include <cmath>

namespace qdx {

namespace {

// The dbType text "PG_SQL" selects the PostgreSQL spelling of a statement, as in getMainPayType.
bool isPg(const DbConnection& conn) { return conn.dbType() == QLatin1String("PG_SQL"); }

// Whole numbers below 1e15 print with no decimals, so 120.0 gives "120". The bound keeps the cast
// inside qint64. Fractions, NaN and infinities use 15 significant digits, so 12.5 gives "12.5".
QString numberText(double d) {
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15) return QString::number(static_cast<qint64>(d));
    return QString::number(d, 'g', 15);
}

const QString kCrLf = QStringLiteral("\r\n");

} // namespace

QString getOrderAddNo(const QString& orderPID, const QString& orderTime) {
    // A failure part-way gives the number found so far.
    QString result;
    trapped(QStringLiteral("fdQDX6_getOrderAddNo"), [&] {
        RecordSet rs = requireConnection().query(QStringLiteral("SELECT DISTINCT OrderTime FROM ORDERI"
                                                         " WHERE OPDate IS NULL AND OrderPID = ? ORDER BY OrderTime"),
                                          {textValue(orderPID)});
        // n counts the distinct times from 1 in time order, and a match at row n gives n-1. With
        // times 10:00, 10:20 and 10:45, asking for 10:45 gives "2". The first time (n = 1) is
        // never matched and stays "".
        for (int n = 1; !rs.eof(); ++n, rs.moveNext()) {
            if (n > 1 && rs.text(0) == orderTime) result = QString::number(n - 1);
        }
    });
    return result;
}

bool getMainPayType(QString& caption1, QString& caption2, QString& caption3, QString* caption4) {
    // Cleared before the query, so a failed query leaves captions 1 to 3 empty. A code missing
    // from XXCODE also leaves its caption empty.
    caption1.clear();
    caption2.clear();
    caption3.clear();
    return trapped(QStringLiteral("fdQDX6_getMainPayType"), [&] {
        DbConnection& conn = requireConnection();
        // On PostgreSQL the code type is compared through upper() with 'PAYTYPE'. Other databases
        // compare it with 'PayType' as written.
        RecordSet rs = conn.query(
            isPg(conn) ? QStringLiteral("SELECT Code, Dscp FROM XXCODE WHERE upper(CodeType) = 'PAYTYPE'"
                                        " AND Code IN ('1', '2', '3', '4') ORDER BY Code")
                       : QStringLiteral("SELECT Code, Dscp FROM XXCODE WHERE CodeType = 'PayType'"
                                        " AND Code IN ('1', '2', '3', '4') ORDER BY Code"));
        QString held4;
        for (; !rs.eof(); rs.moveNext()) {
            const QString code = rs.text(QStringLiteral("Code"));
            const QString dscp = rs.text(QStringLiteral("Dscp"));
            if (code == QLatin1String("1")) caption1 = dscp;
            else if (code == QLatin1String("2")) caption2 = dscp;
            else if (code == QLatin1String("3")) caption3 = dscp;
            else if (code == QLatin1String("4")) held4 = dscp;
        }
        // caption4 is written only after every row was read, so a failed query leaves the caller's
        // value untouched.
        if (caption4) *caption4 = held4;
        return true;
        return false;
    }, false);
}

bool GetTxnLog_VCard(const QString& cardNo, const QString& checkNo, QString& txnType, double& before,
                     double& after, QString& remark, QString* remarkValue) {
    // Reset before the query. remark and remarkValue are written only when a row is found.
    txnType.clear();
    before = 0;
    after = 0;
    return trapped(QStringLiteral("fdQDX6_GetTxnLog_VCard"), [&] {
        // onDayTerm and onDayValues restrict TxnDate to the business day CurOPDate. Descending
        // FileDate makes the first row the latest movement.
        RecordSet rs = requireConnection().query(QStringLiteral("SELECT * FROM VCardLog WHERE CardNo = ? AND RefCheckNo = ? AND ") +
                                              onDayTerm(QStringLiteral("TxnDate")) +
                                              QStringLiteral(" ORDER BY FileDate DESC"),
                                          QVariantList{textValue(cardNo), textValue(checkNo)} +
                                              onDayValues(CurOPDate));
        if (rs.eof()) return false;
        txnType = rs.text(QStringLiteral("TxnType"));
        remark = rs.text(QStringLiteral("Remark"));
        QString firstPart, secondPart;
        if (!remark.isEmpty()) {
            // A remark of "xxxx1500,abc" gives the first part "xxxx1500" and the second part
            // "abc". Parts after the second are ignored.
            const QStringList parts = remark.split(QLatin1Char(','));
            firstPart = parts.at(0);
            if (parts.size() > 1) secondPart = parts.at(1);
        }
        if (remarkValue) *remarkValue = secondPart;

        static const QStringList storedValue = {QStringLiteral("抵扣"), QStringLiteral("加值"),
                                                QStringLiteral("抵扣沖正"), QStringLiteral("加值沖正")};
        static const QStringList points = {QStringLiteral("加點"), QStringLiteral("扣點"),
                                           QStringLiteral("加點沖正"), QStringLiteral("扣點沖正")};
        const bool isValue = storedValue.contains(txnType);
        if (isValue || points.contains(txnType)) {
            // The first part reads "xxxx" and the balance after the movement.
            after = Val(firstPart.mid(4));
            // Stored-value types subtract TxnAmt and point types subtract TxnPoint. With after
            // 1500 and TxnAmt 200, before is 1300. Any other type leaves both at 0 but still
            // returns True.
            before = after - rs.number(isValue ? QStringLiteral("TxnAmt") : QStringLiteral("TxnPoint"));
        }
        return true;
        return false;
    }, false);
}

bool ADD_KPDelayLog(KPDelayLogRec& rec, DbConnection& conn) {
    using R = KPDelayLogRec;
    // Each entry maps a record slot to its column and to the SQL form its value is converted to.
    // The values are bound through "?" marks in this order.
    static constexpr SlotColumn cols[] = {
        {R::OPDate, "OPDate", SqlForm::Day},        {R::DoTime, "DoTime", SqlForm::Text},
        {R::DoFlag, "DoFlag", SqlForm::Text},        {R::OrderPID, "OrderPID", SqlForm::Text},
        {R::OrderTime, "OrderTime", SqlForm::Text},  {R::KPort, "KPort", SqlForm::Text},
        {R::KPortType, "KPortType", SqlForm::Text},  {R::KPortPrinter, "KPortPrinter", SqlForm::Text},
        {R::PrintList, "PrintList", SqlForm::Text},  {R::PrintItem, "PrintItem", SqlForm::Text},
        {R::Remark, "Remark", SqlForm::Text},
    };
    QString sql;
    QVariantList values;
    try {
        QStringList names, marks;
        for (const SlotColumn& c : cols) {
            names << QString::fromLatin1(c.column);
            marks << QStringLiteral("?");
            values << slotValue(rec[c.slot], c.form, names.last());
        }
        // sql is set only after every slot converted, so a conversion failure leaves it empty and
        // nothing is logged. FileDate is the database's own now() text, not a bound value.
        sql = QStringLiteral("INSERT INTO KPDelayLog ( %1, FileDate ) VALUES ( %2, %3 )")
                  .arg(names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")), sqlNowOf(conn));
        // insertNewRNo runs the insert and gives the new row number, which goes back into the
        // record's RNo slot.
        rec[R::RNo] = conn.insertNewRNo(sql, values);
        return true;
    } catch (const QdxError& e) {
        // Not the trap: the failed statement goes into the log before the error is shown.
        if (!sql.isEmpty()) WriteLog(statementForLog(sql, values));
        ShowError(QStringLiteral("ADD_KPDelayLog"), e.error());
    }
    return false;
}

namespace {

// The MENUTYPE row of a type number, or a closed set when there is none.
RecordSet menuTypeRow(const QString& typeNo) {
    // The type number passes through Val into a numeric parameter, so TypeNo is compared as a
    // number. sqlNumberMark gives the placeholder that fits that value.
    const QVariant n = numberValue(QVariant(Val(typeNo)), QStringLiteral("TypeNo"));
    return requireConnection().query(QStringLiteral("SELECT * FROM MENUTYPE WHERE TypeNo = ") + sqlNumberMark(n), {n});
}

} // namespace

QString getMenuTypeName(const QString& typeNo) {
    return trapped(QStringLiteral("getMenuTypeName"), [&] {
        RecordSet rs = menuTypeRow(typeNo);
        if (!rs.eof()) return rs.text(QStringLiteral("TypeName"));
        return QString();
    }, QString());
}

QString getPriceCap(const QString& typeNo, const QString& level) {
    return trapped(QStringLiteral("getPriceCap"), [&] {
        RecordSet rs = menuTypeRow(typeNo);
        if (rs.eof()) return QString();
        // Only the exact texts "1", "2" and "3" select a caption.
        if (level == QLatin1String("1")) return rs.text(QStringLiteral("Price1Cap"));
        if (level == QLatin1String("2")) return rs.text(QStringLiteral("Price2Cap"));
        if (level == QLatin1String("3")) return rs.text(QStringLiteral("Price3Cap"));
        return QString();
    }, QString());
}

bool getShiftName(const QString& shiftID, QString& name) {
    return trapped(QStringLiteral("getShiftName"), [&] {
        RecordSet rs = requireConnection().query(QStringLiteral("SELECT * FROM SHIFT WHERE ShiftID = ?"), {textValue(shiftID)});
        if (rs.eof()) return false;
        // name is left as it was when the shift is not found.
        name = rs.text(QStringLiteral("ShiftName"));
        return true;
        return false;
    }, false);
}

bool CheckNextNoDup(const QString& invNo, QString& invDate) {
    return trapped(QStringLiteral("CheckNextNoDup"), [&] {
        RecordSet rs = requireConnection().query(QStringLiteral("SELECT * FROM Invoice WHERE InvNo = ?"), {textValue(invNo)});
        if (rs.eof()) return false;
        // invDate is written only when the number is already used.
        invDate = rs.text(QStringLiteral("InvDate"));
        return true;
        return false;
    }, false);
}

bool CheckAddCust(const QString& custNo, const QString& custName, bool quiet) {
    return trapped(QStringLiteral("fdQDX6_CheckAddCust"), [&] {
        DbConnection& conn = requireConnection();
        RecordSet rs = conn.query(QStringLiteral("SELECT * FROM CUST WHERE CustNo = ?"), {textValue(custNo)});
        if (!rs.eof()) {
            // An existing member only builds the message, and the member's data is not changed.
            MsgText = QStringLiteral("會員編號:") + rs.text(QStringLiteral("CustNO")) + kCrLf + QStringLiteral("會員姓名:") +
                      rs.text(QStringLiteral("CustName")) + kCrLf + QStringLiteral("累積點數:") +
                      numberText(rs.number(QStringLiteral("TPoint")));
        } else {
            // The member number also fills Mobile. IsuDate is the business day, and the store and
            // user come from the current session.
            conn.execute(QStringLiteral("INSERT INTO CUST ( CustNO, CustName, IsuDate, Mobile, FmComID, UserID, FileDate )"
                                        " VALUES ( ?, ?, ?, ?, ?, ?, %1 )")
                             .arg(sqlNowOf(conn)),
                         {textValue(custNo), textValue(custName), dayValue(CurOPDate), textValue(custNo),
                          textValue(CurStoreID), textValue(CurUserID)});
            MsgText = QStringLiteral("新增會員資料:") + custNo + kCrLf + QStringLiteral("會員姓名:") + custName;
            WriteLog(MsgText);
        }
        // The message of either branch is shown. A quiet call still leaves it in MsgText, and the
        // insert branch has already logged it.
        if (!quiet) frmSure().SHOWMSG(MsgText);
        return true;
        return false;
    }, false);
}

bool InvE_CheckPOSID(const QString& posID) {
    // The comparison is exact, so a station id differing only in case or spaces is refused.
    if (posID == CurPOSID) return true;
    MsgText = QStringLiteral("電子發票必需在同一台POS機上作異動處理");
    frmSure().SHOWMSG(MsgText);
    return false;
}

} // namespace qdx
