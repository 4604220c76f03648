// Cost of the routines every receipt line goes through: a money amount in
// "#,##0", a date code, and a fixed-width column of Chinese text; and of
// reading a connection string, which every connect does.
#include "common/conn_string.h"
#include "common/fixed_width.h"
#include "common/format.h"

#include <QDateTime>
#include <benchmark/benchmark.h>

using namespace qdx;

static void BM_FormatMoney(benchmark::State& state) {
    const QString code = QStringLiteral("#,##0");
    double v = 1234567.5;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FormatNumber(v, code));
        v += 1.25;
    }
}
BENCHMARK(BM_FormatMoney);

static void BM_FormatDate(benchmark::State& state) {
    const QDateTime t(QDate(2023, 6, 13), QTime(14, 5, 9));
    const QString code = QStringLiteral("YYYY/MM/DD hh:mm:ss");
    for (auto _ : state) benchmark::DoNotOptimize(FormatDate(t, code));
}
BENCHMARK(BM_FormatDate);

static void BM_AlignLeftChinese(benchmark::State& state) {
    const QString name = QStringLiteral("招牌牛肉麵(大碗)加蛋");
    for (auto _ : state) benchmark::DoNotOptimize(AlignLeft(name, 20));
}
BENCHMARK(BM_AlignLeftChinese);

// A 40-line receipt body: name column, quantity and amount per line.
static void BM_ReceiptLines(benchmark::State& state) {
    const QString name = QStringLiteral("招牌牛肉麵(大碗)");
    const QString code = QStringLiteral("#,##0");
    for (auto _ : state) {
        QString body;
        for (int i = 0; i < 40; ++i)
            body += AlignLeft(name, 24) + AlignRight(plainNumber(i % 3 + 1), 4) + AlignRight(FormatNumber(150.0 * i, code), 11) + u'\n';
        benchmark::DoNotOptimize(body);
    }
}
BENCHMARK(BM_ReceiptLines);

// A connection string as long as the argument, read as every connect reads
// it: the cost must grow with the length, not with its square.
static void BM_ParseLongConnString(benchmark::State& state) {
    const QString s = QStringLiteral("Provider=SQLite3;Data Source=QDX6.db;Extended Properties=") +
                      QString(state.range(0), QLatin1Char('x')) + QStringLiteral(";Pwd={a;b};");
    for (auto _ : state) {
        benchmark::DoNotOptimize(qdx::parseConnString(s));
        benchmark::DoNotOptimize(qdx::HidePassword(s));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ParseLongConnString)->RangeMultiplier(4)->Range(1 << 10, 1 << 18)->Complexity();

BENCHMARK_MAIN();
