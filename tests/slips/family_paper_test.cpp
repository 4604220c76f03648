// The drawn kitchen families on each kind of destination (raw 80 mm, raw
// 58 mm, a driver queue with an 80-mm roll, an A4 PDF queue): the list, the
// 58-mm list, the item strips and the pass list of one round, printed
// through real CUPS, read back from the dump and, on a receipt printer,
// from the raster it received. An 80-mm layout on a 58-mm roll is the
// user's mismatch: the log names it, and the receipt printer prints it
// shrunk to its width. The drawn labels of a round (the order-round labels
// and the kitchen port's) on the label stock of the same destinations.
#include "core/cp950.h"
#include "core/log.h"
#include "slips/kitchen/kitchen_list58.h"
#include "slips/kitchen/kitchen_port.h"
#include "slips/kitchen/label_port.h"
#include "slips/kitchen/order_round_labels.h"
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
            // A job a document (the item strips are one a line): the last
            // job read must be this family's, not one still on its way.
            ASSERT_TRUE(printer.waitForJobs(jobsBefore + int(dumps().size()) - dumpsBefore));
            expectFamilyOnDestination(lastDump(), printer.jobs().last(), d, f.layout58 ? 48 : 72,
                                      fromCp950(QByteArrayView(readAll(LogFilePath))));
        }
    }
}

// The drawn labels of a round, one label a unit (2 + 3 + 1): the
// order-round labels of the label printer in two layouts and the labels of
// a kitchen port whose printer is a label printer, on the label
// stock of each destination: 30-mm labels cut from a roll, the
// driver's media on a driver queue.
TEST_P(FamilyPaper, DrawnLabelsLieOnTheLabelStockOfTheirPrinter) {
    // Table number 0: a take-away order, every line of it labelled.
    addOrder({.tblNo = 0});
    addRound(QStringLiteral("A1-1"), QString::fromLatin1(kTime),
             {{.name = "牛肉麵", .qty = 2, .price = 160, .refKPType = "K1"},
              {.name = "珍珠奶茶(少冰)", .qty = 3, .price = 55, .remark = "去冰", .refKPType = "K1"},
              {.name = "燙青菜", .price = 80, .refKPType = "K1"}});
    const struct {
        const char* name;
        int jobs;   // the kitchen port rings the printer's bell in a job of its own first
        std::function<bool(const QString& printer)> print;
    } families[] = {
        {"order-round labels WINP35", 1, [](const QString&) { return printlabel(QStringLiteral("A1"), QStringLiteral("1"), QString::fromLatin1(kTime), QStringLiteral("WINP35")); }},
        {"order-round labels WINP40", 1, [](const QString&) { return printlabel(QStringLiteral("A1"), QStringLiteral("1"), QString::fromLatin1(kTime), QStringLiteral("WINP40")); }},
        {"kitchen-port labels WINP40", 2, [](const QString& p) {
             return LabelPrintKPort({QStringLiteral("A1-1"), QString::fromLatin1(kTime), QStringLiteral("K1"), p, QString(), QStringLiteral("WINP40")});
         }},
    };
    CapturePrinter printer;
    QTemporaryDir ppds;
    for (const Destination& d : kDestinations) {
        const auto queue = makeDestinationQueue(d, printer, ppds);
        ASSERT_TRUE(queue->ok());
        setRegistry(QStringLiteral("txtLabelPrinter"), queue->name());
        for (const auto& f : families) {
            SCOPED_TRACE(std::string(f.name) + " on " + d.kind);
            QFile::remove(LogFilePath);
            const int dumpsBefore = int(dumps().size());
            const int jobsBefore = int(printer.jobs().size());
            ASSERT_TRUE(f.print(queue->name()));
            ASSERT_GT(int(dumps().size()), dumpsBefore) << "a document was drawn";
            ASSERT_TRUE(printer.waitForJobs(jobsBefore + f.jobs));
            if (f.jobs > 1) EXPECT_EQ(printer.jobs().at(jobsBefore), QByteArray("\x1b\x70\x30\x32\xfa", 5)) << "the bell, before the labels";
            expectLabelsOnPaper(lastDump(), d, 6);
            EXPECT_FALSE(fromCp950(QByteArrayView(readAll(LogFilePath))).contains(QStringLiteral("超出紙寬:")));
            if (d.rasterDots) {
                const Raster raster = decodeRaster(printer.jobs().last());
                EXPECT_EQ(raster.widthDots, d.rasterDots);
                // Each label keeps its length on the roll, blank foot and all.
                EXPECT_EQ(int(raster.rows.size()), qRound(6 * kRollLabelMm * 8)) << "six labels of " << kRollLabelMm << " mm";
            }
        }
    }
}

QDX_SCHEMA_DB_BACKENDS(FamilyPaper);
