// A fresh database for one test: an SQLite file in a temporary folder, or a
// PostgreSQL schema of its own (unique name, dropped afterwards) in the
// database named by QDX_TEST_PG_HOST/PORT/DB/USER/PASSWORD, so test programs
// can run in parallel. Database tests are parameterised over backendNames().
#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <ostream>

// Readable parameter values in test names and failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }

namespace qdxtest {

// "SQLite" always; "PostgreSQL" too (a test without the environment skips).
QStringList backendNames();
bool postgresConfigured();

class TestDatabase {
public:
    explicit TestDatabase(const QString& backend);
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    bool available() const { return available_; }
    QString whyNot() const { return whyNot_; }
    bool isPostgres() const { return postgres_; }
    // The connection string, with the password item for PostgreSQL.
    QString connString() const;
    // The same without any password item.
    QString connStringWithoutPassword() const;
    QString password() const;
    QString schema() const { return schema_; }

private:
    bool postgres_ = false;
    bool available_ = false;
    QString whyNot_;
    QString schema_;
    QTemporaryDir dir_;
};

} // namespace qdxtest
