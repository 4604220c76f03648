// A 40-line Big5 receipt with a QR code built into ESC/POS bytes, and bytes
// per second through a port channel to a file.
//
// `escpos_receipt_bench --receipts N` only builds N receipts and leaves, for
// counting instructions per receipt:
//   bench/escpos_receipt_callgrind.sh build/bench/escpos_receipt_bench
#include "core/cp950.h"
#include "common/fixed_width.h"
#include "devices/escpos_writer.h"
#include "devices/qr_code.h"
#include "platform/port_channel.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>

namespace qdxbench {

struct Item {
    QString name;
    int qty;
    int price;
};

const QList<Item>& items() {
    static const QList<Item> list = [] {
        const QString names[] = {QStringLiteral("牛肉麵"), QStringLiteral("滷肉飯(大)"), QStringLiteral("珍珠奶茶 半糖少冰"),
                                 QStringLiteral("燙青菜"), QStringLiteral("Iced Americano")};
        QList<Item> l;
        for (int i = 0; i < 40; ++i) l.append(Item{names[i % 5] + QString::number(i), 1 + i % 3, 35 + 15 * (i % 7)});
        return l;
    }();
    return list;
}

// Names arrive as text, as from the database: each is converted once.
__attribute__((noinline)) QByteArray buildReceipt(const QList<Item>& lines, const QString& url) {
    QByteArray out;
    out.reserve(4096);
    qdx::EscPosWriter w(out, qdx::PaperProfile::paper80());
    w.init().align(qdx::Align::Centre).line(QStringLiteral("琥珀霧港 餐廳")).align(qdx::Align::Left);
    int total = 0;
    for (const Item& it : lines) {
        const int amount = it.qty * it.price;
        total += amount;
        w.line(qdx::ColumnLine().left(it.name, 24).right(it.qty, 5).right(amount, 10));
    }
    w.line(qdx::ColumnLine().left(QStringLiteral("合計"), 29).right(total, 10));
    w.align(qdx::Align::Centre).qr(50, 6, 49, qdx::toCp950(qdx::URLEncode(url)).raw());
    w.feed(4).cut(qdx::CutForm::PartialGsV);
    return out;
}

const QString kUrl = QStringLiteral("https://order.example.tw/store/1234?table=A12&名稱=琥珀霧港");

} // namespace qdxbench

static void BM_Big5ReceiptWithQr(benchmark::State& state) {
    qsizetype bytes = 0;
    for (auto _ : state) {
        const QByteArray r = qdxbench::buildReceipt(qdxbench::items(), qdxbench::kUrl);
        bytes += r.size();
        benchmark::DoNotOptimize(r.constData());
    }
    state.SetBytesProcessed(bytes);
    state.counters["receipt_bytes"] = static_cast<double>(bytes) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Big5ReceiptWithQr)->Unit(benchmark::kMicrosecond);

namespace {

// A program folder whose ports.ini maps COM1 to a file.
struct PortHome {
    QTemporaryDir dir;
    PortHome() {
        QFile ini(dir.path() + QStringLiteral("/ports.ini"));
        ini.open(QIODevice::WriteOnly);
        ini.write(("[PORTS]\r\nCOM1=" + dir.path() + "/com1.bin\r\n").toUtf8());
        ini.close();
        qputenv("QDX_HOME", dir.path().toUtf8());
    }
};

} // namespace

// Writes of one size into a port channel kept open.
static void BM_PortChannelWrite(benchmark::State& state) {
    PortHome home;
    qdx::PortChannel ch(QStringLiteral("COM1"));
    if (!ch.open()) {
        state.SkipWithError("open failed");
        return;
    }
    const QByteArray chunk(state.range(0), 'x');
    qint64 written = 0;
    for (auto _ : state) {
        if (!ch.write(chunk)) {
            state.SkipWithError("write failed");
            break;
        }
        written += chunk.size();
        // Keep the file small: start over now and then.
        if (written % (64 << 20) < chunk.size()) ch.open();
    }
    state.SetBytesProcessed(written);
}
BENCHMARK(BM_PortChannelWrite)->Arg(64)->Arg(4096)->Arg(65536)->UseRealTime();

// One receipt per job: open (truncate), write, close, as the port routines do.
static void BM_PortChannelReceiptJob(benchmark::State& state) {
    PortHome home;
    const QByteArray receipt = qdxbench::buildReceipt(qdxbench::items(), qdxbench::kUrl);
    for (auto _ : state) {
        qdx::PortChannel ch(QStringLiteral("COM1"));
        if (!ch.open() || !ch.write(receipt) || !ch.finish()) {
            state.SkipWithError("port job failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * receipt.size());
}
BENCHMARK(BM_PortChannelReceiptJob)->Unit(benchmark::kMicrosecond)->UseRealTime();

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--receipts") == 0) {
        const long n = std::atol(argv[2]);
        qsizetype total = 0;
        qdxbench::items();   // the item list is built once, outside the count
        for (long i = 0; i < n; ++i) total += qdxbench::buildReceipt(qdxbench::items(), qdxbench::kUrl).size();
        std::printf("%ld receipts, %lld bytes each\n", n, static_cast<long long>(n ? total / n : 0));
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
