// Kitchen-port label documents built per second: a round of 20 labels (unit
// labels of split lines, whole lines, add-ons folded in, a set part) on
// SQLite and PostgreSQL through the whole frmL90.PrintKPort (header, totals,
// lines, list and strip numbers, marks, one page per label in the WINP35
// layout), kept in the control so nothing is sent; the bell is off. The
// marks are cleared between iterations (not timed) so every document draws
// new numbers. PostgreSQL runs when QDX_TEST_PG_* are set.
#include "data/connection.h"
#include "data/qdx6_settings.h"
#include "platform/settings_store.h"
#include "slips/kitchen/label_form.h"
#include "slips/kitchen/label_port.h"
#include "support/capture_printer.h"
#include "support/schema_db.h"
#include "kitchen_bench.h"

#include <benchmark/benchmark.h>

using namespace qdx;
using namespace qdxbench;

namespace {

// 20 labels: five lines of 2, two of 3, three of 1 (one with two add-ons),
// and a set part of 4 that takes one label.
void addRound(DbConnection& c) {
    struct Line {
        const char* name;
        double qty;
        const char* type;
    };
    const Line lines[] = {{"牛肉麵", 2, ""}, {"炒飯", 2, ""}, {"燙青菜", 2, ""}, {"滷肉飯", 2, ""}, {"貢丸湯", 2, ""},
                          {"珍奶", 3, ""},   {"紅茶", 3, ""},  {"雞排", 1, ""},   {"加蛋", 1, "A1"},  {"加起司", 2, "T1"},
                          {"鍋貼", 1, ""},   {"水餃", 1, ""},  {"套餐湯", 4, "PT"}};
    int listNo = 0;
    for (const Line& l : lines)
        c.execute(QStringLiteral("INSERT INTO ORDERI (OPDate, OrderPID, OrderTime, TblName, TblSeq, TypeNo, ListNo, ItemName, ItemType, "
                                 "Price, Qty, Amt, KPort, OrderUserID, RefKPType, Remark) "
                                 "VALUES (NULL, 'A1-1', '2026-12-14 12:30:00', 'A1', 1, 1, ?, ?, ?, 100, ?, ?, 'K1', 'U01', 'HOT', '少辣')"),
                  {++listNo, QString::fromUtf8(l.name), QString::fromUtf8(l.type), l.qty, l.qty * 100});
}

void buildLabels(benchmark::State& state, bool postgres) {
    const auto bench = openKitchenBench(state, postgres, QStringLiteral("qdx-lbench-"));
    if (!bench) return;
    addRound(*DBConn);
    // The bell off, in a settings folder of the run's own.
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", bench->db.work.path().toUtf8());
    SaveSetting(QStringLiteral("QDX6"), QStringLiteral("KP"), QStringLiteral("chkNoBell"), QStringLiteral("Y"));
    LabelPortArgs a{QStringLiteral("A1-1"), QStringLiteral("2026-12-14 12:30:00"), QStringLiteral("K1"), bench->queue.name(), QString(),
                    QStringLiteral("WINP35"), true};
    unloadLabelForm();
    for (auto _ : state) {
        if (!LabelPrintKPort(a) || labelForm().view().PageCount() != 20) {
            state.SkipWithError("the label document was not built");
            break;
        }
        state.PauseTiming();
        DBConn->execute(QStringLiteral("UPDATE ORDERI SET KSMark = NULL"));
        state.ResumeTiming();
    }
    unloadLabelForm();
    if (oldConfig.isNull()) qunsetenv("XDG_CONFIG_HOME");
    else qputenv("XDG_CONFIG_HOME", oldConfig);
    state.SetItemsProcessed(state.iterations());
}

void BM_LabelPort20SQLite(benchmark::State& state) { buildLabels(state, false); }
void BM_LabelPort20PostgreSQL(benchmark::State& state) { buildLabels(state, true); }

} // namespace

BENCHMARK(BM_LabelPort20SQLite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LabelPort20PostgreSQL)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
