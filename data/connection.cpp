#include "data/connection.h"

#include "core/clock.h"
#include "core/ini_file.h"
#include "core/log.h"
#include "core/safe_file.h"
#include "common/port_routines.h"
#include "common/sure_form.h"
#include "core/ui.h"
#include "core/val.h"
#include "common/conn_string.h"
#include "common/credentials.h"
#include "core/trap.h"
#include "data/dialect.h"
#include "platform/program_paths.h"
#include "platform/settings_store.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <atomic>
#include <set>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qdx {

DbConnPtr DBConn;
QString ConnStr;
QString DBPassword;
QString CurAPID;

DbKind resolveKindNoThrow(const QString& connStr);

namespace {

const QString kCrLf = QStringLiteral("\r\n");

void defaultProcessEnd(int code) { std::exit(code); }
void (*g_processEnd)(int) = defaultProcessEnd;
// Why the last open of the shared connection through ConnectADO failed (its
// error text, which never holds the password); empty after a good open.
QString g_lastOpenFailure;
bool (*g_networkProbe)() = IsNetworkAlive;

bool isIdentifier(const QString& s) {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(s).hasMatch();
}

const QRegularExpression& sqlNameRe() {
    static const QRegularExpression re(QStringLiteral("^([A-Za-z_][A-Za-z0-9_]*\\.)?[A-Za-z_][A-Za-z0-9_]*$"));
    return re;
}

QString item(const QString& connStr, const QStringList& keys) { return connValue(connStr, keys).value_or(QString()).trimmed(); }

// Error texts of a connection may quote what they were given; the password
// never goes on (short values are left alone: they would garble the text).
QString scrub(QString text, const QString& password) {
    if (password.size() >= 4) text.replace(password, QStringLiteral("***"));
    return text;
}

// A value pasted into an ODBC string: braced when it must be (or always),
// with "}" doubled, so a ";" or "}" in it can neither end it nor add items.
QString odbcValue(const QString& v, bool braced = false) {
    if (!braced && !v.contains(QLatin1Char(';')) && !v.contains(QLatin1Char('{')) && !v.contains(QLatin1Char('}')) &&
        v.trimmed() == v)
        return v;
    return QLatin1Char('{') + QString(v).replace(QLatin1Char('}'), QStringLiteral("}}")) + QLatin1Char('}');
}

} // namespace

QdxError closedObjectError() { return QdxError(3704, QStringLiteral("Operation is not allowed when the object is closed.")); }

DbConnection& requireConnection(DbConnection* conn) {
    DbConnection* c = conn ? conn : DBConn.get();
    if (c && c->isOpen()) return *c;
    // The shared connection is closed because its open failed: say why, or
    // the caller sees only that the object is closed.
    if (!conn && !g_lastOpenFailure.isEmpty())
        throw QdxError(3704, closedObjectError().description() + QStringLiteral(" (the database could not be opened: ") +
                                 g_lastOpenFailure + QLatin1Char(')'));
    throw closedObjectError();
}

bool isSqlName(const QString& name) { return sqlNameRe().match(name).hasMatch(); }

void setProcessEndHook(void (*hook)(int)) { g_processEnd = hook ? hook : defaultProcessEnd; }
void setNetworkProbe(bool (*probe)()) { g_networkProbe = probe ? probe : IsNetworkAlive; }

// --- connection strings -----------------------------------------------------

