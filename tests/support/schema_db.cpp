/*
 * Opens the shared qdx::DBConn on a test database with the suite's schema, and builds the
 * backend-parameterised fixture on top of it. SetUp points the log and error files into the
 * fixture's TestHome and clears scripted answers and the clock before opening. TearDown clears
 * them again and drops the connection before the TestDatabase.
 */
#include "support/schema_db.h"

#include "core/cp950.h"
#include "core/log.h"
#include "core/ui.h"
#include "data/connection.h"
#include "data/dialect.h"
#include "data/generic_queries.h"
#include "data/schema.h"

namespace qdxtest {

bool openWithSchema(const TestDatabase& db, QString* why) {
    if (!db.available() || !qdx::ConnectADO(db.connString(), qdx::DBConn)) {
        // When the database is available, the failure was in the connect call.
        if (why) *why = db.available() ? QStringLiteral("the connection did not open") : db.whyNot();
        return false;
    }
    // The dialect is set from the connection string before any schema statement runs.
    qdx::SetDBType(qdx::DBConn.get(), db.connString());
    try {
        qdx::createSchema(*qdx::DBConn);
    } catch (const qdx::QdxError& e) {
        // The reason goes back to the test, which names it in its failure.
        if (why) *why = e.description();
        return false;
    }
    return true;
}

void SchemaDbTest::SetUp() {
    db_ = std::make_unique<TestDatabase>(GetParam());
    // A backend that is not there skips the test and gives its reason.
    if (!db_->available()) GTEST_SKIP() << qPrintable(db_->whyNot());
    qdx::LogFilePath = home_.path(QStringLiteral("prog/QDXPrintSlip.log"));
    qdx::ErrFilePath = home_.path(QStringLiteral("prog/QDXPrintSlip.Err"));
    // Clears answers and clock left by earlier tests, so each test starts from none.
    qunsetenv("QDX_ANSWER");
    qunsetenv("QDX_NOW");
    qdx::resetScriptedAnswers();
    QString why;
    // The error file's text is added, so a failed open shows what was logged.
    ASSERT_TRUE(openWithSchema(*db_, &why)) << qPrintable(why + QLatin1Char('\n') + errText());
}

void SchemaDbTest::TearDown() {
    qunsetenv("QDX_ANSWER");
    qunsetenv("QDX_NOW");
    qdx::resetScriptedAnswers();
    // The connection goes before the TestDatabase whose connection string it was opened with.
    qdx::DBConn.reset();
    db_.reset();
}

QString SchemaDbTest::logText() const { return qdx::fromCp950(readAll(qdx::LogFilePath)); }
QString SchemaDbTest::errText() const { return qdx::fromCp950(readAll(qdx::ErrFilePath)); }

qint64 SchemaDbTest::count(const QString& sql, const QVariantList& values) const { return qdx::GetRecCount(sql, values); }

} // namespace qdxtest
