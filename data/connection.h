// Database connections over Qt SQL and the connectors of the suite's
// programs. The suite's connection strings keep working:
//   SQLite (embedded default, QSQLITE):
//     Provider=SQLite3;Data Source=QDX6.db;   (a relative path is in DAT)
//     Driver={SQLite3 ODBC Driver};Database=/path/QDX6.db;
//   PostgreSQL (QPSQL):
//     Driver={PostgreSQL Unicode};Server=HOST;Port=5432;Database=DB;Uid=USER;Pwd=PASS;
//     Provider=PostgreSQL;Host=HOST;Port=5432;Database=DB;User ID=USER;Password=PASS;
//     optional items: SSLMode=require, Schema=NAME (search path)
//   SQL Server (QODBC through FreeTDS, not part of the tests):
//     Provider=SQLOLEDB;Data Source=HOST;Initial Catalog=DB;User ID=USER;Password=PASS;
//   any other ODBC string (Driver=... or DSN=...) goes to QODBC as written.
// Access and Oracle strings are refused: their providers do not exist here.
// Without a password item, PostgreSQL takes the password from the
// credentials file (common/credentials.h) or libpq's own ~/.pgpass.
#pragma once

#include "core/run_error.h"
#include "data/recordset.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace qdx {

enum class DbKind { None, SQLite, PostgreSQL, Odbc };

// One entry of a connection's error collection.
struct DbErrorItem {
    qint64 number = 0;
    QString description;
    QString source;
    QString sqlState;
    QString nativeError;
};

// What a connection string asks for.
struct ConnTarget {
    DbKind kind = DbKind::None;
    QString provider;      // ADO provider name ("SQLite3", "MSDASQL", "SQLOLEDB", ...)
    QString driver;        // Qt driver ("QSQLITE", "QPSQL", "QODBC")
    QString database;      // file path (SQLite), database name, or the ODBC string
    QString host;
    int port = 0;
    QString user;
    QString password;
    QString options;       // Qt connect options
    QString schema;        // PostgreSQL search path
};

// Reads a connection string; raises QdxError with a clear text for an empty
// string, a missing SQLite file name, or a provider this platform lacks.
ConnTarget resolveConnString(const QString& connStr);

class DbConnection {
public:
    DbConnection();
    ~DbConnection();
    DbConnection(const DbConnection&) = delete;
    DbConnection& operator=(const DbConnection&) = delete;

    // Opens the connection; raises QdxError on failure (the error collection
    // then holds the driver's errors). Time-outs in seconds, 0 no limit.
    void open(const QString& connStr, int connectTimeout, int commandTimeout);
    void close();
    bool isOpen() const;

    const QString& connectionString() const { return connStr_; }
    const QString& provider() const { return target_.provider; }
    DbKind kind() const { return target_.kind; }
    // The dialect of this connection ("SQLITE", "PG_SQL", "MS_SQL", ...).
    QString dbType() const;
    QSqlDatabase database() const;

    const std::vector<DbErrorItem>& errors() const { return errors_; }
    void clearErrors() { errors_.clear(); }

    // Statements with "?" placeholders and their values, bound, never pasted.
    // Each raises QdxError on failure. execute gives the rows affected.
    qint64 execute(const QString& sql, const QVariantList& values = {});
    // Statements run on this connection so far (benchmarks report it).
    qint64 statementsRun() const { return statementsRun_; }
    RecordSet query(const QString& sql, const QVariantList& values = {});
    // A client-side static, read-only set: every row read at once, so it
    // moves first, previous and last and tells its row count, and UPDATEs
    // may run on this connection while the caller walks it.
    RecordSet queryStatic(const QString& sql, const QVariantList& values = {});
    // Runs an INSERT and gives the identity RNo of the new row from the
    // insert itself (RETURNING), so no second query can miss it.
    qint64 insertNewRNo(const QString& insertSql, const QVariantList& values = {});
    // Many rows into one table, several hundred rows per statement (loads
    // and restores); every value bound. Gives the rows inserted.
    qint64 insertRows(const QString& table, const QStringList& columns, const QList<QVariantList>& rows);