ConnTarget resolveConnString(const QString& connStr) {
    if (connStr.trimmed().isEmpty()) throw QdxError(3001, QStringLiteral("connection string is empty"));
    ConnTarget t;
    const QString provider = item(connStr, {QStringLiteral("Provider")});
    // ADO's default provider is the ODBC bridge.
    t.provider = provider.isEmpty() ? QStringLiteral("MSDASQL") : provider;
    const QString up = t.provider.toUpper();
    t.password = connValue(connStr, {QStringLiteral("Password"), QStringLiteral("Pwd")}).value_or(QString());

    if (inStrNoCase(connStr, QStringLiteral("SQLite3")) > 1 || up.startsWith(QLatin1String("SQLITE"))) {
        t.kind = DbKind::SQLite;
        t.driver = QStringLiteral("QSQLITE");
        QString file = item(connStr, {QStringLiteral("Data Source"), QStringLiteral("DataSource"), QStringLiteral("Database")});
        if (file.isEmpty()) throw QdxError(3001, QStringLiteral("SQLite connection string names no file (Data Source=...)"));
        if (file != QLatin1String(":memory:") && QFileInfo(file).isRelative()) file = datFolder() + QLatin1Char('/') + file;
        t.database = file;
        return t;
    }
    if (inStrNoCase(connStr, QStringLiteral("PostgreSQL")) > 1 || up.startsWith(QLatin1String("POSTGRE")) ||
        up.startsWith(QLatin1String("NPGSQL"))) {
        t.kind = DbKind::PostgreSQL;
        t.driver = QStringLiteral("QPSQL");
        t.host = item(connStr, {QStringLiteral("Server"), QStringLiteral("Host"), QStringLiteral("Data Source"), QStringLiteral("Servername")});
        t.port = truncToInt(Val(item(connStr, {QStringLiteral("Port")})));
        t.database = item(connStr, {QStringLiteral("Database"), QStringLiteral("Initial Catalog"), QStringLiteral("Dbname"), QStringLiteral("Location")});
        t.user = item(connStr, {QStringLiteral("Uid"), QStringLiteral("User ID"), QStringLiteral("User"), QStringLiteral("Username")});
        const QString ssl = item(connStr, {QStringLiteral("SSLMode"), QStringLiteral("SSL Mode")});
        if (!ssl.isEmpty()) {
            static const QRegularExpression sslRe(QStringLiteral("^[A-Za-z-]+$"));
            if (!sslRe.match(ssl).hasMatch()) throw QdxError(3001, QStringLiteral("SSLMode value is not valid"));
            t.options = QStringLiteral("sslmode=") + ssl.toLower();
        }
        t.schema = item(connStr, {QStringLiteral("Schema"), QStringLiteral("SearchPath")});
        if (!t.schema.isEmpty() && !isIdentifier(t.schema)) throw QdxError(3001, QStringLiteral("Schema is not a plain name: ") + t.schema);
        return t;
    }
    if (up.startsWith(QLatin1String("MICROSOFT.JET")) || up.startsWith(QLatin1String("MICROSOFT.ACE")) ||
        up.startsWith(QLatin1String("MSDAORA")) || up.startsWith(QLatin1String("ORAOLEDB")))
        throw QdxError(3706, QStringLiteral("provider not supported on this platform: ") + t.provider);
    t.kind = DbKind::Odbc;
    t.driver = QStringLiteral("QODBC");
    if (up.startsWith(QLatin1String("SQLOLEDB")) || up.startsWith(QLatin1String("SQLNCLI")) || up.startsWith(QLatin1String("MSOLEDBSQL"))) {
        // SQL Server through FreeTDS.
        QString host = item(connStr, {QStringLiteral("Data Source"), QStringLiteral("Server")});
        QString port = QStringLiteral("1433");
        const qsizetype comma = host.indexOf(QLatin1Char(','));
        if (comma >= 0) { port = host.mid(comma + 1).trimmed(); host = host.left(comma).trimmed(); }
        t.database = QStringLiteral("DRIVER={FreeTDS};SERVER=%1;PORT=%2;DATABASE=%3;UID=%4;PWD=%5;TDS_Version=7.4;ClientCharset=UTF-8;")
                         .arg(odbcValue(host), odbcValue(port),
                              odbcValue(item(connStr, {QStringLiteral("Initial Catalog"), QStringLiteral("Database")})),
                              odbcValue(item(connStr, {QStringLiteral("User ID"), QStringLiteral("Uid")})), odbcValue(t.password, true));
        return t;
    }
    // Any other ODBC string as written, without the ADO-only Provider item.
    QStringList kept;
    for (const ConnItem& it : parseConnString(connStr))
        if (it.key.compare(QLatin1String("Provider"), Qt::CaseInsensitive) != 0) kept.append(it.key + QLatin1Char('=') + it.value);
    t.database = kept.join(QLatin1Char(';'));
    return t;
}

// --- the connection ---------------------------------------------------------

struct DbConnection::StatementCache {
    QHash<QString, QSqlQuery> statements;
};

namespace {
std::atomic<int> g_connectionSerial{0};

// Connections still open at exit are closed before Qt's own registry of
// connections goes away (a shared connection in static storage would
// otherwise outlive it). The set itself is never destroyed: a connection in
// static storage that was never opened (no exit handler then) leaves it at
// exit, after any other static object.
std::set<DbConnection*>& liveConnections() {
    static auto* live = new std::set<DbConnection*>;
    return *live;
}
bool g_exiting = false;

void closeAllAtExit() {
    g_exiting = false;
    const std::set<DbConnection*> live = liveConnections();
    for (DbConnection* c : live) c->close();
    g_exiting = true;
}

void registerExitHandler() {
    // Qt makes its SQL null query and null result and its registry of
    // connections on first use and frees them at exit; a query freed after
    // them keeps its driver result, and a connection closed after them
    // reaches freed memory. Made before the handler is registered, they
    // outlive it, so closing at exit frees every cached statement and
    // every connection.
    static const bool registered = (QSqlQuery(), QSqlDatabase::contains(QString()), std::atexit(closeAllAtExit), true);
    (void)registered;
}
} // namespace

