/*
 * Chooses the SQL dialect pieces (current-time expression, date quote, new-RNo query, type name)
 * from a connection's provider or text. dialectKey reduces the text to a key, dialectValues maps
 * the key to the pieces, and SetDBType stores them in the process-wide values that generated SQL
 * reads.
 */
#include "data/dialect.h"

#include "core/log.h"
#include "common/conn_string.h"
#include "core/trap.h"
#include "data/connection.h"

namespace qdx {

QString dialectKey(const QString& provider, const QString& text) {
    // Position 1 does not count: the word must follow something.
    if (inStrNoCase(text, QStringLiteral("PostgreSQL")) > 1) return QStringLiteral("POSTGRE");
    if (inStrNoCase(text, QStringLiteral("SQLite3")) > 1) return QStringLiteral("SQLITE3");
    // Otherwise the first seven letters of the provider, upper-cased: "SQLOLEDB" gives "SQLOLED".
    return provider.left(7).toUpper();
}

DialectValues dialectValues(const QString& key) {
    static const QString identity = QStringLiteral(" SELECT @@IDENTITY AS 'NewRNo' ");
    static const QString lastval = QStringLiteral(" SELECT lastval() AS NewRNo ");
    if (key == QLatin1String("SQLITE3"))
        return {QStringLiteral("strftime('%Y-%m-%d %H:%M:%S' , 'now', 'localtime')"), QStringLiteral("'"),
                QStringLiteral(" SELECT last_insert_rowid() AS NewRNo "), QStringLiteral("SQLITE")};
    if (key == QLatin1String("SQLOLED"))
        return {QStringLiteral("getDate()"), QStringLiteral("'"), identity, QStringLiteral("MS_SQL")};
    if (key == QLatin1String("MSDAORA"))
        return {QStringLiteral("SYSDATE"), QStringLiteral("TO_DATE"), identity, QStringLiteral("ORACLE")};
    if (key == QLatin1String("MSDASQL") || key == QLatin1String("POSTGRE"))
        return {QStringLiteral("now()"), QStringLiteral("'"), lastval, QStringLiteral("PG_SQL")};
    if (key == QLatin1String("MICROSO"))
        return {QStringLiteral("now()"), QStringLiteral("#"), identity, QStringLiteral("ACCESS")};
    // Any other key, including an empty one, gets the SQL_DB values with getDate() and @@IDENTITY.
    return {QStringLiteral("getDate()"), QStringLiteral("'"), identity, QStringLiteral("SQL_DB")};
}

void SetDBType(DbConnection* conn, const QString& typeText) {
    // Errors raised in the body are handled by trapped under this name; a missing connection
    // raises 91.
    trapped(QStringLiteral("basADODB_SetDBType"), [&] {
        DbConnection* c = conn ? conn : DBConn.get();
        if (!c) throw QdxError(91, QStringLiteral("Object variable or With block variable not set"));
        // With no type text, the key comes from the connection string. "Provider=SQLite3;..."
        // finds SQLite3 past position 1 and so gives SQLITE.
        const QString text = typeText.isEmpty() ? c->connectionString() : typeText;
        const DialectValues v = dialectValues(dialectKey(c->provider(), text));
        SQLNow = v.sqlNow;
        DateQuote = v.dateQuote;
        SQLNewRNo = v.sqlNewRNo;
        DBType = v.dbType;
    });
}

} // namespace qdx