    // A transaction that may write: on SQLite it waits for other writers
    // (BEGIN IMMEDIATE) like any single statement does.
    void beginTrans();
    void commitTrans();
    void rollbackTrans();
    // Runs `work` in one transaction: committed when it returns, rolled
    // back (and the error raised on) when it raises.
    void inTransaction(const std::function<void()>& work);

    // A value as the driver should receive it: dates and times as the same
    // texts on every database ("YYYY-MM-DD", "YYYY-MM-DD hh:mm:ss").
    static QVariant bindable(const QVariant& v);

private:
    void openTarget(int connectTimeout, int commandTimeout);
    QSqlQuery runSelect(const QString& sql, const QVariantList& values);
    // Raises the driver error as QdxError after filling the collection.
    [[noreturn]] void fail(const class QSqlError& err, const QString& where);

    QString name_;
    QString connStr_;
    ConnTarget target_;
    std::vector<DbErrorItem> errors_;
    qint64 statementsRun_ = 0;
    struct StatementCache;
    std::unique_ptr<StatementCache> cache_;
    std::weak_ptr<DbConnection> self_;
    friend std::shared_ptr<DbConnection> newConnection();
};

using DbConnPtr = std::shared_ptr<DbConnection>;
DbConnPtr newConnection();

// True for a plain SQL name (letters, digits, "_", one optional "schema.").
bool isSqlName(const QString& name);

// Process-wide values of the shared connection.
extern DbConnPtr DBConn;
extern QString ConnStr;      // as read, with the password added (never logged)
extern QString DBPassword;
extern QString CurAPID;

// The open connection `conn`, else DBConn; raises QdxError 3704 (the
// classic "object is closed") when there is none.
DbConnection& requireConnection(DbConnection* conn = nullptr);
// The QdxError of a closed connection or record set.
QdxError closedObjectError();

// Connectors. Each returns true when the connection is open.
bool ConnectADO(const QString& connStr, DbConnPtr& conn, std::optional<int> commandTimeout = std::nullopt);
bool ConnectADO3T(const QString& connStr, DbConnPtr& conn);
bool ConnectADB(const QString& connStr);
bool ConnectMDB(const QString& path, DbConnPtr& conn);
bool ConnectSQL(const QString& server, const QString& catalog, const QString& user, const QString& password,
                DbConnPtr& conn);
bool InitGCNT(const QString& apid = QString(), const QString& timeout = QString());
bool SetINIGCNT();
bool InitINIgCNT();
bool InitINIgCNT_S();

// The shared connection, opened the first time it is needed from GCNT of
// DAT/IDPARAM.INI (or the embedded SQLite file when no GCNT is set). An
// IDPARAM.INI that is there but cannot be read opens nothing: False with an
// error record naming it (the INI connectors alike).
bool EnsureDBConn();
// Before the first open on a new machine: when GCNT (or the default string)
// names a SQLite file in the DAT folder and that folder is missing, makes it
// and gives its path (empty when nothing was made). A SQLite file elsewhere is
// left to the open, which names the missing folder.
QString makeDatFolderForSqlite();
// DAT/IDPARAM.INI beside the program folder.
QString gcntIniPath();
// The connection string used when IDPARAM.INI names none.
QString defaultConnString();

// Server time of DBConn (null when the kind of database cannot tell).
QVariant GetDBServerDate();
bool CheckDBSizeMB(double limitMB = 1228);
void ShowADOErrors(DbConnection* conn);

// True when a network interface other than loopback is up.
bool IsNetworkAlive();

// How a connector ends the process after a fatal connect failure; tests
// replace it. The default calls std::exit(1).
void setProcessEndHook(void (*hook)(int code));
// How InitGCNT asks, after a failed connect, whether a network is present;
// tests replace it. The default is IsNetworkAlive; null restores it.
void setNetworkProbe(bool (*probe)());

} // namespace qdx