DbConnection::DbConnection()
    : name_(QStringLiteral("qdx-db-%1").arg(++g_connectionSerial)), cache_(std::make_unique<StatementCache>()) {
    // From the first connection made, not its first good open: one whose
    // open failed (a provider this platform lacks, a missing folder, a
    // refused login) is still closed at exit, and must be before Qt SQL goes.
    registerExitHandler();
    liveConnections().insert(this);
}

DbConnection::~DbConnection() {
    close();
    if (!g_exiting) liveConnections().erase(this);
}

DbConnPtr newConnection() {
    auto c = std::make_shared<DbConnection>();
    c->self_ = c;
    return c;
}

QSqlDatabase DbConnection::database() const { return QSqlDatabase::database(name_, false); }

bool DbConnection::isOpen() const {
    if (!QSqlDatabase::contains(name_)) return false;
    return database().isOpen();
}

void DbConnection::close() {
    if (g_exiting) return;   // everything was closed by the exit handler
    cache_->statements.clear();
    if (QSqlDatabase::contains(name_)) {
        {
            QSqlDatabase db = QSqlDatabase::database(name_, false);
            if (db.isOpen()) db.close();
        }
        QSqlDatabase::removeDatabase(name_);
    }
}

QString DbConnection::dbType() const {
    return dialectValues(dialectKey(target_.provider, connStr_)).dbType;
}

void DbConnection::fail(const QSqlError& err, const QString& where) {
    DbErrorItem e;
    e.number = ErrDatabase;
    e.description = scrub(err.databaseText().isEmpty() ? err.text() : err.databaseText(), target_.password);
    if (e.description.trimmed().isEmpty()) e.description = scrub(err.text(), target_.password);
    if (e.description.trimmed().isEmpty()) e.description = where;
    e.source = target_.driver;
    e.nativeError = err.nativeErrorCode();
    // QPSQL and QSQLITE keep the SQL state / result code in the native code.
    e.sqlState = err.nativeErrorCode();
    errors_.push_back(e);
    throw QdxError(ErrDatabase, e.description);
}

void DbConnection::open(const QString& connStr, int connectTimeout, int commandTimeout) {
    close();
    errors_.clear();
    connStr_ = connStr;
    try {
        openTarget(connectTimeout, commandTimeout);
    } catch (const QdxError& e) {
        // Failures before the driver spoke go into the collection too.
        if (errors_.empty()) errors_.push_back({e.number(), e.description(), QStringLiteral("QDXPrintSlip"), QString(), QString()});
        throw;
    }
}

namespace {

// A new SQLite file holds the shop's customers and sales: it is made
// private to its owner before SQLite opens it (SQLite would make it as the
// umask allows, and gives its journal files the file's own mode). A file
// that is there keeps its mode; a failure here is left for the open to
// report.
void createPrivateDatabaseFile(const QString& database) {
    if (database == QLatin1String(":memory:")) return;
    const int fd = ::open(QFile::encodeName(database).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd >= 0) ::close(fd);
}

} // namespace

