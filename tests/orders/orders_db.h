// A fresh database with the suite's schema for one test, on each backend of
// the shared test database (SQLite file, PostgreSQL schema of its own), made
// the shared connection; the log and error files go to a temp folder.
#pragma once

#include "common/log.h"
#include "data/connection.h"
#include "data/dialect.h"
#include "data/schema.h"
#include "support/test_database.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace qdxtest {

class OrdersDb : public testing::TestWithParam<QString> {
protected:
    void SetUp() override {
        database_ = std::make_unique<TestDatabase>(GetParam());
        if (!database_->available()) GTEST_SKIP() << qPrintable(database_->whyNot());
        ASSERT_TRUE(dir_.isValid());
        qdx::LogFilePath = dir_.filePath(QStringLiteral("test.log"));
        qdx::ErrFilePath = dir_.filePath(QStringLiteral("test.err"));
        qdx::DbConnPtr conn = qdx::newConnection();
        conn->open(database_->connString(), 9, 0);
        qdx::DBConn = conn;
        qdx::SetDBType(conn.get(), database_->connString());
        qdx::createSchema(*conn);
    }

    void TearDown() override {
        qdx::DBConn.reset();
        database_.reset();
    }

    qdx::DbConnection& db() { return *qdx::DBConn; }
    QByteArray errorFile() const { return readFile(qdx::ErrFilePath); }
    QByteArray logFile() const { return readFile(qdx::LogFilePath); }

private:
    static QByteArray readFile(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    std::unique_ptr<TestDatabase> database_;
    QTemporaryDir dir_;
};

#define QDX_ON_BOTH_DATABASES(Suite)                                                                   \
    INSTANTIATE_TEST_SUITE_P(Backends, Suite, testing::ValuesIn(qdxtest::backendNames()),             \
                             [](const testing::TestParamInfo<QString>& i) { return i.param.toStdString(); })

} // namespace qdxtest
