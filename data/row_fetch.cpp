// The rows that the code picker and the confirmation list show come from the
// shared connection: the statement runs with its values bound, opened on first
// need as every other routine of the database layer.
#include "common/row_set.h"
#include "data/connection.h"
#include "data/recordset.h"

namespace qdx {
namespace {

bool fetchFromSharedConnection(const QString& statement, const QVariantList& values, RowSet& out, QString& error) {
    try {
        if (!EnsureDBConn()) {
            error = QStringLiteral("no database connection");
            return false;
        }
        RecordSet rs = requireConnection().query(statement, values);
        for (int i = 0; i < rs.fieldCount(); ++i) out.fields.append(rs.fieldName(i));
        for (; !rs.eof(); rs.moveNext()) {
            QVariantList row;
            row.reserve(rs.fieldCount());
            // Each value as the database layer reads it everywhere (dates as
            // "YYYY-MM-DD hh:mm:ss" on every database); a NULL stays NULL.
            for (int i = 0; i < rs.fieldCount(); ++i) {
                const QVariant v = rs.value(i);
                row.append(v.isNull() || !v.isValid() ? QVariant() : QVariant(RecordSet::textOf(v)));
            }
            out.rows.append(row);
        }
        return true;
    } catch (const QdxError& e) {
        // The reason goes back to the caller, who reports it.
        error = e.description();
        return false;
    }
}

const bool installed = (setRowFetcher(fetchFromSharedConnection), true);

} // namespace
} // namespace qdx