void DbConnection::openTarget(int connectTimeout, int commandTimeout) {
    target_ = resolveConnString(connStr_);
    if (!QSqlDatabase::isDriverAvailable(target_.driver))
        throw QdxError(3706, QStringLiteral("database driver not installed: ") + target_.driver);
    QSqlDatabase db = QSqlDatabase::addDatabase(target_.driver, name_);
    db.setDatabaseName(target_.database);
    QString options = target_.options;
    auto addOption = [&options](const QString& o) { options += (options.isEmpty() ? QString() : QStringLiteral(";")) + o; };
    switch (target_.kind) {
    case DbKind::SQLite:
        // Other stations' writers wait instead of failing at once.
        addOption(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(qMax(connectTimeout, 5) * 1000));
        if (!QFileInfo(target_.database).absoluteDir().exists())
            throw QdxError(ErrPathNotFound, QStringLiteral("folder of the SQLite file does not exist: ") + QFileInfo(target_.database).absolutePath());
        createPrivateDatabaseFile(target_.database);
        break;
    case DbKind::PostgreSQL:
        if (!target_.host.isEmpty()) db.setHostName(target_.host);
        if (target_.port > 0) db.setPort(target_.port);
        if (!target_.user.isEmpty()) db.setUserName(target_.user);
        if (!target_.password.isEmpty()) db.setPassword(target_.password);
        if (connectTimeout > 0) addOption(QStringLiteral("connect_timeout=%1").arg(connectTimeout));
        break;
    case DbKind::Odbc:
        if (connectTimeout > 0) addOption(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(connectTimeout));
        break;
    case DbKind::None: break;
    }
    db.setConnectOptions(options);
    db.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    if (!db.open()) fail(db.lastError(), QStringLiteral("open"));
    if (target_.kind == DbKind::SQLite) {
        QSqlQuery q(db);
        q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));   // readers and one writer at once
    }
    if (target_.kind == DbKind::PostgreSQL) {
        QSqlQuery q(db);
        // Notices ("... does not exist, skipping") would go to standard error.
        q.exec(QStringLiteral("SET client_min_messages TO warning"));
        if (!target_.schema.isEmpty() && !q.exec(QStringLiteral("SET search_path TO \"%1\"").arg(target_.schema)))
            fail(q.lastError(), QStringLiteral("search_path"));
        if (commandTimeout > 0 && !q.exec(QStringLiteral("SET statement_timeout TO %1").arg(qint64(commandTimeout) * 1000)))
            fail(q.lastError(), QStringLiteral("statement_timeout"));
    }
}

QVariant DbConnection::bindable(const QVariant& v) {
    // A null variant is SQL NULL; an empty text stays an empty text (the
    // drivers would take a null QString for NULL).
    if (!v.isValid() || v.isNull()) return QVariant(QMetaType::fromType<QString>());
    switch (v.typeId()) {
    case QMetaType::QString: {
        const QString s = v.toString();
        return s.isNull() ? QVariant(QStringLiteral("")) : v;
    }
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        if (!dt.isValid()) return QVariant(QMetaType::fromType<QString>());
        return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    case QMetaType::QDate: {
        const QDate d = v.toDate();
        if (!d.isValid()) return QVariant(QMetaType::fromType<QString>());
        return d.toString(QStringLiteral("yyyy-MM-dd"));
    }
    default: return v;
    }
}

namespace {
void bindAll(QSqlQuery& q, const QVariantList& values) {
    for (qsizetype i = 0; i < values.size(); ++i) q.bindValue(static_cast<int>(i), DbConnection::bindable(values.at(i)));
}
} // namespace

qint64 DbConnection::execute(const QString& sql, const QVariantList& values) {
    if (!isOpen()) throw closedObjectError();
    ++statementsRun_;
    QSqlDatabase db = database();
    if (values.isEmpty()) {
        QSqlQuery q(db);
        if (!q.exec(sql)) fail(q.lastError(), sql);
        return q.numRowsAffected();
    }
    // Prepared once per text: the writers run the same statements again and again.
    auto it = cache_->statements.find(sql);
    if (it == cache_->statements.end()) {
        QSqlQuery q(db);
        if (!q.prepare(sql)) fail(q.lastError(), sql);
        if (cache_->statements.size() >= 64) cache_->statements.clear();
        it = cache_->statements.insert(sql, q);
    }
    QSqlQuery& q = it.value();
    bindAll(q, values);
    if (!q.exec()) {
        const QSqlError err = q.lastError();
        cache_->statements.erase(it);
        fail(err, sql);
    }
    const qint64 n = q.numRowsAffected();
    q.finish();
    return n;
}

// A SELECT run with its values bound, read forward.
QSqlQuery DbConnection::runSelect(const QString& sql, const QVariantList& values) {
    if (!isOpen()) throw closedObjectError();
    ++statementsRun_;
    QSqlQuery q(database());
    q.setForwardOnly(true);
    if (values.isEmpty()) {
        if (!q.exec(sql)) fail(q.lastError(), sql);
    } else {
        if (!q.prepare(sql)) fail(q.lastError(), sql);
        bindAll(q, values);
        if (!q.exec()) fail(q.lastError(), sql);
    }
    return q;
}

RecordSet DbConnection::query(const QString& sql, const QVariantList& values) {
    // A statement without columns (an UPDATE run as a query) is an empty set.
    return RecordSet(self_.lock(), runSelect(sql, values));
}

RecordSet DbConnection::queryStatic(const QString& sql, const QVariantList& values) {
    QSqlError fetchError;
    RecordSet rs = RecordSet::readAll(runSelect(sql, values), &fetchError);
    if (fetchError.isValid()) fail(fetchError, sql);
    return rs;
}

