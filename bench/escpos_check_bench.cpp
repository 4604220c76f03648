// ESC/POS guest checks of 40 lines built into bytes: the stream engine
// alone (the check read once), and read and built each time (reader
// included), for the 39-column check and the RAW 58-mm check. SQLite.
//
// `escpos_check_bench --checks N` only builds N checks of the 39-column
// layout from one read check and leaves, for escpos_check_callgrind.sh.
#include "bench_check.h"
#include "bench_db.h"

#include "common/format_settings.h"
#include "common/globals.h"
#include "data/qdx6_settings.h"
#include "slips/checks/check_escpos.h"

#include <benchmark/benchmark.h>

#include <QDate>

#include <cstdio>
#include <cstring>

namespace qdxbench {

// Writes through the shared connection, so a BenchDb must already be open; it adds the check row
// and `lines` order lines of 150, where every tenth line (i = 9, 19, …) keeps its price but has
// amount 0.
void fillCheck(int lines) {
    setCheckSettings();
    qdx::CurPOSID = QStringLiteral("WS01");
    qdx::CorpName = QStringLiteral("好吃公司");
    qdx::DbConnection& c = *qdx::DBConn;
    addCheckRow(c, lines);
    QList<QVariantList> rows;
    for (int i = 0; i < lines; ++i) {
        const bool free = i % 10 == 9;
        // Values follow the column list given to insertRows; minutes cycle 00 to 59, ListNo starts
        // at 1, every fourth line from i = 1 is type S2, and the long item name cycles through
        // seven variants.
        rows.append({QStringLiteral("A12-3"), QStringLiteral("A12"), QStringLiteral("3"), QStringLiteral("12:%1:00").arg(i % 60, 2, 10, QLatin1Char('0')),
                     i + 1, QStringLiteral("牛肉麵加大份量特製湯頭%1").arg(i % 7), i % 4 == 1 ? QStringLiteral("S2") : QString(), 150, 1,
                     free ? 0 : 150, kCheckNo, QStringLiteral("K1")});
    }
    // Twelve columns, one for each value of a row, all in one call.
    c.insertRows(QStringLiteral("ORDERI"),
                 {QStringLiteral("OrderPID"), QStringLiteral("TblName"), QStringLiteral("TblSeq"), QStringLiteral("OrderTime"),
                  QStringLiteral("ListNo"), QStringLiteral("ItemName"), QStringLiteral("ItemType"), QStringLiteral("Price"),
                  QStringLiteral("Qty"), QStringLiteral("Amt"), QStringLiteral("RefCheckNo"), QStringLiteral("RefKPType")},
                 rows);
}

// noinline keeps the build a distinct function, so the per-call count of the --checks mode can
// find it.
__attribute__((noinline)) QByteArray buildCheck(const qdx::GuestCheck& check, const qdx::EscPosCheckPolicy& policy,
                                                const qdx::EscPosCheckSettings& settings) {
    // The bytes hold the policy's opening pieces followed by the check; they are joined with CR LF
    // when the policy's line end asks for it, else with LF.
    qdx::CheckPieces all = qdx::escPosCheckOpening(policy);
    all.append(qdx::buildEscPosCheck(check, policy, settings));
    return all.bytes(policy.lineEnd == qdx::LineEnd::CrLf ? QByteArrayView("\r\n", 2) : QByteArrayView("\n", 1));
}

void run(benchmark::State& state, bool withReader) {
    BenchDb db(false);
    if (!db.ok) return state.SkipWithError("database not available");
    fillCheck(40);
    // The raw58 argument picks the policy: 0 gives "VSPDC" (the 39-column check), 1 gives "58mm".
    const qdx::EscPosCheckPolicy& policy = qdx::escPosCheckPolicy(state.range(0) ? QStringLiteral("58mm") : QStringLiteral("VSPDC"));
    const qdx::EscPosCheckSettings settings = qdx::loadEscPosCheckSettings(policy);
    // Both benchmarks read with the vspdc layout; this first read also skips the run before timing
    // when the check is missing.
    const qdx::GuestCheck once = qdx::readGuestCheck(kCheckNo, qdx::vspdcLayout());
    if (!once.found) return state.SkipWithError("check not read");
    qint64 bytes = 0;
    for (auto _ : state) {
        // With the reader, the check comes from the database on every iteration, so the gap
        // between the two benchmarks is the reader's cost.
        const QByteArray b = withReader ? buildCheck(qdx::readGuestCheck(kCheckNo, qdx::vspdcLayout()), policy, settings)
                                        : buildCheck(once, policy, settings);
        bytes = b.size();
        benchmark::DoNotOptimize(b.data());
    }
    // The size of the last build is reported.
    state.counters["bytes"] = static_cast<double>(bytes);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

void BM_BuildEscPosCheck(benchmark::State& state) { run(state, false); }
void BM_ReadAndBuildEscPosCheck(benchmark::State& state) { run(state, true); }

// Each benchmark runs twice, with raw58 = 0 and raw58 = 1.
BENCHMARK(BM_BuildEscPosCheck)->ArgName("raw58")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadAndBuildEscPosCheck)->ArgName("raw58")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace qdxbench

int main(int argc, char** argv) {
    // Needs exactly two arguments; Google Benchmark is not started in this mode.
    if (argc == 3 && std::strcmp(argv[1], "--checks") == 0) {
        // A non-numeric count reads as 0, so no checks are built and the average prints as 0.
        const long n = std::strtol(argv[2], nullptr, 10);
        qdxbench::BenchDb db(false);
        if (!db.ok) return 1;
        qdxbench::fillCheck(40);
        const qdx::EscPosCheckPolicy& policy = qdx::escPosCheckPolicy(QStringLiteral("VSPDC"));
        const qdx::EscPosCheckSettings settings = qdx::loadEscPosCheckSettings(policy);
        const qdx::GuestCheck check = qdx::readGuestCheck(qdxbench::kCheckNo, qdx::vspdcLayout());
        long long total = 0;
        for (long i = 0; i < n; ++i) total += qdxbench::buildCheck(check, policy, settings).size();
        std::printf("%ld checks, %lld bytes each\n", n, static_cast<long long>(n ? total / n : 0));
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
