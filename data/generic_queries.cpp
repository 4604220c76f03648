/*
 * Implements the row readers, row counter, next-number finder and deletes over the connection that
 * requireConnection yields. Each routine checks its table and column names, turns a numeric key
 * into a bound value with sqlNumber and sqlNumberMark, builds the statement and runs it inside
 * trapped with a fallback result. A refused name, a non-numeric key or a database error therefore
 * ends as that fallback rather than an exception. GetNextRNo catches QdxError itself instead.
 */
#include "data/generic_queries.h"

#include "core/log.h"
#include "common/strings.h"
#include "core/val.h"
#include "core/trap.h"


#include <cmath>

namespace qdx {
namespace {

// Passes the caller's connection, or none, on to requireConnection; only DelByPKey and DelTable
// hand one over.
DbConnection& shared(DbConnection* given = nullptr) { return requireConnection(given); }

// Names are pasted into statement text, so they are refused first; the QdxError is raised inside
// each routine's trapped body before any SQL runs.
void checkName(const QString& name) {
    if (!isSqlName(name)) throw QdxError(ErrInvalidArgument, QStringLiteral("not a table or column name: ") + name);
}

} // namespace

// Whole numbers below 9e15 in size become qint64, inside the range where a double holds every
// integer exactly: " 12 " gives qint64 12, while "1.5" stays the double 1.5 and "12a" raises error
// 13.
QVariant sqlNumber(const QVariant& v) {
    const QString t = RecordSet::textOf(v).trimmed();
    if (!IsNumeric(t)) throw QdxError(13, QStringLiteral("Type mismatch: ") + t);
    const double d = Val(t);
    if (d == std::floor(d) && std::fabs(d) < 9e15) return QVariant(static_cast<qint64>(d));
    return QVariant(d);
}

QString sqlNumberMark(const QVariant& number) {
    // A bound fraction would take the column's type on PostgreSQL and be
    // rounded (row 1.5 would find row 2); as a double it finds no whole row.
    return number.typeId() == QMetaType::Double ? QStringLiteral("CAST(? AS DOUBLE PRECISION)") : QStringLiteral("?");
}

// The caller's record set is replaced only once the query has returned; true means it holds at
// least one row.
bool getRst(const QString& sql, RecordSet& rs, const QVariantList& values) {
    return trapped(QStringLiteral("getRst"), [&] {
        rs = shared().query(sql, values);
        return !rs.eof();
    }, false);
}

// Only the table name is checked; the condition text goes into the statement as given.
bool getRec(const QString& table, const QString& condition, RecordSet& rs, const QVariantList& values) {
    return trapped(QStringLiteral("getRec"), [&] {
        checkName(table);
        rs = shared().query(QStringLiteral("Select * ") + QStringLiteral(" From ") + table + QStringLiteral(" Where ") + condition, values);
        return !rs.eof();
    }, false);
}

bool getRecByRNo(const QString& table, const QVariant& rno, RecordSet& rs) {
    return trapped(QStringLiteral("getRecByRNo"), [&] {
        checkName(table);
        const QVariant n = sqlNumber(rno);
        rs = shared().query(QStringLiteral("Select * ") + QStringLiteral(" From ") + table + QStringLiteral(" Where RNo = ") + sqlNumberMark(n), {n});
        return !rs.eof();
    }, false);
}

bool QryByKey(const QString& table, const QString& column, const QVariant& value, RecordSet& rs) {
    return trapped(QStringLiteral("QryByKey"), [&] {
        checkName(table);
        checkName(column);
        const QVariant n = sqlNumber(value);
        rs = shared().query(QStringLiteral("SELECT * from ") + table + QStringLiteral(" WHERE ") + column + QStringLiteral(" = ") + sqlNumberMark(n),
                            {n});
        return !rs.eof();
    }, false);
}

// The query fills a local set so that a null rs still works; the set is moved out only when the
// caller gave one.
bool QryByKeyText(const QString& table, const QString& column, const QString& value, RecordSet* rs) {
    return trapped(QStringLiteral("QryByKeyText"), [&] {
        checkName(table);
        checkName(column);
        RecordSet own = shared().query(QStringLiteral("SELECT * from ") + table + QStringLiteral(" WHERE ") + column + QStringLiteral(" = ?"),
                                       {trimSpaces(value)});
        const bool found = !own.eof();
        if (rs) *rs = std::move(own);
        return found;
    }, false);
}

// The count walks every row of the result; the trap name carries the "basADODB_" prefix.
qint64 GetRecCount(const QString& sql, const QVariantList& values) {
    return trapped(QStringLiteral("basADODB_GetRecCount"), [&] {
        RecordSet rs = shared().query(sql, values);
        qint64 n = 0;
        while (!rs.eof()) {
            ++n;
            rs.moveNext();
        }
        return n;
    }, qint64(0));
}

// Only QdxError is caught, so a name that checkName refuses also gives 0.
qint64 GetNextRNo(const QString& table) {
    try {
        checkName(table);
        RecordSet rs = shared().query(QStringLiteral("Select Max(RNo) + 1 NewRNo From ") + table);
        if (rs.eof()) return 0;
        return static_cast<qint64>(rs.number(QStringLiteral("NewRNo")));
    } catch (const QdxError&) {
        return 0;   // no error record, as callers expect
    }
}

// "0.5" becomes the double 0.5, which is below 1, so it answers false without running a statement.
// A delete that removes 0 rows, or 2, also answers false.
bool DelByRNo(const QString& table, const QVariant& rno) {
    return trapped(QStringLiteral("DelByRNo"), [&] {
        checkName(table);
        const QVariant n = sqlNumber(rno);
        if (n.toDouble() < 1) return false;
        const qint64 recsAffected = shared().execute(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE RNo = ") + sqlNumberMark(n), {n});
        return recsAffected == 1;
    }, false);
}

// Answers true once the statement has run, however many rows it removed, none included.
bool DelByKey(const QString& table, const QString& column, const QString& value) {
    return trapped(QStringLiteral("DelByKey"), [&] {
        checkName(table);
        checkName(column);
        shared().execute(QStringLiteral("DELETE From ") + table + QStringLiteral(" WHERE ") + column + QStringLiteral(" = ?"), {trimSpaces(value)});
        return true;
    }, false);
}

bool DelByPKey(const QString& table, const QString& column, const QString& value, DbConnection* conn) {
    return trapped(QStringLiteral("DelByPKey"), [&] {
        checkName(table);
        checkName(column);
        shared(conn).execute(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE ") + column + QStringLiteral(" = ? "),
                             {trimSpaces(value)});
        return true;
    }, false);
}

// The values are bound to "?" marks in the condition; without a condition the list is passed on as
// given.
bool DelTable(const QString& table, const QString& condition, DbConnection* conn, const QVariantList& values) {
    return trapped(QStringLiteral("DelTable"), [&] {
        checkName(table);
        QString sql = QStringLiteral("DELETE From ") + table;
        if (!condition.isEmpty()) sql += QStringLiteral(" WHERE ") + condition;
        shared(conn).execute(sql, values);
        return true;
    }, false);
}

// A null or invalid value is reported as error 94 under "basADODB_FieldDscp" and gives an empty
// text.
QString FieldDscp(const QVariant& value) {
    if (value.isNull() || !value.isValid()) {
        ShowError(QStringLiteral("basADODB_FieldDscp"), RunError{94, QStringLiteral("Invalid use of Null")});
        return {};
    }
    return RecordSet::textOf(value);
}

} // namespace qdx