qint64 DbConnection::insertNewRNo(const QString& insertSql, const QVariantList& values) {
    QString sql = insertSql.trimmed();
    while (sql.endsWith(QLatin1Char(';'))) sql.chop(1);
    ++statementsRun_;
    if (target_.kind == DbKind::Odbc)
        sql += QStringLiteral("; SELECT CAST(SCOPE_IDENTITY() AS BIGINT) AS NewRNo");
    else
        sql += QStringLiteral(" RETURNING RNo");
    if (!isOpen()) throw closedObjectError();
    QSqlQuery q(database());
    q.setForwardOnly(true);
    if (!q.prepare(sql)) fail(q.lastError(), sql);
    bindAll(q, values);
    if (!q.exec()) fail(q.lastError(), sql);
    while (!q.isSelect() && q.nextResult()) {}
    if (!q.next()) throw QdxError(ErrDatabase, QStringLiteral("the insert gave no new row number"));
    bool ok = false;
    const qint64 id = q.value(0).toLongLong(&ok);
    q.finish();
    if (!ok) throw QdxError(ErrDatabase, QStringLiteral("the insert gave no new row number"));
    return id;
}

qint64 DbConnection::insertRows(const QString& table, const QStringList& columns, const QList<QVariantList>& rows) {
    if (!isSqlName(table)) throw QdxError(ErrInvalidArgument, QStringLiteral("not a table name: ") + table);
    for (const QString& c : columns)
        if (!isSqlName(c)) throw QdxError(ErrInvalidArgument, QStringLiteral("not a column name: ") + c);
    if (columns.isEmpty() || rows.isEmpty()) return 0;
    // About a thousand values a statement: well below the bound-value limits
    // of SQLite (32766) and PostgreSQL (65535), and the SQLite driver looks
    // each value's place up by a search through all the statement's places,
    // so a statement of many thousands costs far more per row.
    const qsizetype perStatement = qBound(qsizetype(1), qsizetype(1000 / columns.size()), qsizetype(500));
    const QString head = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES ");
    const QString tuple = QLatin1Char('(') + QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')');
    qint64 done = 0;
    for (qsizetype first = 0; first < rows.size(); first += perStatement) {
        const qsizetype n = qMin(perStatement, rows.size() - first);
        QVariantList values;
        values.reserve(n * columns.size());
        for (qsizetype r = first; r < first + n; ++r) {
            if (rows.at(r).size() != columns.size())
                throw QdxError(ErrInvalidArgument, QStringLiteral("row %1 has %2 values for %3 columns").arg(r + 1).arg(rows.at(r).size()).arg(columns.size()));
            values += rows.at(r);
        }
        done += execute(head + QStringList(n, tuple).join(QLatin1Char(',')), values);
    }
    return done;
}

void DbConnection::beginTrans() {
    // On SQLite a transaction takes the write lock at once: a deferred one
    // that reads first cannot wait out another station's writer when it
    // comes to write (the busy time-out does not apply to that step), so
    // it would fail at once with "database is locked".
    if (target_.kind == DbKind::SQLite) {
        if (!isOpen()) throw closedObjectError();
        QSqlQuery q(database());
        if (!q.exec(QStringLiteral("BEGIN IMMEDIATE"))) fail(q.lastError(), QStringLiteral("BeginTrans"));
        return;
    }
    if (!database().transaction()) fail(database().lastError(), QStringLiteral("BeginTrans"));
}
void DbConnection::commitTrans() {
    if (!database().commit()) fail(database().lastError(), QStringLiteral("CommitTrans"));
}
void DbConnection::rollbackTrans() {
    if (!database().rollback()) fail(database().lastError(), QStringLiteral("RollbackTrans"));
}

void DbConnection::inTransaction(const std::function<void()>& work) {
    beginTrans();
    try {
        work();
        commitTrans();
    } catch (...) {
        // Rolled back, then the work's failure goes on to the caller.
        try {
            rollbackTrans();
        } catch (const QdxError&) {
            // A failed rollback must not hide the failure that caused it.
        }
        throw;
    }
}

// --- connectors -------------------------------------------------------------

