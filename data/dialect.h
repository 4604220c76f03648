// The few dialect values with which the rest of the system writes its SQL,
// derived from the shared connection by SetDBType. Process-wide; only
// SetDBType (and InitGlobal for DateQuote) writes them.
#pragma once

#include <QString>

namespace qdx {

class DbConnection;

// "SQLITE", "MS_SQL", "ORACLE", "PG_SQL", "ACCESS" or "SQL_DB"; empty before
// any connection.
extern QString DBType;
// SQL expression of the current time, pasted for FileDate and UpdDate.
extern QString SQLNow;
// Delimiter of SQL date literals: "'" before any connection.
extern QString DateQuote;
// Query that returns the identity NewRNo of the last insert.
extern QString SQLNewRNo;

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
