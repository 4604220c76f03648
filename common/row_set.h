// Rows of a query handed to the windows that list them (the code picker, the
// confirmation dialog's list): field names and one list of values per row.
// The windows never build or run SQL themselves; they hand a statement and
// its bound values to the row fetcher that the database layer installs.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <functional>

namespace qdx {

struct RowSet {
    QStringList fields;
    QList<QVariantList> rows;
};

// Runs `statement` with `values` bound to its placeholders and fills `out`.
// False with a description in `error` when the query fails.
using RowFetcher = std::function<bool(const QString& statement, const QVariantList& values, RowSet& out, QString& error)>;

// The fetcher in use (the shared connection's, once the database layer has
// installed one); without one every fetch fails with "no database connection".
void setRowFetcher(RowFetcher fetcher);
bool fetchRows(const QString& statement, const QVariantList& values, RowSet& out, QString& error);

// A field's value as a cell text: a null value is the empty text.
QString cellText(const QVariant& value);

} // namespace qdx
