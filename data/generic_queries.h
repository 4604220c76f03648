// The suite's shortcuts for reading a whole row, counting rows, finding the
// next row number and clearing a table, on the shared connection DBConn (two
// deletes also on a connection the caller passes). Table and column names
// are the program's own and must be plain names; every value is bound as a
// parameter. Each routine files its own errors (ShowError under its name)
// and gives false, 0 or an empty text; none raises an error.
#pragma once

#include "data/connection.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

namespace qdx {

// A row number or numeric key as a bound value (anything but a number raises
// QdxError 13), and the mark to compare a column with it: a fraction stays a
// fraction on every database, so it never finds a whole row number.
QVariant sqlNumber(const QVariant& value);
QString sqlNumberMark(const QVariant& number);

// The statement as given, with its values for the "?" placeholders.
bool getRst(const QString& sql, RecordSet& rs, const QVariantList& values = {});
// "Select * From TABLE Where CONDITION": the condition is the program's own
// text with "?" for every outside value.
bool getRec(const QString& table, const QString& condition, RecordSet& rs, const QVariantList& values = {});
// Row numbers and numeric keys must be numbers: anything else is refused
// with the routine's error record and no SQL runs.
bool getRecByRNo(const QString& table, const QVariant& rno, RecordSet& rs);
bool QryByKey(const QString& table, const QString& column, const QVariant& value, RecordSet& rs);
// Text keys compare with the value trimmed of blanks (the literal form
// always trimmed). Without a record set it only tells whether a row exists.
bool QryByKeyText(const QString& table, const QString& column, const QString& value, RecordSet* rs = nullptr);
// Rows of any query, counted by walking them (0 on failure).
qint64 GetRecCount(const QString& sql, const QVariantList& values = {});
// Max(RNo) + 1; 0 for an empty or missing table, never an error record.
qint64 GetNextRNo(const QString& table);
// True only when exactly one row went; a row number below 1 runs nothing.
bool DelByRNo(const QString& table, const QVariant& rno);
bool DelByKey(const QString& table, const QString& column, const QString& value);
bool DelByPKey(const QString& table, const QString& column, const QString& value, DbConnection* conn = nullptr);
// Without a condition every row goes.
bool DelTable(const QString& table, const QString& condition = QString(), DbConnection* conn = nullptr,
              const QVariantList& values = {});
// The value as text; a NULL files an error record and gives "".
QString FieldDscp(const QVariant& value);

} // namespace qdx
