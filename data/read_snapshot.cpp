#include "data/read_snapshot.h"

#include "data/connection.h"

#include <QSqlQuery>

namespace qdx {

// The statements here go to the driver directly rather than through
// DbConnection::execute(): BEGIN failing inside a caller's transaction is an
// answer, not an entry of the connection's error collection.
bool ReadSnapshot::run(const char* sql) {
    QSqlQuery q(conn_.database());
    return q.exec(QString::fromLatin1(sql));
}

ReadSnapshot::ReadSnapshot(DbConnection& conn) : conn_(conn) {
    switch (conn_.kind()) {
    case DbKind::SQLite:
        // BEGIN fails inside a transaction the caller holds. A deferred one
        // takes no write lock; the first read fixes the snapshot, so it is
        // taken here rather than at the first section.
        began_ = run("BEGIN DEFERRED");
        if (began_) run("SELECT count(*) FROM sqlite_master");
        break;
    case DbKind::PostgreSQL: {
        // The first statement of a transaction starts at the moment the
        // transaction does: equal times tell that the caller holds none.
        QSqlQuery q(conn_.database());
        const bool own = q.exec(QStringLiteral("SELECT statement_timestamp() = transaction_timestamp()")) && q.next() &&
                         q.value(0).toBool();
        q.finish();
        if (own) began_ = run("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
        steps_ = true;
        break;
    }
    case DbKind::Odbc:
    case DbKind::None:
        break;
    }
}

ReadSnapshot::~ReadSnapshot() {
    if (inStep_) undoStep();
    // Nothing was written: COMMIT ends the read (an aborted PostgreSQL
    // transaction rolls back). Should it fail, the rollback still ends it,
    // so the caller's later writes never land in a transaction left open.
    if (began_ && !run("COMMIT")) run("ROLLBACK");
}

void ReadSnapshot::beginStep() {
    if (!steps_ || inStep_) return;
    inStep_ = run("SAVEPOINT qdx_read_step");
}

void ReadSnapshot::undoStep() {
    if (!inStep_) return;
    run("ROLLBACK TO SAVEPOINT qdx_read_step");
    run("RELEASE SAVEPOINT qdx_read_step");
    inStep_ = false;
}

void ReadSnapshot::endStep() {
    if (!inStep_) return;
    run("RELEASE SAVEPOINT qdx_read_step");
    inStep_ = false;
}

} // namespace qdx
