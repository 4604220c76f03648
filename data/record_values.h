// How the business writers turn a record's slots into bound SQL values: a
// number slot gives its number, a text slot its trimmed text (never NULL), a
// date slot its date or NULL when it holds no date. Nothing is pasted into
// the statement text.
#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

namespace qdx {

class DbConnection;

// Date is a date with its time when it has one; Day is the date alone (the
// business-day columns).
enum class SqlForm { Number, Text, Date, Day };

// One column of a whole-row writer: the record slot it comes from.
struct SlotColumn {
    int slot;
    const char* column;
    SqlForm form;
};

// Number of a slot: empty gives 0, a number text its number, anything else
// (a table name in a number slot) raises QdxError 13 naming the column.
QVariant numberValue(const QVariant& v, const QString& column);
// Text trimmed of blanks (as the literal form was), an empty text (not NULL)
// when the slot is empty.
QVariant textValue(const QVariant& v);
// A date and time (midnight for a date alone), or a NULL when the slot holds
// no date (dateValueOf's forms), so that a date-and-time column reads the
// same on every database.
QVariant dateValue(const QVariant& v);
QVariant slotValue(const QVariant& v, SqlForm form, const QString& column);
// The date alone, or a NULL.
QVariant dayValue(const QVariant& v);

// A column that falls on one day, whether it holds the date alone or a date
// and time, compared the same way on every database: the term and its two
// bound values (the day and the next; NULLs, matching nothing, when the value
// names no day).
QString onDayTerm(const QString& column);
QVariantList onDayValues(const QVariant& day);

// The date a value names, invalid when it names none.
QDate dateOf(const QVariant& v);

// The now-expression of a connection's dialect (FileDate and UpdDate are
// stamped with the database's clock, not the station's).
QString sqlNowOf(const DbConnection& conn);

// A statement with its values written after it, for the log line of a
// failed write.
QString statementForLog(const QString& sql, const QVariantList& values);

} // namespace qdx
