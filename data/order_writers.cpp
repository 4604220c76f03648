/*
 * Builds and runs the INSERT and UPDATE statements for whole ORDERH and ORDERI rows from their
 * slot records. Each writer names a table and one or two column lists. addColumns turns the listed
 * slots into column names and bound values in the same order, and insertText or updateText lays
 * them into SQL with the database clock spliced in as text. Inserts report their own failures and
 * return the new RNo through slot 1. Updates run under trapped and bind RNo last for the WHERE
 * clause. ORDERI slots 22 and 23 appear in no list, so those columns get only the clock stamps.
 */
#include "data/order_writers.h"

#include "core/log.h"
#include "core/run_error.h"
#include "core/trap.h"
#include "data/connection.h"
#include "data/record_values.h"

#include <QStringList>

#include <span>

namespace qdx {

namespace {

using F = SqlForm;

// ORDERH slots 2 to 21, in column order.
constexpr SlotColumn kOrderH[] = {
    {OrderHRec::OPDate, "OPDate", F::Day},        {OrderHRec::OrderPID, "OrderPID", F::Text},
    {OrderHRec::OrderDate, "OrderDate", F::Date},  {OrderHRec::AreaNo, "AreaNo", F::Number},
    {OrderHRec::TblNo, "TblNo", F::Number},        {OrderHRec::TblName, "TblName", F::Text},
    {OrderHRec::TblSeq, "TblSeq", F::Number},      {OrderHRec::OrderAmt, "OrderAmt", F::Number},
    {OrderHRec::CheckNo, "CheckNo", F::Text},      {OrderHRec::BillTime, "BillTime", F::Text},
    {OrderHRec::CustTotal, "CustTotal", F::Number}, {OrderHRec::CustCount01, "CustCount01", F::Number},
    {OrderHRec::CustCount02, "CustCount02", F::Number}, {OrderHRec::CustCount03, "CustCount03", F::Number},
    {OrderHRec::CustCount04, "CustCount04", F::Number}, {OrderHRec::ServID, "ServID", F::Text},
    {OrderHRec::UserID, "UserID", F::Text},        {OrderHRec::Remark, "Remark", F::Text},
    {OrderHRec::POSID, "POSID", F::Text},          {OrderHRec::StoreID, "StoreID", F::Text},
};

// ORDERI slots 2 to 21, then 24 to 27 and 29, 30; ServType (28) is written
// by the insert only.
constexpr SlotColumn kOrderIHead[] = {
    {OrderIRec::OPDate, "OPDate", F::Day},        {OrderIRec::OrderPID, "OrderPID", F::Text},
    {OrderIRec::OrderDate, "OrderDate", F::Date},  {OrderIRec::OrderTime, "OrderTime", F::Text},
    {OrderIRec::TblName, "TblName", F::Text},      {OrderIRec::TblSeq, "TblSeq", F::Number},
    {OrderIRec::TypeNo, "TypeNo", F::Number},      {OrderIRec::ListNo, "ListNo", F::Number},
    {OrderIRec::ItemName, "ItemName", F::Text},    {OrderIRec::ItemType, "ItemType", F::Text},
    {OrderIRec::Price, "Price", F::Number},        {OrderIRec::Qty, "Qty", F::Number},
    {OrderIRec::Amt, "Amt", F::Number},            {OrderIRec::PriceType, "PriceType", F::Text},
    {OrderIRec::PriceCap, "PriceCap", F::Text},    {OrderIRec::KPort, "KPort", F::Text},
    {OrderIRec::POSID, "POSID", F::Text},          {OrderIRec::DelMark, "DelMark", F::Text},
    {OrderIRec::KPMark, "KPMark", F::Text},        {OrderIRec::Remark, "Remark", F::Text},
};
// The update's tail is the insert's tail without ServType, so UPD_ORDERI never changes that
// column.
constexpr SlotColumn kOrderITail[] = {
    {OrderIRec::ItemCode, "ItemCode", F::Text},    {OrderIRec::OrderUserID, "OrderUserID", F::Text},
    {OrderIRec::RefCheckNo, "RefCheckNo", F::Text}, {OrderIRec::RefKPType, "RefKPType", F::Text},
    {OrderIRec::KSMark, "KSMark", F::Text},        {OrderIRec::StoreID, "StoreID", F::Text},
};
// The insert's tail keeps ServType between RefKPType and KSMark, in record order.
constexpr SlotColumn kOrderIInsertTail[] = {
    {OrderIRec::ItemCode, "ItemCode", F::Text},    {OrderIRec::OrderUserID, "OrderUserID", F::Text},
    {OrderIRec::RefCheckNo, "RefCheckNo", F::Text}, {OrderIRec::RefKPType, "RefKPType", F::Text},
    {OrderIRec::ServType, "ServType", F::Text},    {OrderIRec::KSMark, "KSMark", F::Text},
    {OrderIRec::StoreID, "StoreID", F::Text},
};

// Where a failed insert's statement goes: the log line before the error
// record (headers), or the error record's procedure text (lines).
enum class StatementTo { Log, ErrorRecord };

// Appends one name and one value per listed column, always in lock step, so the n-th name matches
// the n-th "?" of the statement and the n-th bound value.
template <typename Rec>
void addColumns(const Rec& rec, std::span<const SlotColumn> cols, QStringList& names, QVariantList& values) {
    for (const SlotColumn& c : cols) {
        const QString name = QString::fromLatin1(c.column);
        values << slotValue(rec[c.slot], c.form, name);
        names << name;
    }
}

// Gives one "?" per bound column, joined by ", "; for example, n = 3 gives "?, ?, ?".
QString placeholders(qsizetype n) {
    QStringList marks;
    for (qsizetype i = 0; i < n; ++i) marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

// The extra columns take literal texts instead of marks and come after the bound ones. For
// example, names {A, B} with extras {FileDate} and {now} give "INSERT INTO T ( A, B, FileDate )
// VALUES ( ?, ?, now )", where now is the database clock text.
QString insertText(const char* table, const QStringList& names, const QStringList& extraNames,
                   const QStringList& extraValues) {
    return QStringLiteral("INSERT INTO %1 ( %2 ) VALUES ( %3 )")
        .arg(QString::fromLatin1(table), (names + extraNames).join(QStringLiteral(", ")),
             (QStringList{placeholders(names.size())} + extraValues).join(QStringLiteral(", ")));
}

// Every column becomes "name = ?", then UpdDate takes the clock text, and a final "?" picks the
// row by RNo. The caller must therefore bind RNo after all the column values.
QString updateText(const char* table, const QStringList& names, const QString& stamp) {
    QStringList sets;
    for (const QString& n : names) sets << n + QStringLiteral(" = ?");
    sets << QStringLiteral("UpdDate = ") + stamp;
    return QStringLiteral("UPDATE %1 SET %2 WHERE RNo = ?").arg(QString::fromLatin1(table), sets.join(QStringLiteral(", ")));
}

// Runs an insert and puts the new RNo into slot 1. On a failure the log gets
// the statement (when one was built) and the error record names the writer.
template <typename Rec>
bool insertRecord(Rec& rec, DbConnection& conn, const char* table, std::span<const SlotColumn> head,
                  std::span<const SlotColumn> tail, bool withUpdDate, const QString& proc, StatementTo to) {
    // sql and values live outside the try so the catch can still show what was sent. An empty sql
    // there means the failure came before the statement was built, and then no statement is shown.
    QString sql;
    QVariantList values;
    try {
        QStringList names;
        addColumns(rec, head, names, values);
        addColumns(rec, tail, names, values);
        const QString now = sqlNowOf(conn);
        // ORDERI inserts write UpdDate as NULL next to FileDate; ORDERH inserts name only
        // FileDate.
        sql = withUpdDate ? insertText(table, names, {QStringLiteral("UpdDate"), QStringLiteral("FileDate")},
                                       {QStringLiteral("NULL"), now})
                          : insertText(table, names, {QStringLiteral("FileDate")}, {now});
        // Slot 1 changes only here, on success; after a failure it keeps whatever the caller put
        // there.
        rec[1] = conn.insertNewRNo(sql, values);
        return true;
    } catch (const QdxError& e) {
        // Not the trap: the statement is logged, or joins the error name, as the caller asks.
        const QString statement = sql.isEmpty() ? QString() : statementForLog(sql, values);
        // Only QdxError is caught; other exceptions leave the writer. With Log the statement gets
        // its own log line and the error record names only the writer. Otherwise the statement is
        // appended to the writer's name, which is why ADD_ORDERI passes its name with a trailing
        // colon.
        if (to == StatementTo::Log) {
            if (!statement.isEmpty()) WriteLog(statement);
            ShowError(proc, e.error());
        } else {
            ShowError(proc + statement, e.error());
        }
    }
    return false;
}

template <typename Rec>
bool updateRecord(const Rec& rec, DbConnection& conn, const char* table, std::span<const SlotColumn> head,
                  std::span<const SlotColumn> tail, const QString& proc) {
    // Binding follows updateText: the column values in addColumns order, then slot 1 as a number
    // for RNo. Failures go through trapped under the writer's name, with false as the fallback
    // result.
    return trapped(proc, [&] {
        QStringList names;
        QVariantList values;
        addColumns(rec, head, names, values);
        addColumns(rec, tail, names, values);
        values << numberValue(rec[1], QStringLiteral("RNo"));
        conn.execute(updateText(table, names, sqlNowOf(conn)), values);
        return true;
        return false;
    }, false);
}

} // namespace

// A header has no tail and no UpdDate, so a new ORDERH row gets FileDate only, and a failed
// statement goes to the log.
bool ADD_ORDERH(OrderHRec& rec, DbConnection& conn) {
    return insertRecord(rec, conn, "ORDERH", kOrderH, {}, false, QStringLiteral("ADD_ORDERH"), StatementTo::Log);
}

bool UPD_ORDERH(const OrderHRec& rec, DbConnection& conn) {
    return updateRecord(rec, conn, "ORDERH", kOrderH, {}, QStringLiteral("UPD_ORDERH"));
}

// ORDERI inserts also write ServType and set UpdDate to NULL; a failed statement is added to the
// error record after "ADD_ORDERI:".
bool ADD_ORDERI(OrderIRec& rec, DbConnection& conn) {
    return insertRecord(rec, conn, "ORDERI", kOrderIHead, kOrderIInsertTail, true, QStringLiteral("ADD_ORDERI:"),
                        StatementTo::ErrorRecord);
}

// Uses the tail without ServType, so the service type keeps its inserted value.
bool UPD_ORDERI(const OrderIRec& rec, DbConnection& conn) {
    return updateRecord(rec, conn, "ORDERI", kOrderIHead, kOrderITail, QStringLiteral("UPD_ORDERI"));
}

} // namespace qdx
