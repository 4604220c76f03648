/*
 * Keeps one process-wide row fetcher in a function-local static and sends every fetchRows call
 * through it. The output is cleared first, so a failed or refused fetch never leaves rows from an
 * earlier one.
 */
#include "common/row_set.h"

namespace qdx {
namespace {
RowFetcher& fetcherSlot() {
    static RowFetcher f;
    return f;
}
} // namespace

void setRowFetcher(RowFetcher fetcher) { fetcherSlot() = std::move(fetcher); }

bool fetchRows(const QString& statement, const QVariantList& values, RowSet& out, QString& error) {
    out = RowSet{};
    if (!fetcherSlot()) {
        error = QStringLiteral("no database connection");
        return false;
    }
    return fetcherSlot()(statement, values, out, error);
}

QString cellText(const QVariant& value) {
    if (!value.isValid() || value.isNull()) return QString();
    return value.toString();
}

} // namespace qdx
