// Labels encoded and written per second through a port mapped to a file,
// with the waits off (Delay's sleeper does nothing): L90P35 labels on a
// number opened once by openport, and BL_50X55 jobs of ten labels, each
// opening, writing and closing the port as a caller's call does.
#include "common/port_routines.h"
#include "core/ui.h"
#include "devices/escpos_writer.h"
#include "devices/port_files.h"
#include "slips/kitchen/label_streams.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace qdx;

namespace {

struct PortFile {
    QTemporaryDir dir;
    PortFile() {
        setDelaySleeper([](qint64) {});
        qputenv("QDX_HOME", dir.path().toLocal8Bit());
        QFile ini(dir.path() + QStringLiteral("/ports.ini"));
        ini.open(QIODevice::WriteOnly);
        ini.write(("[PORTS]\r\nLPT3=" + dir.path() + "/labels.bin\r\n").toLocal8Bit());
    }
    ~PortFile() { setDelaySleeper(nullptr); }
};

void BM_L90P35LabelsThroughFilePort(benchmark::State& state) {
    PortFile port;
    int fno = 0;
    if (!openport(QStringLiteral("LPT3"), fno)) {
        state.SkipWithError("port did not open");
        return;
    }
    TextLabelArgs a;
    a.count = 1;
    a.itemName = QStringLiteral("珍珠奶茶");
    a.priceCap = QStringLiteral("大杯");
    a.price = QStringLiteral("55");
    a.remark = QStringLiteral("少冰半糖");
    a.checkNo = QStringLiteral("1001");
    a.totalCount = 20;
    a.tblName = QStringLiteral("A1");
    a.slipRemark = QStringLiteral("謝謝光臨");
    EscPosWriter w(*portFile(fno), PaperProfile::label());
    for (auto _ : state) {
        a.printCount = int(state.iterations() % 20);
        writeL90P35(w, a, [](double) {});
    }
    ClosePortFile(fno);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_L90P35LabelsThroughFilePort);

void BM_BL50X55JobsOfTenThroughFilePort(benchmark::State& state) {
    PortFile port;
    for (auto _ : state) {
        if (!BL_50X55(10, QStringLiteral("阿里山高山烏龍冷泡茶"), QStringLiteral("120"), QStringLiteral("4710001234567"),
                      QStringLiteral("烏龍茶葉、水"), QStringLiteral("冷藏保存"), QStringLiteral("開封後請盡快飲用"),
                      QStringLiteral("2026/12/14"), QStringLiteral("2026/12/21"), QStringLiteral("LPT3"))) {
            state.SkipWithError("job failed");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * 10);
}
BENCHMARK(BM_BL50X55JobsOfTenThroughFilePort);

} // namespace
BENCHMARK_MAIN();
