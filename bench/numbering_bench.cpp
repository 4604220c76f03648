// Document numbers drawn per second on SQLite and PostgreSQL, through one
// connection and through two connections taking turns (two stations).
// PostgreSQL runs when QDX_TEST_PG_HOST/PORT/DB/USER/PASSWORD are set (see
// scripts/services.sh); it works in a schema of its own, dropped at the end.
#include "common/log.h"
#include "data/connection.h"
#include "data/dialect.h"
#include "data/numbering.h"
#include "data/schema.h"

#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <unistd.h>

using namespace qdx;

namespace {

QString env(const char* name, const char* def = "") {
    const QString v = qEnvironmentVariable(name);
    return v.isEmpty() ? QString::fromLatin1(def) : v;
}

QString pgString(const QString& schema) {
    QString s = QStringLiteral("Driver={PostgreSQL Unicode};Server=%1;Port=%2;Database=%3;Uid=%4;Pwd={%5};")
                    .arg(env("QDX_TEST_PG_HOST"), env("QDX_TEST_PG_PORT", "5432"), env("QDX_TEST_PG_DB"), env("QDX_TEST_PG_USER"),
                         env("QDX_TEST_PG_PASSWORD"));
    if (!schema.isEmpty()) s += QStringLiteral("Schema=") + schema + QLatin1Char(';');
    return s;
}

// A database with the schema for one benchmark run.
struct BenchDb {
    explicit BenchDb(bool postgres) : postgres_(postgres) {
        ErrFilePath = dir_.path() + QStringLiteral("/bench.err");
        LogFilePath = dir_.path() + QStringLiteral("/bench.log");
        if (postgres) {
            schema_ = QStringLiteral("qdxb_%1_%2").arg(::getpid()).arg(QRandomGenerator::global()->generate() & 0xffffff, 6, 16, QLatin1Char('0'));
            DbConnPtr admin;
            if (!ConnectADO(pgString(QString()), admin)) return;
            admin->execute(QStringLiteral("CREATE SCHEMA ") + schema_);
            connStr_ = pgString(schema_);
        } else {
            connStr_ = QStringLiteral("Provider=SQLite3;Data Source=") + dir_.path() + QStringLiteral("/bench.db;");
        }
        if (!ConnectADO(connStr_, DBConn)) return;
        SetDBType(DBConn.get(), connStr_);
        createSchema(*DBConn);
        ok_ = true;
    }
    ~BenchDb() {
        DBConn.reset();
        if (postgres_ && !schema_.isEmpty()) {
            DbConnPtr admin;
            if (ConnectADO(pgString(QString()), admin)) admin->execute(QStringLiteral("DROP SCHEMA ") + schema_ + QStringLiteral(" CASCADE"));
        }
    }
    bool postgres_;
    bool ok_ = false;
    QTemporaryDir dir_;
    QString schema_, connStr_;
};

void drawNumbers(benchmark::State& state, bool postgres) {
    if (postgres && env("QDX_TEST_PG_HOST").isEmpty()) {
        state.SkipWithError("QDX_TEST_PG_HOST not set");
        return;
    }
    BenchDb db(postgres);
    if (!db.ok_) {
        state.SkipWithError("database not available");
        return;
    }
    std::vector<DbConnPtr> stations{DBConn};
    for (int i = 1; i < state.range(0); ++i) {
        DbConnPtr c;
        if (!ConnectADO(db.connStr_, c)) {
            state.SkipWithError("second connection failed");
            return;
        }
        stations.push_back(c);
    }
    qint64 n = 0, last = 0;
    QString text;
    size_t turn = 0;
    for (auto _ : state) {
        DBConn = stations[turn++ % stations.size()];
        if (!getXXNo(QStringLiteral("O"), QStringLiteral("20260105"), n, text)) {
            state.SkipWithError("no number drawn");
            break;
        }
        if (n != last + 1) {
            state.SkipWithError("a number was skipped or repeated");
            break;
        }
        last = n;
    }
    DBConn = stations.front();
    state.SetItemsProcessed(state.iterations());
    state.counters["connections"] = static_cast<double>(stations.size());
}

void BM_DrawNumberSQLite(benchmark::State& state) { drawNumbers(state, false); }
void BM_DrawNumberPostgreSQL(benchmark::State& state) { drawNumbers(state, true); }

} // namespace

BENCHMARK(BM_DrawNumberSQLite)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_DrawNumberPostgreSQL)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond)->UseRealTime();

BENCHMARK_MAIN();
