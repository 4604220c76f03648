// Drawn item labels per second: 100 WINP35 labels (one call of 100 units
// with a note, a caption and the table footer) drawn on the label form's
// control and rendered to a PDF file, the whole document each iteration.
// No database: the footer parameter is not found and reads as empty.
#include "common/globals.h"
#include "platform/print_view.h"
#include "slips/kitchen/drawn_labels.h"
#include "slips/kitchen/label_form.h"
#include "slips/kitchen/label_port.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace qdx;

namespace {

void drawAndRender(benchmark::State& state) {
    QTemporaryDir dir;
    LabelForm& form = labelForm();
    form.PrintLabelFontSize = 12;
    PrintView& pv = form.view();
    DrawnLabelArgs a;
    a.count = 100;
    a.itemName = QStringLiteral("珍珠奶茶");
    a.price = QStringLiteral("55");
    a.priceCap = QStringLiteral("大");
    a.itemNote = QStringLiteral("外帶/少冰半糖");
    a.checkNo = QStringLiteral("12");
    a.totalCount = 100;
    a.tblName = QStringLiteral("A1");
    const QString pdf = dir.filePath(QStringLiteral("labels.pdf"));
    for (auto _ : state) {
        beginLabelDocument(pv, QString(), QStringLiteral("bench"), true);
        if (!drawLabels(QStringLiteral("WINP35"), form, a)) state.SkipWithError("layout failed");
        pv.EndDocument();
        if (!pv.writePdf(pdf)) state.SkipWithError("no PDF");
    }
    state.counters["labels/s"] = benchmark::Counter(100.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(drawAndRender)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
