// A test on the suite's schema, once on SQLite and once on PostgreSQL: a
// throw-away program folder, a fresh database with every table, the shared
// connection open on it with its dialect, the log and error files in the
// program folder, the scripted answers and the clock reset.
#pragma once

#include "support/db_backends.h"
#include "support/test_database.h"
#include "support/test_home.h"

#include <QString>
#include <gtest/gtest.h>

#include <memory>

namespace qdxtest {

// The shared connection, with its dialect, on a fresh database given every
// table; false when it cannot be, with the reason in `why` when given.
bool openWithSchema(const TestDatabase& db, QString* why = nullptr);

class SchemaDbTest : public BackendTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Texts of the log and error files so far.
    QString logText() const;
    QString errText() const;
    // Number of rows that a query gives.
    qint64 count(const QString& sql, const QVariantList& values = {}) const;
    bool isPostgres() const { return db_->isPostgres(); }

    TestHome home_;
    std::unique_ptr<TestDatabase> db_;
};

// Instantiate with QDX_SCHEMA_DB_BACKENDS(SuiteName), the one instantiation of
// every database suite (db_backends.h).
#define QDX_SCHEMA_DB_BACKENDS(suite) QDX_DB_BACKENDS(suite)

} // namespace qdxtest