namespace {

// Opens `conn` anew; false and the error as current error on failure.
bool openNew(const QString& connStr, DbConnPtr& conn, int connectTimeout, int commandTimeout, RunError* err) {
    conn = newConnection();
    try {
        conn->open(connStr, connectTimeout, commandTimeout);
        return true;
    } catch (const QdxError& e) {
        // The error goes back to the caller, who makes it the current error.
        if (err) *err = e.error();
        return false;
    }
}

QString withPassword(const QString& connStr, const QString& password, bool jet) {
    QString s = connStr;
    if (!s.isEmpty() && !s.endsWith(QLatin1Char(';'))) s += QLatin1Char(';');
    // Written so that the password is read back as one item, whatever it holds.
    return s + (jet ? QStringLiteral("Jet OLEDB:Database Password=") : QStringLiteral("Password=")) + connValueText(password) +
           QLatin1Char(';');
}

// GCNT; an IDPARAM.INI that is there but cannot be read throws QdxError
// naming it: the default database is only for a shop without GCNT.
QString iniGcnt() { return readIniValueOrThrow(gcntIniPath(), QStringLiteral("PARAM"), QStringLiteral("GCNT")).value_or(QString()); }

// A connection string read from a setting, refused with a record under
// `procedure` when it is longer than any real one (a damaged file).
bool connStringFits(const QString& value, const QString& procedure, const QString& where) {
    if (value.size() <= kMaxConnStringLength) return true;
    LogError(procedure, connStringTooLongError(where, value.size()));
    return false;
}

// The INI road: GCNT, the password when asked for, the open and the dialect.
bool openFromIni(bool askAlways, const QString& procedure) {
    try {
        ConnStr = iniGcnt();
    } catch (const QdxError& e) {
        ConnStr.clear();
        LogError(procedure, e.error());
        return false;
    }
    if (!connStringFits(ConnStr, procedure, gcntIniPath() + QStringLiteral(" [PARAM] GCNT"))) {
        ConnStr.clear();
        return false;
    }
    if (ConnStr.trimmed().isEmpty()) ConnStr = defaultConnString();
    // SQLite has no password; PostgreSQL may have one stored.
    const DbKind kind = resolveKindNoThrow(ConnStr);
    const bool needs = !hasPasswordItem(ConnStr) && kind != DbKind::SQLite &&
                       (askAlways || inStrNoCase(ConnStr, QStringLiteral("SQLOLE")) > 1 || kind == DbKind::PostgreSQL);
    if (needs) {
        // The credentials file first, then the operator.
        std::optional<QString> pwd = storedDbPassword(QStringLiteral("GCNT"));
        // PostgreSQL without a stored password goes to libpq's own ~/.pgpass.
        if (!pwd && kind != DbKind::PostgreSQL)
            pwd = InputBox(HidePassword(ConnStr), QStringLiteral("資料庫連線密碼"), QString(), true);
        if (pwd) {
            DBPassword = *pwd;
            ConnStr = withPassword(ConnStr, DBPassword, false);
        }
    }
    // Through ConnectADO, so a failed open is filed ("ConnectADO:" and the
    // string without its password) like every other connect.
    if (!ConnectADO(ConnStr, DBConn)) return false;
    SetDBType(DBConn.get(), ConnStr);
    return true;
}

} // namespace

bool ConnectADO(const QString& connStr, DbConnPtr& conn, std::optional<int> commandTimeout) {
    RunError err;
    const bool shared = &conn == &DBConn;
    if (openNew(connStr, conn, 9, commandTimeout.value_or(0), &err)) {
        if (shared) g_lastOpenFailure.clear();
        return true;
    }
    LogError(QStringLiteral("ConnectADO:") + HidePassword(connStr), err);
    if (shared) g_lastOpenFailure = err.description;
    return false;
}

bool ConnectADO3T(const QString& connStr, DbConnPtr& conn) {
    for (int attempt = 1; attempt <= 3; ++attempt) {
        if (ConnectADO(connStr, conn)) return true;
        Delay(0.5);
        DoEvents();
    }
    return false;
}

bool ConnectADB(const QString& connStr) {
    RunError err;
    if (openNew(connStr, DBConn, 7, 0, &err)) return true;
    ShowError(QStringLiteral("ConnectADB"), err);
    return false;
}

bool ConnectMDB(const QString& path, DbConnPtr& conn) {
    const QString s = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path + QStringLiteral(";Jet OLEDB:Database Password=;");
    RunError err;
    if (openNew(s, conn, 3, 0, &err)) return true;
    ShowError(QStringLiteral("ConnectMDB"), err);
    return false;
}

