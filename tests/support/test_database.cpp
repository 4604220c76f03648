/*
 * Gives each database test a private store: an SQLite file in a temporary folder, or a uniquely
 * named PostgreSQL schema on the server named by QDX_TEST_PG_* variables. The constructor decides
 * availability and records the reason in whyNot_; the destructor drops only a schema it created.
 * Schema creation and dropping go through adminExec on a separate connection without the Schema
 * item. Tests then connect with connString().
 */
#include "support/test_database.h"

#include <gtest/gtest.h>

#include "core/run_error.h"
#include "data/connection.h"

#include <QRandomGenerator>
#include <QSqlDatabase>

#include <unistd.h>

namespace qdxtest {
namespace {

QString env(const char* name, const char* def = "") {
    const QString v = qEnvironmentVariable(name);
    return v.isEmpty() ? QString::fromLatin1(def) : v;
}

QString pgBase(const QString& schema) {
    QString s = QStringLiteral("Driver={PostgreSQL Unicode};Server=%1;Port=%2;Database=%3;Uid=%4;")
                    .arg(env("QDX_TEST_PG_HOST"), env("QDX_TEST_PG_PORT", "5432"), env("QDX_TEST_PG_DB"), env("QDX_TEST_PG_USER"));
    // The Schema item is added only for a non-empty name, so adminExec's connection (empty schema)
    // has none.
    if (!schema.isEmpty()) s += QStringLiteral("Schema=") + schema + QLatin1Char(';');
    return s;
}

// One statement on a connection of its own (schema create and drop).
bool adminExec(const QString& sql, QString* why) {
    qdx::DbConnPtr c = qdx::newConnection();
    try {
        c->open(pgBase(QString()) + QStringLiteral("Pwd={") + env("QDX_TEST_PG_PASSWORD") + QStringLiteral("};"), 9, 0);
        c->execute(sql);
        return true;
    } catch (const qdx::QdxError& e) {
        // The reason goes back to the test, which names it in its failure.
        if (why) *why = e.description();
        return false;
    }
}

} // namespace

// Port defaults to 5432 and user and password may be empty, so only host and database decide
// whether PostgreSQL is set up.
bool postgresConfigured() { return !qEnvironmentVariableIsEmpty("QDX_TEST_PG_HOST") && !qEnvironmentVariableIsEmpty("QDX_TEST_PG_DB"); }

QStringList backendNames() { return {QStringLiteral("SQLite"), QStringLiteral("PostgreSQL")}; }

TestDatabase::TestDatabase(const QString& backend) : postgres_(backend == QLatin1String("PostgreSQL")) {
    // SQLite needs only the temporary folder, whose file test.db is made by whoever connects.
    if (!postgres_) {
        available_ = dir_.isValid();
        if (!available_) whyNot_ = QStringLiteral("no temporary folder");
        return;
    }
    // No ADD_FAILURE here: available_ stays false with a reason, so the test can skip.
    if (!postgresConfigured()) {
        whyNot_ = QStringLiteral("QDX_TEST_PG_HOST/QDX_TEST_PG_DB not set");
        return;
    }
    // Process id plus 24 random bits as six zero-padded hex digits: pid 4321 and bits 0xab12 give
    // "qdxt_4321_00ab12".
    schema_ = QStringLiteral("qdxt_%1_%2").arg(::getpid()).arg(QRandomGenerator::global()->generate() & 0xffffff, 6, 16, QLatin1Char('0'));
    // whyNot_ receives the server's error text when the create fails.
    available_ = adminExec(QStringLiteral("CREATE SCHEMA ") + schema_, &whyNot_);
    // A configured server that does not answer is a failure, never a skip.
    if (!available_) ADD_FAILURE() << "PostgreSQL configured but not usable: " << qPrintable(whyNot_);
}

TestDatabase::~TestDatabase() {
    // Dropped only if created here; CASCADE takes the test's tables with it, and a failed drop is
    // ignored.
    if (postgres_ && available_) adminExec(QStringLiteral("DROP SCHEMA IF EXISTS ") + schema_ + QStringLiteral(" CASCADE"), nullptr);
}

QString TestDatabase::password() const { return postgres_ ? env("QDX_TEST_PG_PASSWORD") : QString(); }

QString TestDatabase::connString() const {
    if (!postgres_) return connStringWithoutPassword();
    return connStringWithoutPassword() + QStringLiteral("Pwd={") + password() + QStringLiteral("};");
}

QString TestDatabase::connStringWithoutPassword() const {
    if (!postgres_) return QStringLiteral("Provider=SQLite3;Data Source=") + dir_.path() + QStringLiteral("/test.db;");
    return pgBase(schema_);
}

} // namespace qdxtest
