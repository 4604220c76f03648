// qdxcall registrations of the loads and restores. A connection that a
// routine is given is the shared one, or the database of a connection
// string given as an extra argument.
#include "core/calls.h"
#include "data/advance_orders.h"
#include "data/call_settings.h"
#include "data/connection.h"
#include "data/db_call.h"
#include "data/qdx6_settings.h"
#include "data/restore.h"
#include "data/sql_literal_reader.h"
#include "data/voids.h"

namespace qdx {
namespace {

// The connection named by an optional connection string (empty: shared).
DbConnection* givenConnection(const QString& connStr) {
    // The holder for a connection-string database is a function-local static, so the pointer
    // handed back stays valid after this function returns. Every call with a non-empty string
    // passes this same holder to ConnectADO.
    static DbConnPtr other;
    if (connStr.isEmpty()) {
        // An empty connection string selects the shared connection; EnsureDBConn is called first
        // so that DBConn has been given the chance to open before its pointer is taken.
        EnsureDBConn();
        return DBConn.get();
    }
    // A connection string that does not connect gives null. Each caller below then returns False
    // without running its load and without setting any reference values.
    if (!ConnectADO(connStr, other)) return nullptr;
    return other.get();
}

} // namespace

// Each registration pairs a routine's name and argument text with a lambda that reads its
// arguments by position with a.str. Counts and dates go back through setRef under fixed names
// (RecCount, ErrCount, AddCount, FileDate). These are set from whatever the routine left in its
// out-parameters, whether it succeeded or not.
QDX_REGISTER_CALLS {
    registerCall("LoadTextToDB", "path table [connStr]", 3, [](CallArgs& a) -> CallResult {
        DbConnection* c = givenConnection(a.str(2));
        if (!c) return false;
        qint64 rows = 0;
        const bool ok = LoadTextToDB(a.str(0), a.str(1), c, rows);
        // RecCount is set even when the load fails, with the rows counted up to that point.
        a.setRef(QStringLiteral("RecCount"), QString::number(rows));
        return ok;
    });
    registerCall("LoadText2DB", "path table [connStr]", 3, [](CallArgs& a) -> CallResult {
        DbConnection* c = givenConnection(a.str(2));
        if (!c) return false;
        qint64 rows = 0, failed = 0;
        // `failed` receives LoadText2DB's count of rows not inserted, reported as ErrCount.
        const bool ok = LoadText2DB(a.str(0), a.str(1), c, rows, failed);
        a.setRef(QStringLiteral("RecCount"), QString::number(rows));
        a.setRef(QStringLiteral("ErrCount"), QString::number(failed));
        return ok;
    });
    registerCall("LoadDDfile", "path", 1, [](CallArgs& a) -> CallResult {
        ensureCallSettings();
        qint64 rows = 0;
        const bool ok = LoadDDfile(a.str(0), rows);
        a.setRef(QStringLiteral("RecCount"), QString::number(rows));
        return ok;
    });
    registerCall("ClearTxnData", "day", 1, [](CallArgs& a) -> CallResult {
        ensureCallSettings();
        // The day goes in as text wrapped in a QVariant; ClearTxnData itself rejects a value that
        // is not a date.
        return ClearTxnData(a.str(0));
    });
    registerCall("LoadMenu", "path [connStr]", 2, [](CallArgs& a) -> CallResult {
        DbConnection* c = givenConnection(a.str(1));
        if (!c) return false;
        return LoadMenu(a.str(0), c);
    });
    registerDbCall("LoadStoreMenu", "path", 1, [](CallArgs& a) -> CallResult {
        return LoadStoreMenu(a.str(0));
    });
    registerDbCall("CanUpdateData", "path", 1, [](CallArgs& a) -> CallResult {
        QString date;
        const bool ok = CanUpdateData(a.str(0), date);
        // FileDate is handed back even when the answer is False, so the caller can show the file's
        // date either way.
        a.setRef(QStringLiteral("FileDate"), date);
        return ok;
    });
    registerDbCall("LoadStoreXXFile", "path", 1, [](CallArgs& a) -> CallResult {
        return LoadStoreXXFile(a.str(0));
    });
    registerDbCall("LoadCustUpdate", "path", 1, [](CallArgs& a) -> CallResult {
        qint64 rows = 0, added = 0, failed = 0;
        const bool ok = LoadCustUpdate(a.str(0), rows, added, failed);
        a.setRef(QStringLiteral("RecCount"), QString::number(rows));
        a.setRef(QStringLiteral("AddCount"), QString::number(added));
        a.setRef(QStringLiteral("ErrCount"), QString::number(failed));
        return ok;
    });
    registerCall("LoadCSVtables", "path [connStr]", 2, [](CallArgs& a) -> CallResult {
        DbConnection* c = givenConnection(a.str(1));
        if (!c) return false;
        return LoadCSVtables(a.str(0), c);
    });
    registerCall("CheckVoid", "checkNo", 1, [](CallArgs& a) -> CallResult {
        ensureCallSettings();
        return CheckVoid(a.str(0));
    });
    registerCall("CheckUnVoid", "checkNo", 1, [](CallArgs& a) -> CallResult {
        ensureCallSettings();
        return CheckUnVoid(a.str(0));
    });
    registerCall("UpdatePO_WAF", "checkNo", 1, [](CallArgs& a) -> CallResult {
        ensureCallSettings();
        UpdatePO_WAF(a.str(0));
        // These two routines give no result of their own, so a default CallResult is returned.
        return {};
    });
    registerCall("UpdateItemCode", "firstDay lastDay", 2, [](CallArgs& a) -> CallResult {
        ensureCallSettings();
        UpdateItemCode(a.str(0), a.str(1));
        return {};
    });
    // The pieces of a row split at every "," given as arguments; the array
    // after the call is printed one place a line as Piece<n>=value.
    registerCall("ValidateArray", "piece...", AnyNumberOfArgs, [](CallArgs& a) -> CallResult {
        QStringList pieces;
        for (qsizetype i = 0; i < a.count(); ++i) pieces << a.str(i);
        // ValidateArray works on the list in place. The loop below reads pieces.size() after the
        // call, so it reports the list as it stands then, not the number of arguments given.
        const bool ok = ValidateArray(pieces);
        for (qsizetype i = 0; i < pieces.size(); ++i) a.setRef(QStringLiteral("Piece%1").arg(i), pieces.at(i));
        return ok;
    });
}

} // namespace qdx