bool ConnectSQL(const QString& server, const QString& catalog, const QString& user, const QString& password, DbConnPtr& conn) {
    QString s = QStringLiteral("Provider=SQLOLEDB;Data Source=%1;Initial Catalog=%2;User ID=%3;").arg(server, catalog, user);
    s = withPassword(s, password, false);
    RunError err;
    if (openNew(s, conn, 7, 0, &err)) return true;
    LogError(QStringLiteral("ConnectSQL") + server + QStringLiteral("-") + catalog, err);
    return false;
}

bool InitGCNT(const QString& apid, const QString& timeout) {
    return trapped(QStringLiteral("basADODB_InitGCNT"), [&] {
        // No development mode here: the registry road always.
        CurAPID = apid.isEmpty() ? GetSetting(QStringLiteral("SYS"), QStringLiteral("ID"), QStringLiteral("APID")) : apid;
        // Without the kit's name its connection strings cannot be found:
        // none is taken from another application in its place.
        RunError unknownKit;
        const std::optional<QString> kitName = readIdentityKitApp(&unknownKit);
        if (!kitName) throw QdxError(unknownKit.number, unknownKit.description);
        const QString& kit = *kitName;
        ConnStr = GetSetting(kit, QStringLiteral("ADOCntStr"), CurAPID);
        if (!connStringFits(ConnStr, QStringLiteral("basADODB_InitGCNT"),
                            settingsFilePath(kit) + QStringLiteral(" [ADOCntStr] ") + CurAPID)) {
            ConnStr.clear();
            MsgBox(QStringLiteral("連線失敗!") + kCrLf + currentError().description, vbCritical);
            g_processEnd(1);
            return false;
        }
        std::optional<QString> pwd = storedDbPassword(CurAPID);
        if (!pwd) pwd = takeScrambledDbPassword(CurAPID);
        DBPassword = pwd.value_or(QString());
        if (ConnStr.isEmpty()) {
            MsgBox(QStringLiteral("未設定連線字串!") + kCrLf + QStringLiteral("請系統管理人員檢查主選單系統設定"), vbCritical);
            g_processEnd(1);
            return false;
        }
        if (!hasPasswordItem(ConnStr) && (pwd || resolveKindNoThrow(ConnStr) != DbKind::PostgreSQL))
            ConnStr = withPassword(ConnStr, DBPassword, inStrNoCase(ConnStr, QStringLiteral(".Jet.")) > 1);
        const int cmdTimeout = timeout.isEmpty() ? 0 : truncToInt(Val(timeout));
        if (ConnectADO(ConnStr, DBConn, cmdTimeout)) {
            SetDBType(DBConn.get(), ConnStr);
            return true;
        }
        if (g_networkProbe()) {
            MsgBox(QStringLiteral("連線失敗!") + kCrLf + HidePassword(ConnStr) + kCrLf, vbCritical);
        } else {
            // The suite's confirmation window: no title, 確定 and 取消, normal size.
            frmSure().SHOWMSG(QStringLiteral("連線失敗!") + kCrLf + QStringLiteral("[原因]網路已斷線, 請檢查集線器/路由器!!"), QString(),
                              QString(), nullptr, QStringLiteral("確定"), QStringLiteral("取消"), false);
        }
        g_processEnd(1);
        return false;
        return false;
    }, false);
}

namespace {

// The INI connectors differ in asking for a password and in how a failed
// open is reported.
bool iniConnector(bool askAlways, const QString& procedure, void (*reportFailure)(const QString& text)) {
    return trappedLogged(procedure, [&] {
        if (openFromIni(askAlways, procedure)) return true;
        if (reportFailure)
            reportFailure(QStringLiteral("連線失敗!") + kCrLf + HidePassword(ConnStr) + kCrLf + QStringLiteral("請檢查GCNT設定:") + gcntIniPath());
        return false;
    }, false);
}

} // namespace

bool SetINIGCNT() { return iniConnector(true, QStringLiteral("basADODB_SetINIGCNT"), nullptr); }
bool InitINIgCNT() {
    return iniConnector(false, QStringLiteral("basADODB_InitINIgCNT"), [](const QString& t) { MsgBox(t); });
}
bool InitINIgCNT_S() {
    return iniConnector(false, QStringLiteral("basADODB_InitINIgCNT_S"), [](const QString& t) { WriteLog(t); });
}

QString gcntIniPath() { return datFolder() + QStringLiteral("/IDPARAM.INI"); }

QString defaultConnString() { return QStringLiteral("Provider=SQLite3;Data Source=QDX6.db;"); }

bool EnsureDBConn() {
    if (DBConn && DBConn->isOpen()) return true;
    return InitINIgCNT_S();
}

