// The drawn guest checks on each kind of destination (raw 80 mm, raw
// 58 mm, a driver queue with an 80-mm roll, an A4 PDF queue), printed
// through real CUPS from the check fixture on SQLite and PostgreSQL: the
// 80-mm check, the 58-mm check and the kitchen copy of the paged check,
// read back from the dump and, on a receipt printer, from the raster it
// received. The kitchen copy's foot follows its content on a roll and
// stays at the foot of a sheet.
#include "support/check_queue_fixture.h"

#include "core/cp950.h"
#include "core/log.h"
#include "slips/checks/check_entry.h"
#include "slips/checks/check_variant_entries.h"
#include "slips/checks/paged_check.h"
#include "slips/kitchen/kitchen_form.h"
#include "support/paper_destinations.h"
#include "support/test_home.h"

#include <QFile>
#include <QTemporaryDir>

#include <functional>

using namespace qdx;
using namespace qdxtest;

namespace {

class CheckPaper : public CheckQueueFixture {
protected:
    CheckPaper() : CheckQueueFixture("qdx-chkpaper-") {}
    void TearDown() override {
        unloadKitchenSlipForm();
        CheckQueueFixture::TearDown();
    }
};

struct CheckFamily {
    const char* name;
    double layoutMm;   // print width the layout's geometry needs
    std::function<bool(OrderPrintForm&, const QString& printer)> print;
};

} // namespace

TEST_P(CheckPaper, GuestChecksLieOnThePaperOfTheirPrinter) {
    addStandardCheck();
    addLine({{QStringLiteral("ItemName"), QString::fromUtf8("珍珠奶茶(少冰)")}, {QStringLiteral("Qty"), 3}, {QStringLiteral("Price"), 55},
             {QStringLiteral("Amt"), 165}});
    const CheckFamily families[] = {
        {"80-mm check", 72, [](OrderPrintForm& f, const QString& p) { return PrintCheckS1(f, p, kCheckNo, false, QString(), QString()); }},
        // Its item table (2760 twips) and rules start at the form's left
        // offset of 90 twips: they reach 2850 twips (50.3 mm), past the
        // 48 mm a 58-mm roll prints. The log says so, and the raster is
        // shrunk to the roll's 384 dots: the amounts end inside them.
        {"58-mm check", 50.3, [](OrderPrintForm& f, const QString& p) { return PrintCheck58S1(f, p, kCheckNo, false); }},
        {"kitchen copy of the paged check", 72,
         [](OrderPrintForm&, const QString& p) { return PrintCheckOnKitchenForm(kitchenSlipForm(), p, kCheckNo, false); }},
    };
    QTemporaryDir ppds;
    for (const Destination& d : kDestinations) {
        const auto queue = makeDestinationQueue(d, printer_, ppds);
        ASSERT_TRUE(queue->ok());
        for (const CheckFamily& f : families) {
            SCOPED_TRACE(std::string(f.name) + " on " + d.kind);
            QFile::remove(LogFilePath);
            const int dumpsBefore = int(dumps().size());
            const int jobsBefore = int(printer_.jobs().size());
            ASSERT_TRUE(run([&] { return f.print(*form_, queue->name()); })) << stderr_.toStdString();
            ASSERT_EQ(int(dumps().size()), dumpsBefore + 1) << "one document drawn";
            ASSERT_TRUE(printer_.waitForJobs(jobsBefore + 1));
            expectFamilyOnDestination(dumps().last(), printer_.jobs().last(), d, f.layoutMm, fromCp950(QByteArrayView(readAll(LogFilePath))));
        }
    }
}

// The kitchen copy puts the slip remark 200 twips above the end of the
// page. A roll's page has no end while it is drawn: there the remark comes
// right below the totals and the page ends with it, not 400 inches down;
// on a sheet it stays 200 twips above the foot of the page, on that page
// (the line is taller than 200 twips and once broke onto a sheet alone).
TEST_P(CheckPaper, KitchenCopyFootFollowsTheContentOnARollAndSitsAtTheFootOfASheet) {
    addStandardCheck();
    QTemporaryDir ppds;
    for (const Destination& d : {kDestinations[0], kDestinations[2], kDestinations[3]}) {
        SCOPED_TRACE(d.kind);
        const auto queue = makeDestinationQueue(d, printer_, ppds);
        ASSERT_TRUE(queue->ok());
        const int jobsBefore = int(printer_.jobs().size());
        ASSERT_TRUE(run([&] { return PrintCheckOnKitchenForm(kitchenSlipForm(), queue->name(), kCheckNo, false); })) << stderr_.toStdString();
        ASSERT_TRUE(printer_.waitForJobs(jobsBefore + 1));
        const PaperDump dump = parsePaperDump(dumps().last());
        ASSERT_FALSE(dump.items.isEmpty());
        const DumpItem& foot = dump.items.last();
        ASSERT_EQ(foot.text, QString::fromUtf8("謝謝光臨"));
        double above = 0;
        for (qsizetype i = 0; i + 1 < dump.items.size(); ++i) above = qMax(above, dump.items.at(i).y + dump.items.at(i).h);
        EXPECT_GE(foot.y, above) << "the foot comes after the content";
        if (d.rasterDots) {
            EXPECT_LE(foot.y - above, 200) << "right below the totals";
            EXPECT_NEAR(dump.height, foot.y + foot.h, 0.5) << "the page ends with the foot";
            EXPECT_LT(dump.height, 8000);
            EXPECT_GE(decodeRaster(printer_.jobs().last()).rows.size(), int(dump.height * 8 / kTwipsPerMm) - 8) << "the raster is that long";
            EXPECT_LE(decodeRaster(printer_.jobs().last()).rows.size(), int(dump.height * 8 / kTwipsPerMm) + 8);
        } else {
            EXPECT_NEAR(foot.y, dump.height - 200, 1.5) << "200 twips above the foot of the page";
            EXPECT_EQ(dump.pages, 1) << "the foot stays on the check's page, not on a sheet of its own";
        }
    }
}

QDX_SCHEMA_DB_BACKENDS(CheckPaper);
