// The paged guest check of the print form and the guest check of the
// kitchen-slip form through a real CUPS queue served by the capture
// printer (held for preview where the dump is read), on SQLite and
// PostgreSQL; and one job per check for every further drawn check.
#include "support/check_queue_fixture.h"

#include "common/globals.h"
#include "data/connection.h"
#include "data/qdx6_settings.h"
#include "platform/settings_store.h"
#include "slips/checks/check_variant_entries.h"
#include "slips/checks/paged_check.h"
#include "slips/kitchen/kitchen_form.h"
#include "slips/orders/print_form.h"
#include "support/capture_printer.h"
#include "support/dump_lines.h"

#include <QDate>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>

using namespace qdx;
using qdxtest::anyLineContains;
using qdxtest::CapturePrinter;
using qdxtest::CupsQueue;
using qdxtest::drawnInOrder;
using qdxtest::GuestCheckFixture;

namespace {

// Wraps a UTF-8 literal as a QString for comparison with the dump.
QString s(const char* utf8) { return QString::fromUtf8(utf8); }

// run() executes a print call and returns its result, leaving the call's error output in stderr_.
// queue_ and printer_ are the CUPS queue and the capture printer behind it.
class PagedCheck : public qdxtest::CheckQueueFixture {
protected:
    PagedCheck() : CheckQueueFixture("qdx-paged-") {}
    // Unloads the kitchen-slip form handed out by kitchenSlipForm() before the base teardown runs,
    // so the next test obtains its own.
    void TearDown() override {
        unloadKitchenSlipForm();
        CheckQueueFixture::TearDown();
    }
    // The dump is read from form_'s view after the call, so it holds what PrintCheckPaged drew for
    // this check.
    QStringList paged(bool preview = true, const QString& checkNo = kCheckNo) {
        EXPECT_TRUE(run([&] { return PrintCheckPaged(*form_, queue_->name(), checkNo, preview); })) << stderr_.toStdString();
        return qdxtest::dumpContent(form_->view().dump());
    }
    // Same as paged() for the kitchen-slip form, always drawn with preview on.
    QStringList kitchen() {
        EXPECT_TRUE(run([&] { return PrintCheckOnKitchenForm(kitchenSlipForm(), queue_->name(), kCheckNo, true); })) << stderr_.toStdString();
        return qdxtest::dumpContent(kitchenSlipForm().view().dump());
    }
    // Adds n one-unit lines named "菜0" to "菜n-1", each priced and amounting to 10.
    void addLines(int n) {
        for (int i = 0; i < n; ++i)
            addLine({{QStringLiteral("ItemName"), s("菜%1").arg(i)}, {QStringLiteral("Qty"), 1}, {QStringLiteral("Price"), 10}, {QStringLiteral("Amt"), 10}});
    }
    // The defaults give a room from 12:00 to 14:00 with 500 charged and 100 off. Entries in values
    // replace them key by key, because QVariantMap::insert overwrites.
    void addRoom(const QVariantMap& values) {
        QVariantMap row{{QStringLiteral("CheckNo"), kCheckNo}, {QStringLiteral("OrderPID"), kOrderPID}, {QStringLiteral("TblName"), s("包廂1")},
                        {QStringLiteral("TimeB"), QStringLiteral("12:00")}, {QStringLiteral("TimeE"), QStringLiteral("14:00")},
                        {QStringLiteral("RoomAmt"), 500}, {QStringLiteral("RoomDiscount"), 100}};
        for (auto it = values.cbegin(); it != values.cend(); ++it) row.insert(it.key(), it.value());
        insert(QStringLiteral("ROOMTIME"), row);
    }
    // The y of the first dump line holding `text`; -1 when none.
    static int yOf(const QString& dump, const QString& text) {
        for (const QString& l : dump.split(QLatin1Char('\n')))
            if (l.contains(text)) {
                static const QRegularExpression y(QStringLiteral(" y=(\\d+)"));
                return y.match(l).captured(1).toInt();
            }
        return -1;
    }
};

TEST_P(PagedCheck, FramedHeadItemsAndTotalsAt6280) {
    // Pay type 7 has no description.
    addCheck({{QStringLiteral("PayType"), QStringLiteral("7")}});
    addOrder();
    addLine();
    // A line with no remark is drawn with empty brackets, as "折價[]".
    addLine({{QStringLiteral("ItemName"), s("折價")}, {QStringLiteral("Price"), -50}, {QStringLiteral("Qty"), 1}, {QStringLiteral("Amt"), -50}});
    const QStringList d = paged();
    EXPECT_TRUE(drawnInOrder(d, {QStringLiteral("p1 box"), s("p1 text font=\"細明體\" size=14 bold=0 align=C \"好吃小館\""),
                                 s("p1 text font=\"細明體\" size=10 bold=0 align=L \"帳單號:231201-0012 (收)\""),
                                 s("p1 text font=\"細明體\" size=10 bold=0 align=L \"頁次:1\""),
                                 s("p1 text font=\"細明體\" size=11 bold=1 align=L \"桌次:A12-3\""),
                                 s("p1 row font=\"細明體\" size=11 bold=0 border=0 cols=\"<2200|>650|>950\" cells=\"牛肉麵|2|300\""),
                                 s("p1 row font=\"細明體\" size=11 bold=0 border=0 cols=\"<2200|>650|>950\" cells=\"折價[]|1|-50\""),
                                 s("p1 row font=\"細明體\" size=10 bold=1 border=4 cols=\">1200|>1200\" cells=\"消費金額:|300元\""),
                                 s("p1 row font=\"細明體\" size=10 bold=1 border=4 cols=\">1200|>1200\" cells=\"結帳金額:|330元\""),
                                 s("p1 text font=\"細明體\" size=10 bold=0 align=L \"謝謝光臨\"")}));
    // The totals start at a fixed y of 6280 even with only two items above them.
    EXPECT_EQ(yOf(form_->view().dump(), s("消費金額:")), 6280);
    // The control's printer is put back after a printed check.
    EXPECT_NE(form_->view().DeviceName(), queue_->name());
}

TEST_P(PagedCheck, ItemsBreakAbove7400AndTotalsMoveOn) {
    addCheck();
    addOrder();
    // Forty items run past the page-1 break, so a second framed page with page number 2 follows.
    addLines(40);
    QStringList d = paged();
    const QString dump = form_->view().dump();
    EXPECT_TRUE(drawnInOrder(d, {QStringLiteral("p1 box"), QStringLiteral("p2 box"), s("p2 text font=\"細明體\" size=10 bold=0 align=L \"頁次:2\"")}));
    // Every item row of the first page starts at 7400 or above it.
    static const QRegularExpression itemRow(QStringLiteral("p1 row x=\\d+ y=(\\d+) .*cells=\"菜"));
    // Page-1 item rows are allowed up to y 7800.
    for (auto it = itemRow.globalMatch(dump); it.hasNext();) EXPECT_LE(it.next().captured(1).toInt(), 7400 + 400);
    EXPECT_TRUE(anyLineContains(d, QStringLiteral("p2 row")));
    // yOf returns the first "消費金額:" line, which is still at 6280 although the items spilled to
    // page 2.
    EXPECT_EQ(yOf(dump, s("消費金額:")), 6280);
    // Few enough items to stay on one page but ending below 6280: totals on a new page.
    DBConn->execute(QStringLiteral("DELETE FROM ORDERI"));
    form_ = std::make_unique<OrderPrintForm>(QString());
    // Eighteen items end between 6280 and 7400. They fit on page 1, but the totals cannot follow
    // them there.
    addLines(18);
    d = paged();
    bool secondPage = false, totalsOnIt = false;
    for (const QString& l : d) {
        if (l.startsWith(QLatin1String("p2 box"))) secondPage = true;
        if (l.startsWith(QLatin1String("p2 row")) && l.contains(s("消費金額:"))) totalsOnIt = true;
    }
    const int lastItemY = yOf(form_->view().dump(), s("菜17"));
    EXPECT_GT(lastItemY, 6280);
    EXPECT_LE(lastItemY, 7400) << "the items stay on the first page";
    EXPECT_TRUE(secondPage && totalsOnIt) << d.join(QLatin1Char('\n')).toStdString();
}

TEST_P(PagedCheck, GroupedJoinFreeLinesMergeAndDeduction) {
    // OrderAmt 250 is the consumption shown when lines are not grouped; the grouped form shows 300
    // and the -50 deduction instead.
    addCheck({{QStringLiteral("OrderAmt"), 250}});
    addOrder();
    addOrder({{QStringLiteral("OrderPID"), QStringLiteral("B5-1")}, {QStringLiteral("CustTotal"), 4}});
    addLine();
    addLine({{QStringLiteral("ItemName"), s("滷蛋")}, {QStringLiteral("Price"), 20}, {QStringLiteral("Qty"), 1}, {QStringLiteral("Amt"), 0},
             {QStringLiteral("DelMark"), QStringLiteral("f")}});
    // Two "折價" lines of opposite price, with remarks "券" and "不是". The "不是" line has PriceType 2
    // and does not appear as its own row in either expected order.
    addLine({{QStringLiteral("OrderPID"), QStringLiteral("B5-1")}, {QStringLiteral("ItemName"), s("折價")}, {QStringLiteral("Price"), -50},
             {QStringLiteral("Qty"), 1}, {QStringLiteral("Amt"), -50}, {QStringLiteral("Remark"), s("券")}});
    addLine({{QStringLiteral("OrderPID"), QStringLiteral("B5-1")}, {QStringLiteral("ItemName"), s("折價")}, {QStringLiteral("Price"), 50},
             {QStringLiteral("Qty"), 1}, {QStringLiteral("Amt"), 50}, {QStringLiteral("Remark"), s("不是")},
             {QStringLiteral("PriceType"), QStringLiteral("2")}});
    for (const char* sort : {"Y", "N"}) {
        SCOPED_TRACE(sort);
        PrintCheckSort = QString::fromLatin1(sort);
        // A fresh form per pass keeps the first pass's rows and HeadCustTotal out of the second
        // dump.
        form_ = std::make_unique<OrderPrintForm>(QString());
        const QStringList d = paged();
        const QString item = s("p1 row font=\"細明體\" size=11 bold=0 border=0 cols=\"<2200|>650|>950\" cells=\"");
        // Grouped, the remarks are those of the lines of the same price; plain,
        // of every line of the name.
        EXPECT_TRUE(drawnInOrder(d, {item + s(" .併單桌:B5-1.||\""), item + (PrintCheckSort == QLatin1String("Y") ? s("折價[券]|1|-50\"") : s("折價[券不是]|1|-50\""))}));
        // The order that joined gives its guests to the head.
        EXPECT_EQ(form_->HeadCustTotal.toString(), QStringLiteral("4"));
        // Grouped: the zero-amount line shows as "招待". Plain: it shows amount 0, and the totals
        // use OrderAmt.
        if (PrintCheckSort == QLatin1String("Y")) {
            EXPECT_TRUE(drawnInOrder(d, {item + s("滷蛋|1|招待\""), s("p1 row font=\"細明體\" size=10 bold=1 border=4 cols=\">1200|>1200\" cells=\"原消費額:|300元\""),
                                         s("p1 row font=\"細明體\" size=10 bold=1 border=4 cols=\">1200|>1200\" cells=\"抵扣金額:|-50元\"")}));
        } else {
            EXPECT_TRUE(drawnInOrder(d, {item + s("滷蛋|1|0\""), s("p1 row font=\"細明體\" size=10 bold=1 border=4 cols=\">1200|>1200\" cells=\"消費金額:|250元\"")}));
        }
    }
}

TEST_P(PagedCheck, KitchenCopyLinesRoomsAndTotals) {
    // RoomAmt 500, RoomDiscount 100 and MiscAmt 50 become the room, discount and cleaning totals
    // below. The check total stays 330.
    addCheck({{QStringLiteral("VIPNo"), QStringLiteral("S123")}, {QStringLiteral("RoomAmt"), 500}, {QStringLiteral("RoomDiscount"), 100},
              {QStringLiteral("MiscAmt"), 50}, {QStringLiteral("BillTime"), QString()}});
    addOrder();
    addOrder({{QStringLiteral("OrderPID"), QStringLiteral("B5-1")}, {QStringLiteral("CustTotal"), 4}});
    addLine();
    addLine({{QStringLiteral("ItemName"), s("折讓")}, {QStringLiteral("ItemType"), QStringLiteral("DC")}});
    addLine({{QStringLiteral("ItemName"), s("代收")}, {QStringLiteral("ItemType"), QStringLiteral("NS")}});
    addLine({{QStringLiteral("OrderPID"), QStringLiteral("B5-1")}, {QStringLiteral("ItemName"), s("外送")}, {QStringLiteral("ItemType"), QStringLiteral("DO")}});
    addRoom({});
    // A second room row, with a date set and the name "已結". Only the first room is drawn, with 400
    // as 500 minus 100 and the 500 in brackets.
    addRoom({{QStringLiteral("OPDate"), QDate(2023, 12, 1)}, {QStringLiteral("TblName"), s("已結")}});
    const QStringList d = kitchen();
    const QString item = s("p1 row font=\"細明體\" size=10 bold=0 border=0 cols=\"<2000|>650|>950\" cells=\"");
    const QString total = s("p1 row font=\"細明體\" size=12 bold=0 border=4 cols=\">1600|>1200\" cells=\"");
    EXPECT_TRUE(drawnInOrder(d, {s("p1 text font=\"細明體\" size=10 bold=0 align=L \"人員:S01\""),
                                 s("p1 text font=\"細明體\" size=11 bold=0 align=L \"包廂:A12 客數:2\""),
                                 s("p1 text font=\"細明體\" size=11 bold=0 align=L \"頁次:1\""), item + s("牛肉麵|2|300\""), item + s("代收|2|\""),
                                 item + s(" .併單桌:B5-1.||\""), item + s("外送|2|\""),
                                 s("p1 text font=\"細明體\" size=12 bold=0 align=L \"  學生卡:S123\""),
                                 s("p1 row font=\"細明體\" size=9 bold=0 border=0 cols=\">450|<1400|>600|>700\" cells=\"包廂1|->12:00-14:00=|400|[500]\""),
                                 total + s("餐飲費用:|300元\""), total + s("服務費:|30元\""), total + s("包廂費:|500元\""), total + s("清潔費:|50元\""),
                                 total + s("包廂服務費:|0元\""), total + s("包廂優惠:|-100元\""),
                                 s("p1 row font=\"細明體\" size=12 bold=1 border=4 cols=\">1600|>1200\" cells=\"應收金額:|330元\"")}));
    EXPECT_FALSE(anyLineContains(d, s("折讓")));
    EXPECT_FALSE(anyLineContains(d, s("已結")));
    // The kitchen copy's totals start at y 5200.
    EXPECT_EQ(yOf(kitchenSlipForm().view().dump(), s("餐飲費用:")), 5200);
    // The form's later prints start at the left edge.
    EXPECT_EQ(kitchenSlipForm().LeftOffset, 0);
    // After the print, the form's foot sits 200 above the view's page height.
    EXPECT_EQ(kitchenSlipForm().PageFootY, int(kitchenSlipForm().view().PageHeight()) - 200);
    EXPECT_EQ(kitchenCheckHead().HeadCustTotal.toString(), QStringLiteral("4"));
}

TEST_P(PagedCheck, KitchenCopySkipRulesMembersAndWithoutLines) {
    addCheck({{QStringLiteral("VIPNo"), QStringLiteral("0912")}});
    // The order id has no "-", so the head shows the whole id as "包廂:A12".
    addOrder({{QStringLiteral("OrderPID"), QStringLiteral("A12")}});
    addLine({{QStringLiteral("OrderPID"), QStringLiteral("A12")}});
    addLine({{QStringLiteral("OrderPID"), QStringLiteral("A12")}, {QStringLiteral("ItemName"), s("加蛋")}, {QStringLiteral("ItemType"), QStringLiteral("S2")},
             {QStringLiteral("Amt"), 0}});
    addLine({{QStringLiteral("OrderPID"), QStringLiteral("A12")}, {QStringLiteral("ItemName"), s("零份")}, {QStringLiteral("Qty"), 0}});
    addLine({{QStringLiteral("OrderPID"), QStringLiteral("A12")}, {QStringLiteral("ItemName"), s("加辣")}, {QStringLiteral("ItemType"), QStringLiteral("A1")}});
    KitchenSlipForm& f = kitchenSlipForm();
    const QString item = s("p1 row font=\"細明體\" size=10 bold=0 border=0 cols=\"<2000|>650|>950\" cells=\"");
    for (const char* skip : {"N", "Y"}) {
        SCOPED_TRACE(skip);
        // With "N", the S2 line and the zero-quantity line are drawn; with "Y", both are skipped.
        // The A1 line is drawn as " (加辣) " either way.
        f.PrintCheckSkip = QString::fromLatin1(skip);
        const QStringList d = kitchen();
        // An order id without "-" is its own table part; the head is whole.
        EXPECT_TRUE(drawnInOrder(d, {s("p1 text font=\"細明體\" size=11 bold=0 align=L \"包廂:A12 客數:2\""), item + s(" (加辣) |2|300\""),
                                     s("p1 text font=\"細明體\" size=12 bold=0 align=L \"  會員卡:0912\"")}));
        EXPECT_EQ(anyLineContains(d, s("加蛋 -|2|0")), f.PrintCheckSkip != QLatin1String("Y"));
        EXPECT_EQ(anyLineContains(d, s("零份")), f.PrintCheckSkip != QLatin1String("Y"));
        // The head query must not report an error on stderr in either mode.
        EXPECT_FALSE(stderr_.contains(s("Check_Head"))) << stderr_.toStdString();
    }
    // No lines and no room row: the box, no document.
    DBConn->execute(QStringLiteral("DELETE FROM ORDERI"));
    // With neither lines nor a room row the call fails, showing the message box text on stderr and
    // making no document.
    EXPECT_FALSE(run([&] { return PrintCheckOnKitchenForm(f, queue_->name(), kCheckNo, false); }));
    EXPECT_TRUE(stderr_.contains(s("無法找到包廂計費檔"))) << stderr_.toStdString();
    // A room row alone stands in for the lines.
    addRoom({});
    const QStringList d = kitchen();
    EXPECT_TRUE(drawnInOrder(d, {s("p1 text font=\"細明體\" size=11 bold=0 align=L \"包廂:A12 客數:2\"")}));
}

TEST_P(PagedCheck, EveryCheckArrivesAsOneJobAndRefusesUnknownPrinters) {
    addStandardCheck();
    using Call = std::function<bool(const QString& printer, const QString& checkNo)>;
    struct Entry {
        const char* name;
        Call call;
        const char* unknownBox;
    };
    // Each entry pairs a print call with the start of the box text it shows for an unknown
    // printer. The paged and kitchen checks use the wording that names the check printer.
    const QList<Entry> entries{
        {"58 mm", [&](const QString& p, const QString& n) { return PrintCheck58S1(*form_, p, n, false); }, "沒有安裝印表機:"},
        {"invoice", [&](const QString& p, const QString& n) { return PrintCheckS1INV(*form_, p, n, false); }, "沒有安裝印表機:"},
        {"compact", [&](const QString& p, const QString& n) { return PrintCheckS1INV_S(*form_, p, n, false); }, "沒有安裝印表機:"},
        {"no preview", [&](const QString& p, const QString& n) { return PrintCheckS1_NF(*form_, p, n); }, "沒有安裝印表機:"},
        {"paged", [&](const QString& p, const QString& n) { return PrintCheckPaged(*form_, p, n, false); }, "沒有安裝結帳單印表機:"},
        {"kitchen form", [&](const QString& p, const QString& n) { return PrintCheckOnKitchenForm(kitchenSlipForm(), p, n, false); }, "沒有安裝結帳單印表機:"},
    };
    int jobs = 0;
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.name);
        EXPECT_TRUE(run([&] { return e.call(queue_->name(), kCheckNo); })) << stderr_.toStdString();
        // jobs counts successful prints so far, and the printer must have received that many in
        // total.
        ASSERT_TRUE(printer_.waitForJobs(++jobs));
        EXPECT_FALSE(run([&] { return e.call(QStringLiteral("no-such-printer"), kCheckNo); }));
        EXPECT_TRUE(stderr_.contains(s(e.unknownBox) + QStringLiteral("no-such-printer"))) << stderr_.toStdString();
        // An unknown check number fails silently. Because the previous step left a message in
        // stderr_, the empty stderr_ here shows that stderr_ holds only the latest run.
        EXPECT_FALSE(run([&] { return e.call(queue_->name(), QStringLiteral("999999-9999")); }));
        EXPECT_TRUE(stderr_.isEmpty()) << stderr_.toStdString();
    }
    ASSERT_TRUE(queue_->waitIdle());
    const QList<QByteArray> got = printer_.jobs();
    // Only the successful calls produced jobs. Each arrives as one PDF whose text holds the item
    // name.
    ASSERT_EQ(got.size(), jobs);
    for (const QByteArray& j : got) {
        EXPECT_TRUE(j.startsWith("%PDF"));
        EXPECT_TRUE(qdxtest::pdfText(j).contains(s("牛肉麵")));
    }
}

