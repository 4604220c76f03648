// The drawn order slip and packing slip on each kind of destination (raw
// 80 mm, raw 58 mm, a driver queue with an 80-mm roll, an A4 PDF queue),
// printed through real CUPS from the layout kit's sample shop on SQLite and
// PostgreSQL, read back from the dump and, on a receipt printer, from the
// raster it received. Both are 80-mm layouts: on a 58-mm roll only the log
// line naming what does not fit is required.
#include "order_slip_fixture.h"

#include "slips/orders/packing_slip.h"
#include "support/paper_destinations.h"

#include <QFile>
#include <QTemporaryDir>

#include <functional>

using namespace qdx;
using namespace qdxtest;

namespace {

class OrderPaper : public OrderSlipTest {};

struct OrderFamily {
    const char* name;
    const char* printerKey;   // QDX6/KP key naming its printer
    std::function<bool(OrderPrintForm&)> print;
};

} // namespace

TEST_P(OrderPaper, OrderAndPackingSlipsLieOnThePaperOfTheirPrinter) {
    kp("chkPrintOrderTotal", QStringLiteral("Y"));
    // Table number 0 is a take-away order: every line of it is packed.
    order(QStringLiteral("0-1"), QStringLiteral("0"), 2, QString::fromUtf8("少辣"), 1, 0);
    lines(QStringLiteral("0-1"), QStringLiteral("10:05:33"),
          {{"牛肉麵", "", 2, 120, 240, "", "去蔥"}, {"珍珠奶茶(少冰)", "", 3, 55, 165, "大"}, {"燙青菜", "", 1, 80, 80}});
    const OrderFamily families[] = {
        {"order slip", "OPrinter",
         [this](OrderPrintForm& f) { return PrintOrderS1(f, round(QStringLiteral("0-1"), QStringLiteral("10:05:33"))); }},
        {"packing slip", "PackPrinter", [](OrderPrintForm& f) {
             PackSlipArgs a;
             a.tblName = QStringLiteral("0");
             a.tblSeq = QStringLiteral("1");
             a.orderTime = QStringLiteral("10:05:33");
             return PrintPack(f, a);
         }},
    };
    CapturePrinter printer;
    QTemporaryDir ppds;
    for (const Destination& d : kDestinations) {
        const auto queue = makeDestinationQueue(d, printer, ppds);
        ASSERT_TRUE(queue->ok());
        for (const OrderFamily& f : families) {
            SCOPED_TRACE(std::string(f.name) + " on " + d.kind);
            kp(f.printerKey, queue->name());
            QFile::remove(LogFilePath);
            const int jobsBefore = int(printer.jobs().size());
            kit().clearDumps();
            ASSERT_TRUE(f.print(*form_)) << qPrintable(errText() + logText());
            ASSERT_TRUE(printer.waitForJobs(jobsBefore + 1));
            expectFamilyOnDestination(lastDump(), printer.jobs().last(), d, 72, logText());
        }
    }
}

QDX_LAYOUT_BACKENDS(OrderPaper);
