// A throw-away SQLite or PostgreSQL database of the test support, with the
// schema, made the shared connection for one benchmark run; log and error
// files in a temporary folder.
#pragma once

#include "core/log.h"
#include "data/connection.h"
#include "support/schema_db.h"

#include <QTemporaryDir>

namespace qdxbench {

struct BenchDb {
    QTemporaryDir work;
    qdxtest::TestDatabase db;
    bool ok = false;

    explicit BenchDb(bool pg) : db(pg ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite")) {
        qdx::LogFilePath = work.filePath(QStringLiteral("bench.log"));
        qdx::ErrFilePath = work.filePath(QStringLiteral("bench.err"));
        ok = qdxtest::openWithSchema(db);
    }
    ~BenchDb() { qdx::DBConn.reset(); }
};

} // namespace qdxbench
