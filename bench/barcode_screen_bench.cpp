// The payment barcode screen: one showing's document (the two CS2 codes
// with their bars and readable lines) built, and built and rendered as the
// window shows it (the page image at the screen's zoom).
#include "platform/print_render.h"
#include "platform/qt_app.h"
#include "slips/checks/barcode_screen.h"

#include <benchmark/benchmark.h>

using namespace qdx;

namespace {

const QStringList& codes() {
    static const QStringList c = paymentCodeTexts({QStringLiteral("CS2"), QStringLiteral("123")}, 456, QStringLiteral("K01A01-0078"),
                                                  QStringLiteral("2024/01/05"), QStringLiteral("WS01"));
    return c;
}

void BM_BarcodeScreenDocument(benchmark::State& state) {
    BarcodeScreen screen;
    for (auto _ : state) {
        screen.drawCodes(25, codes());
        benchmark::DoNotOptimize(screen.view().document().pages.size());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BarcodeScreenDocument);

void BM_BarcodeScreenDocumentRendered(benchmark::State& state) {
    ensureApplication();
    BarcodeScreen screen;
    for (auto _ : state) {
        screen.drawCodes(25, codes());
        const QImage page = renderPageImage(screen.view().document(), 1, 96 * 0.8);
        benchmark::DoNotOptimize(page.constBits());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BarcodeScreenDocumentRendered);

} // namespace

BENCHMARK_MAIN();