QString makeDatFolderForSqlite() {
    if (DBConn && DBConn->isOpen()) return QString();
    QString connStr;
    try {
        connStr = iniGcnt();
    } catch (const QdxError&) {
        return QString();   // the open reports the file it cannot read
    }
    if (connStr.trimmed().isEmpty()) connStr = defaultConnString();
    ConnTarget t;
    try {
        t = resolveConnString(connStr);
    } catch (const QdxError&) {
        return QString();   // the open reports a string it cannot read
    }
    if (t.kind != DbKind::SQLite || t.database == QLatin1String(":memory:")) return QString();
    const QString folder = QFileInfo(t.database).absolutePath();
    // Only the program's own DAT folder: a missing folder elsewhere may be a
    // share that is not mounted, and a new empty database there would hide it.
    if (QDir::cleanPath(folder) != QDir::cleanPath(QFileInfo(datFolder()).absoluteFilePath()) || QDir(folder).exists())
        return QString();
    // As private as the database file it is made for.
    if (!makePrivateFolder(folder)) return QString();
    return folder;
}

DbKind resolveKindNoThrow(const QString& connStr) {
    try {
        return resolveConnString(connStr).kind;
    } catch (const QdxError&) {
        // A string that does not resolve names no database; nothing is recorded.
        return DbKind::None;
    }
}

// --- server facts -----------------------------------------------------------

QVariant GetDBServerDate() {
    return trapped(QStringLiteral("GetDBServerDate"), [&]() -> QVariant {
        DbConnection& db = requireConnection();
        QString sql;
        const QString key = db.provider().left(7).toUpper();
        switch (db.kind()) {
        case DbKind::SQLite: sql = QStringLiteral("Select strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime') as SysDate"); break;
        case DbKind::PostgreSQL: sql = QStringLiteral("Select localtimestamp(0) as SysDate"); break;
        case DbKind::Odbc:
            if (key == QLatin1String("SQLOLED")) sql = QStringLiteral("Select getdate() as SysDate");
            else if (key == QLatin1String("MSDASQL")) return Now();
            break;
        case DbKind::None: break;
        }
        if (sql.isEmpty()) return QVariant();
        RecordSet rs = db.query(sql);
        if (rs.eof()) return QVariant();
        const QVariant v = rs.value(0);
        if (v.typeId() == QMetaType::QString) {
            const QDateTime dt = QDateTime::fromString(v.toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            if (dt.isValid()) return dt;
        }
        return v;
    }, QVariant());
}

bool CheckDBSizeMB(double limitMB) {
    return trappedLogged(QStringLiteral("CheckDBSizeMB"), [&] {
        DbConnection& db = requireConnection();
        QString sql;
        switch (db.kind()) {
        case DbKind::SQLite:
            sql = QStringLiteral("select (page_count * page_size) / 1048576.0 as dbsize from pragma_page_count(), pragma_page_size()");
            break;
        case DbKind::PostgreSQL: sql = QStringLiteral("select pg_database_size(current_database()) / 1048576.0 as dbsize"); break;
        default: sql = QStringLiteral(" select (size * 8 / 1024 ) as dbsize from sysfiles where groupid = 1"); break;
        }
        RecordSet rs = db.query(sql);
        const double size = rs.eof() ? 0 : rs.number(QStringLiteral("dbsize"));
        return size < limitMB;
    }, false);
}

void ShowADOErrors(DbConnection* conn) {
    if (!conn || conn->errors().empty()) return;
    QString text;
    for (const DbErrorItem& e : conn->errors()) {
        text += QStringLiteral("錯誤代號: ") + QString::number(e.number) + kCrLf;
        text += QStringLiteral("   說明: ") + e.description + kCrLf;
        text += QStringLiteral("   來源: ") + e.source + kCrLf;
        text += QStringLiteral("   SQL State: ") + e.sqlState + kCrLf;
        text += QStringLiteral("   Native Error: ") + e.nativeError + kCrLf;
    }
    text += kCrLf + kCrLf + QStringLiteral("    ADO Error Count: ") + QString::number(conn->errors().size());
    MsgBox(text, vbCritical);
}

bool IsNetworkAlive() {
    const QDir dir(QStringLiteral("/sys/class/net"));
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (name == QLatin1String("lo")) continue;
        QFile f(dir.filePath(name) + QStringLiteral("/operstate"));
        if (!f.open(QIODevice::ReadOnly)) continue;
        const QByteArray state = f.readAll().trimmed();
        if (state == "up" || state == "unknown") return true;
    }
    return false;
}

} // namespace qdx
