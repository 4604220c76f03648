// Guest checks of 40 lines written to a port mapped to a file (ports.ini),
// per layout, and the standard one to the file by its path: port test, open, the check read and written piece by piece,
// close. The 500 ms wait after ESC @ is left out through the Delay seam.
// SQLite.
#include "bench_check.h"
#include "bench_db.h"

#include "common/globals.h"
#include "common/port_routines.h"
#include "data/qdx6_settings.h"
#include "platform/qt_app.h"
#include "slips/checks/check_port.h"
#include "slips/orders/print_form.h"

#include <benchmark/benchmark.h>

#include <QDate>
#include <QFile>
#include <QFileInfo>

namespace qdxbench {
namespace {

void fillPortCheck(int lines) {
    setCheckSettings();
    qdx::PrintCheckSort = QStringLiteral("N");
    qdx::DbConnection& c = *qdx::DBConn;
    addCheckRow(c, lines);
    QList<QVariantList> rows;
    for (int i = 0; i < lines; ++i)
        rows.append({QStringLiteral("A12-3"), QStringLiteral("A12"), QStringLiteral("3"), QStringLiteral("12:%1:00").arg(i % 60, 2, 10, QLatin1Char('0')),
                     i + 1, QStringLiteral("牛肉麵加大份量特製湯頭%1").arg(i % 7), 150, 1, i % 10 == 9 ? 0 : 150, kCheckNo});
    c.insertRows(QStringLiteral("ORDERI"),
                 {QStringLiteral("OrderPID"), QStringLiteral("TblName"), QStringLiteral("TblSeq"), QStringLiteral("OrderTime"),
                  QStringLiteral("ListNo"), QStringLiteral("ItemName"), QStringLiteral("Price"), QStringLiteral("Qty"),
                  QStringLiteral("Amt"), QStringLiteral("RefCheckNo")},
                 rows);
}

// Arguments: the layout (0 STD, 1 INV, 2 ENG) and the target (0 the port
// word COM3, 1 the file's path; both held for the job by the same lock).
void BM_PortCheckToFile(benchmark::State& state) {
    BenchDb db(false);
    if (!db.ok) return state.SkipWithError("database not available");
    const QString home = db.work.filePath(QStringLiteral("prog"));
    QDir().mkpath(home);
    const QString target = db.work.filePath(QStringLiteral("com3.out"));
    QFile ini(home + QStringLiteral("/ports.ini"));
    if (!ini.open(QIODevice::WriteOnly)) return state.SkipWithError("no ports.ini");
    ini.write(("[PORTS]\r\nCOM3=" + target + "\r\n").toUtf8());
    ini.close();
    qputenv("QDX_HOME", QFile::encodeName(home));
    fillPortCheck(40);
    const auto oldSleeper = qdx::setDelaySleeper([](qint64) {});
    static const char* const layouts[] = {"STD", "INV", "ENG"};
    const qdx::PortCheckPolicy& policy = qdx::portCheckPolicy(QLatin1String(layouts[state.range(0)]));
    bool ok = true;
    const QString port = state.range(1) == 0 ? QStringLiteral("COM3") : target;
    for (auto _ : state) ok = qdx::printPortCheck(qdx::defaultOrderPrintForm(), policy, port, kCheckNo, QString()) && ok;
    qdx::setDelaySleeper(oldSleeper);
    if (!ok) state.SkipWithError("a check was not written");
    state.counters["bytes"] = static_cast<double>(QFileInfo(target).size());
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

} // namespace
} // namespace qdxbench

BENCHMARK(qdxbench::BM_PortCheckToFile)
    ->ArgNames({"std0_inv1_eng2", "port0_path1"})
    ->Args({0, 0})->Args({1, 0})->Args({2, 0})->Args({0, 1})
    ->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    qdx::setProcessArgs(argc, argv);
    qdx::ensureApplication();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
