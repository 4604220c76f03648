// The drawn kitchen families on each kind of destination (raw 80 mm, raw
// 58 mm, a driver queue with an 80-mm roll, an A4 PDF queue): the list, the
// 58-mm list, the item strips and the pass list of one round, printed
// through real CUPS, read back from the dump and, on a receipt printer,
// from the raster it received. An 80-mm layout on a 58-mm roll is the
// user's mismatch: there only the log line is required.
#include "core/cp950.h"
#include "core/log.h"
#include "slips/kitchen/kitchen_list58.h"
#include "slips/kitchen/kitchen_port.h"
#include "slips/kitchen/pass_list.h"
#include "support/kitchen_fixture.h"
#include "support/paper_destinations.h"
#include "support/test_home.h"

#include <QFile>
#include <QTemporaryDir>

#include <functional>

using namespace qdx;
using namespace qdxtest;

namespace {

class FamilyPaper : public KitchenQueueTest {};

struct Family {
    const char* name;
    bool layout58;   // laid out for a 58-mm roll
    std::function<bool(const KitchenPortArgs&)> print;
};

} // namespace

TEST_P(FamilyPaper, EachKitchenFamilyLiesOnThePaperOfItsPrinter) {
    addOrder({});
    addRound(QStringLiteral("A1-1"), QString::fromLatin1(kTime),
             {{.name = "牛肉麵", .qty = 2, .price = 160, .refKPType = "K1"},
              {.name = "珍珠奶茶(少冰)", .qty = 3, .price = 55, .remark = "去冰", .refKPType = "K1"},
              {.name = "燙青菜", .price = 80, .refKPType = "K1"}});
    const Family families[] = {
        {"kitchen list", false, [](KitchenPortArgs a) { a.printList = QStringLiteral("Y"); a.printItem = QStringLiteral("N"); return PrintKPort(a); }},
        {"item strips", false, [](KitchenPortArgs a) { a.printList = QStringLiteral("N"); a.printItem = QStringLiteral("Y"); return PrintKPort(a); }},
        {"58-mm list", true, [](const KitchenPortArgs& a) { return PrintList58(a); }},
        {"pass list", false, [](const KitchenPortArgs& a) {
             PassListArgs p;
             p.orderPID = a.orderPID;
             p.orderTime = a.orderTime;
             p.printer = a.printer;
             p.listKPType = QStringLiteral("K");
             p.preview = false;
             return Print_KList(p);
         }},
    };
    CapturePrinter printer;
    QTemporaryDir ppds;
    for (const Destination& d : kDestinations) {
        const auto queue = makeDestinationQueue(d, printer, ppds);
        ASSERT_TRUE(queue->ok());
        for (const Family& f : families) {
            SCOPED_TRACE(std::string(f.name) + " on " + d.kind);
            QFile::remove(LogFilePath);
            const int dumpsBefore = int(dumps().size());
            const int jobsBefore = int(printer.jobs().size());
            KitchenPortArgs a = portArgs(QString(), QString(), false);
            a.printer = queue->name();
            ASSERT_TRUE(f.print(a));
            ASSERT_GT(int(dumps().size()), dumpsBefore) << "a document was drawn";
            ASSERT_TRUE(printer.waitForJobs(jobsBefore + 1));
            const QString dump = lastDump();
            const bool mismatch = !f.layout58 && d.rasterDots == 384;
            if (mismatch) {
                EXPECT_TRUE(fromCp950(QByteArrayView(readAll(LogFilePath))).contains(QStringLiteral("超出紙寬:")))
                    << "the log names what does not fit";
                continue;
            }
            expectOnPaper(dump, d);
            EXPECT_FALSE(fromCp950(QByteArrayView(readAll(LogFilePath))).contains(QStringLiteral("超出紙寬:")));
            if (d.rasterDots) expectRasterShowsAlignment(printer.jobs().last(), dump, d);
        }
    }
}

QDX_SCHEMA_DB_BACKENDS(FamilyPaper);
