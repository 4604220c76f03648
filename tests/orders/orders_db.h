// A fresh database with the suite's schema for one test, on SQLite (a temp
// file) or PostgreSQL (a schema of its own), made the shared connection; the
// log and error files go to the test's temp folder.
#pragma once

#include "common/log.h"
#include "data/connection.h"
#include "data/dialect.h"
#include "data/schema.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QUuid>

namespace qdxtest {

enum class Db { SQLite, PostgreSQL };

inline std::string dbName(const testing::TestParamInfo<Db>& info) {
    return info.param == Db::SQLite ? "SQLite" : "PostgreSQL";
}

inline QString pgConnString(const QString& schema) {
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QString s = QStringLiteral("Provider=PostgreSQL;Host=%1;Port=%2;Database=%3;User ID=%4;Password=%5;")
                    .arg(env.value(QStringLiteral("QDX_TEST_PG_HOST"), QStringLiteral("127.0.0.1")),
                         env.value(QStringLiteral("QDX_TEST_PG_PORT"), QStringLiteral("5432")),
                         env.value(QStringLiteral("QDX_TEST_PG_DB"), QStringLiteral("qdxtest")),
                         env.value(QStringLiteral("QDX_TEST_PG_USER"), QStringLiteral("qdxtest")),
                         env.value(QStringLiteral("QDX_TEST_PG_PASSWORD"), QStringLiteral("qdxtest")));
    if (!schema.isEmpty()) s += QStringLiteral("Schema=") + schema + QLatin1Char(';');
    return s;
}

class OrdersDb : public testing::TestWithParam<Db> {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        qdx::LogFilePath = dir_.filePath(QStringLiteral("test.log"));
        qdx::ErrFilePath = dir_.filePath(QStringLiteral("test.err"));
        QString connStr;
        if (GetParam() == Db::SQLite) {
            connStr = QStringLiteral("Provider=SQLite3;Data Source=") + dir_.filePath(QStringLiteral("qdx.db")) + QLatin1Char(';');
        } else {
            schema_ = QStringLiteral("t_") + QUuid::createUuid().toString(QUuid::Id128).left(16);
            admin_ = qdx::newConnection();
            admin_->open(pgConnString(QString()), 9, 0);
            admin_->execute(QStringLiteral("SET client_min_messages TO warning"));
            admin_->execute(QStringLiteral("CREATE SCHEMA ") + schema_);
            connStr = pgConnString(schema_);
        }
        qdx::DbConnPtr conn = qdx::newConnection();
        conn->open(connStr, 9, 0);
        qdx::DBConn = conn;
        qdx::SetDBType(conn.get(), connStr);
        qdx::createSchema(*conn);
    }

    void TearDown() override {
        if (qdx::DBConn) qdx::DBConn->close();
        qdx::DBConn.reset();
        if (admin_ && !schema_.isEmpty()) admin_->execute(QStringLiteral("DROP SCHEMA ") + schema_ + QStringLiteral(" CASCADE"));
    }

    qdx::DbConnection& db() { return *qdx::DBConn; }
    QByteArray errorFile() const {
        QFile f(qdx::ErrFilePath);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QByteArray logFile() const {
        QFile f(qdx::LogFilePath);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir_;
    QString schema_;
    qdx::DbConnPtr admin_;
};

#define QDX_ON_BOTH_DATABASES(Suite) \
    INSTANTIATE_TEST_SUITE_P(Db, Suite, testing::Values(qdxtest::Db::SQLite, qdxtest::Db::PostgreSQL), qdxtest::dbName)

} // namespace qdxtest
