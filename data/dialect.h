// How the dialect values of common/dialect.h (DBType, SQLNow, DateQuote,
// SQLNewRNo) follow from a connection: SetDBType is their only writer besides
// InitGlobal's DateQuote.
#pragma once

#include "common/dialect.h"

#include <QString>

namespace qdx {

class DbConnection;

struct DialectValues {
    QString sqlNow, dateQuote, sqlNewRNo, dbType;
};

// The key of the dialect table: "POSTGRE" when "PostgreSQL" stands in the
// text at its second character or later, else "SQLITE3" for "SQLite3" the
// same way, else the first seven characters of the provider upper-cased.
QString dialectKey(const QString& provider, const QString& text);
DialectValues dialectValues(const QString& key);

// Sets the four values from a connection (DBConn when null) and an optional
// type text that stands in for the connection string.
void SetDBType(DbConnection* conn = nullptr, const QString& typeText = QString());

} // namespace qdx