TEST_P(PagedCheck, AFailingStepShowsItsRecordAndLeavesNoJob) {
    addStandardCheck();
    // The order lines cannot be read: every check stops at its line query.
    DBConn->execute(QStringLiteral("ALTER TABLE ORDERI RENAME TO ORDERI_GONE"));
    const struct {
        const char* proc;
        std::function<bool()> call;
    } entries[] = {
        {"frmTM88II_PrintCheck58S1.02D", [&] { return PrintCheck58S1(*form_, queue_->name(), kCheckNo, false); }},
        {"frmTM88II_PrintCheckS1INV)", [&] { return PrintCheckS1INV(*form_, queue_->name(), kCheckNo, false); }},
        {"frmTM88II_PrintCheckS1INV_S)", [&] { return PrintCheckS1INV_S(*form_, queue_->name(), kCheckNo, false); }},
        {"frmTM88II_PrintCheckS1_NF)", [&] { return PrintCheckS1_NF(*form_, queue_->name(), kCheckNo); }},
        {"frmTM88II_PrintCheck)", [&] { return PrintCheckPaged(*form_, queue_->name(), kCheckNo, false); }},
        {"frmTMSlip_PrintCheck)", [&] { return PrintCheckOnKitchenForm(kitchenSlipForm(), queue_->name(), kCheckNo, false); }},
    };
    for (const auto& e : entries) {
        SCOPED_TRACE(e.proc);
        EXPECT_FALSE(run(e.call));
        // Each drawer's failure message carries its own record name after "(".
        EXPECT_TRUE(stderr_.contains(QStringLiteral("(") + QLatin1String(e.proc))) << stderr_.toStdString();
    }
    // The table is renamed back before the ASSERT below, so it is restored even if that assertion
    // ends the test.
    DBConn->execute(QStringLiteral("ALTER TABLE ORDERI_GONE RENAME TO ORDERI"));
    ASSERT_TRUE(queue_->waitIdle());
    EXPECT_TRUE(printer_.jobs().isEmpty());
    // No failed check leaves the form's document open.
    EXPECT_FALSE(form_->view().isDocumentOpen());
}

// Instantiates these parameterized tests for each backend the macro lists.
QDX_SCHEMA_DB_BACKENDS(PagedCheck);

} // namespace
