// The SQL dialect values of the shared connection. The connection layer's
// SetDBType writes them from the connection; InitGlobal sets DateQuote to "'".
// Everything else only reads them (QuotDate reads DateQuote).
#pragma once

#include <QString>

namespace qdx {

extern QString DBType;     // "SQLITE", "MS_SQL", "ORACLE", "PG_SQL", "ACCESS" or "SQL_DB"
extern QString DateQuote;  // "TO_DATE" (Oracle), "'" (quoted ISO dates) or a delimiter such as "#"
extern QString SQLNow;     // the dialect's expression of the current time
extern QString SQLNewRNo;  // the query of the last inserted identity

} // namespace qdx
