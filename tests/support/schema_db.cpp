#include "support/schema_db.h"

#include "common/cp950.h"
#include "common/log.h"
#include "common/ui.h"
#include "data/connection.h"
#include "data/dialect.h"
#include "data/generic_queries.h"
#include "data/schema.h"

namespace qdxtest {

void SchemaDbTest::SetUp() {
    db_ = std::make_unique<TestDatabase>(GetParam());
    if (!db_->available()) GTEST_SKIP() << qPrintable(db_->whyNot());
    qdx::LogFilePath = home_.path(QStringLiteral("prog/QDXPrintSlip.log"));
    qdx::ErrFilePath = home_.path(QStringLiteral("prog/QDXPrintSlip.Err"));
    qunsetenv("QDX_ANSWER");
    qunsetenv("QDX_NOW");
    qdx::resetScriptedAnswers();
    ASSERT_TRUE(qdx::ConnectADO(db_->connString(), qdx::DBConn)) << qPrintable(errText());
    qdx::SetDBType(qdx::DBConn.get(), db_->connString());
    qdx::createSchema(*qdx::DBConn);
}

void SchemaDbTest::TearDown() {
    qunsetenv("QDX_ANSWER");
    qunsetenv("QDX_NOW");
    qdx::resetScriptedAnswers();
    qdx::DBConn.reset();
    db_.reset();
}

QString SchemaDbTest::logText() const { return qdx::fromCp950(readAll(qdx::LogFilePath)); }
QString SchemaDbTest::errText() const { return qdx::fromCp950(readAll(qdx::ErrFilePath)); }

qint64 SchemaDbTest::count(const QString& sql, const QVariantList& values) const { return qdx::GetRecCount(sql, values); }

} // namespace qdxtest
