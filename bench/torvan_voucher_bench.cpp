// Drink vouchers (the built-in text, a number drawn per voucher) written to
// a COM port mapped to a file, on a throw-away SQLite numbering table; the
// tenth-of-a-second waits of the voucher are taken out. Reported as
// tickets per second.
#include "bench_db.h"

#include "common/port_routines.h"
#include "data/qdx6_settings.h"
#include "slips/orders/tickets.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

static void BM_TorvanVoucherToFilePort(benchmark::State& state) {
    qdxbench::BenchDb db(false);
    if (!db.ok) {
        state.SkipWithError("no database");
        return;
    }
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("prog"));
    const QString prog = dir.path() + QStringLiteral("/prog");
    QFile ini(prog + QStringLiteral("/ports.ini"));
    ini.open(QIODevice::WriteOnly);
    ini.write(("[PORTS]\r\nCOM7=" + dir.path() + "/com7.bin\r\n").toUtf8());
    ini.close();
    qputenv("QDX_HOME", prog.toUtf8());
    qdx::OPDateNoBy = QStringLiteral("20261214");
    qdx::CurOPDate = QStringLiteral("2026/12/14");
    const qdx::DelaySleeper old = qdx::setDelaySleeper([](qint64) {});
    for (auto _ : state) {
        if (!qdx::Print_TK_TORVAN(QStringLiteral("COM7"))) {
            state.SkipWithError("voucher failed");
            break;
        }
    }
    qdx::setDelaySleeper(old);
    state.counters["tickets_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TorvanVoucherToFilePort)->Unit(benchmark::kMicrosecond)->UseRealTime();

BENCHMARK_MAIN();
