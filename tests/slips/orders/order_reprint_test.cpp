// The order reprint of a closed business day on SQLite and PostgreSQL:
// summed and single forms, the split remark, titles and job name, the
// take-away mark, free rows and both forms of the totals.
#include "order_slip_fixture.h"

#include "slips/orders/order_reprint.h"
#include "support/test_channels.h"

using namespace qdx;
using namespace qdxtest;

namespace {

// Each case starts from order 5-1 of a closed day: a header for table 5 with two guests and seven
// lines over three rounds. Their amounts add up to 240 + 30 + 0 + 30 + 0 + 40 - 40 = 300.
class OrderReprint : public OrderSlipTest {
protected:
    // The business day in slash form, as RePrintOrder takes it and as it shows in the job name;
    // the rows themselves are written with the dash form.
    const QString day = QStringLiteral("2026/12/10");

    // One ORDERI row as the reprint reads it. Unset text fields go in as empty strings, so a row
    // is one piece at 100 of menu type 1 unless a case says otherwise.
    struct RLine {
        QString pid;
        QString time;
        QString name;
        double qty = 1;
        double price = 100;
        // Left unset, the amount is qty × price (2 × 120 = 240 for the noodles); set to 0 it makes
        // a free line that keeps its price.
        std::optional<double> amt;
        QString type;
        QString cap;
        QString serv;
        QString remark;
        int typeNo = 1;
    };
    // Unlike the base's order(), the header carries OPDate, which puts it on the closed day; the
    // table number is fixed at 5 and only the name varies.
    void header(const QString& pid, const QString& tblName, double guests = 2, int area = 1) {
        exec(QStringLiteral("INSERT INTO ORDERH (OPDate, OrderPID, OrderDate, AreaNo, TblNo, TblName, TblSeq, CustTotal, Remark)"
                            " VALUES ('2026-12-10', ?, '2026-12-10 11:00:00', ?, 5, ?, 1, ?, '')"),
             {pid, area, tblName, guests});
    }
    void add(const QList<RLine>& rows) {
        for (const RLine& l : rows) {
            // listNo_ is the base's counter and is shared with lines(), so ListNo keeps rising
            // over every row a case writes and gives the single form its order.
            ++listNo_;
            exec(QStringLiteral("INSERT INTO ORDERI (OPDate, OrderPID, OrderDate, OrderTime, TblName, TypeNo, ListNo, ItemName, ItemType, Qty,"
                                " Price, Amt, PriceCap, ServType, Remark) VALUES ('2026-12-10', ?, '2026-12-10 11:00:00', ?, 'T', ?, ?, ?, ?, ?,"
                                " ?, ?, ?, ?, ?)"),
                 {l.pid, l.time, l.typeNo, listNo_, l.name, l.type, l.qty, l.price, l.amt.value_or(l.qty * l.price), l.cap, l.serv,
                  l.remark});
        }
    }
    // Returns the cells of the last dump's rows whose column set is exactly cols, quotes kept:
    // "row size=13 cols=\"<2120|^580|>880\" cells=\"紅茶|2|60\"" gives "\"紅茶|2|60\"". Rows with
    // other column sets, such as the remark rows, are left out.
    QStringList rowsOf(const char* cols) {
        QStringList out;
        for (const QString& i : lastItems())
            if (i.contains(QStringLiteral("cols=\"%1\"").arg(QString::fromUtf8(cols)))) out << i.section(QStringLiteral("cells="), 1);
        return out;
    }

    void SetUp() override {
        OrderSlipTest::SetUp();
        // A fatal failure or a skip in the base leaves nothing to write the order into.
        if (HasFatalFailure() || IsSkipped()) return;
        header(QStringLiteral("5-1"), QStringLiteral("5"));
        // Rows in ListNo order: two noodles at 120 with the take-away service and menu type 2; a
        // tea and its free T1 option, both with remark 轉2; a second tea; an egg at amount 0; and a
        // large soup, ordered and then returned with quantity -1 in a later round.
        add({{.pid = QStringLiteral("5-1"), .time = QStringLiteral("11:00"), .name = QStringLiteral("牛肉麵"), .qty = 2, .price = 120,
              .serv = QStringLiteral("外帶"), .typeNo = 2},
             {.pid = QStringLiteral("5-1"), .time = QStringLiteral("11:00"), .name = QStringLiteral("紅茶"), .price = 30, .remark = QStringLiteral("轉2")},
             {.pid = QStringLiteral("5-1"), .time = QStringLiteral("11:00"), .name = QStringLiteral("去冰"), .price = 0, .type = QStringLiteral("T1"),
              .remark = QStringLiteral("轉2")},
             {.pid = QStringLiteral("5-1"), .time = QStringLiteral("11:30"), .name = QStringLiteral("紅茶"), .price = 30},
             {.pid = QStringLiteral("5-1"), .time = QStringLiteral("11:30"), .name = QStringLiteral("滷蛋"), .price = 80, .amt = 0},
             {.pid = QStringLiteral("5-1"), .time = QStringLiteral("11:30"), .name = QStringLiteral("湯"), .price = 40, .cap = QStringLiteral("大")},
             {.pid = QStringLiteral("5-1"), .time = QStringLiteral("11:40"), .name = QStringLiteral("湯"), .qty = -1, .price = 40,
              .cap = QStringLiteral("大")}});
    }
};

} // namespace

TEST_P(OrderReprint, SummedFormByDefault) {
    // errText() carries the kit's error text, so a failed print says why.
    ASSERT_TRUE(RePrintOrder(*form_, QStringLiteral("5-1"), day)) << qPrintable(errText());
    EXPECT_TRUE(matchesGoldenText(QStringLiteral("order_reprint"), QStringLiteral("summed"), lastDump()));
    // The job name is 補印, then the order PID in angle brackets, then the day.
    EXPECT_TRUE(lastDump().startsWith(QStringLiteral("document job=\"補印<5-1>2026/12/10\"")));
    EXPECT_EQ(form_->OrderSlipTitle, QStringLiteral("5-1 點單彙總"));
    // Equal items added up across rounds, the returned soup (quantity 0)
    // left out, the take-away mark on a dine-in table, and a free line; in
    // menu type and then name order (by code point on every database).
    EXPECT_EQ(rowsOf("<2120|^580|>880"), QStringList({QStringLiteral("\" (去冰)|1|0\""), QStringLiteral("\"滷蛋|1|招待\""),
                                                      QStringLiteral("\"紅茶|2|60\""), QStringLiteral("\"牛肉麵[外帶]|2|240\"")}));
    EXPECT_FALSE(lastDump().contains(QStringLiteral(" >> ")));
    // 300 is the sum of all seven amounts, the returned soup included, printed once below the rows
    // when the total rows are off.
    EXPECT_TRUE(lastItems().contains(QStringLiteral("text size=10 bold=1 \"<補印點單>  合計: 300\""))) << qPrintable(lastItems().join('\n'));
    // "n" is not "N": still summed.
    ASSERT_TRUE(RePrintOrder(*form_, QStringLiteral("5-1"), day, QStringLiteral("n")));
    EXPECT_EQ(rowsOf("<2120|^580|>880").size(), 4);
}

TEST_P(OrderReprint, SingleFormSplitRemarkAndTitles) {
    ASSERT_TRUE(RePrintOrder(*form_, QStringLiteral("5-1"), day, QStringLiteral("N")));
    // One row per ORDERI line in ListNo order; the caption is joined with a dash and the return
    // keeps its own -1 row.
    EXPECT_EQ(rowsOf("<2120|^580|>880"),
              QStringList({QStringLiteral("\"牛肉麵[外帶]|2|240\""), QStringLiteral("\"紅茶|1|30\""), QStringLiteral("\" (去冰)|1|0\""),
                           QStringLiteral("\"紅茶|1|30\""), QStringLiteral("\"滷蛋|1|招待\""), QStringLiteral("\"湯-大|1|40\""),
                           QStringLiteral("\"湯-大|-1|-40\"")}));
    // Each of the two 轉2 lines gets a full-width remark row below it.
    EXPECT_EQ(rowsOf("<3680").size(), 2);

    // With a remark, the single form keeps only the lines that carry it, and the title switches to
    // 轉入點單.
    ASSERT_TRUE(RePrintOrder(*form_, QStringLiteral("5-1"), day, QStringLiteral("N"), QStringLiteral("轉2")));
    EXPECT_EQ(form_->OrderSlipTitle, QStringLiteral("5-1 轉入點單"));
    // The guest count is the header's CustTotal of 2.
    EXPECT_TRUE(lastItems().contains(QStringLiteral("text size=12 bold=1 \"5-1 轉入點單     客數:2\""))) << qPrintable(lastItems().join('\n'));
    EXPECT_EQ(rowsOf("<2120|^580|>880"), QStringList({QStringLiteral("\"紅茶|1|30\""), QStringLiteral("\" (去冰)|1|0\"")}));
    // Each remark row starts with " >> " before the remark.
    EXPECT_EQ(rowsOf("<3680"), QStringList({QStringLiteral("\" >> 轉2\""), QStringLiteral("\" >> 轉2\"")}));

    // The remark changes the title of the summed form but not its lines.
    ASSERT_TRUE(RePrintOrder(*form_, QStringLiteral("5-1"), day, QStringLiteral("Y"), QStringLiteral("轉2")));
    EXPECT_EQ(form_->OrderSlipTitle, QStringLiteral("5-1 轉入點單"));
    // There are still four summed rows, so the remark did not narrow the summed lines.
    EXPECT_EQ(rowsOf("<2120|^580|>880").size(), 4);

    // A remark that holds a quote is a value, not SQL.
    EXPECT_FALSE(RePrintOrder(*form_, QStringLiteral("5-1"), day, QStringLiteral("N"), QStringLiteral("x' OR '1'='1")));
}

// Adds an order on table 外帶3 in area 90 with no guests: a boxed meal with the take-away service
// and a free egg.
TEST_P(OrderReprint, TakeAwayTableNoAmountsAndTableName) {
    header(QStringLiteral("外帶3-1"), QStringLiteral("外帶3"), 0, 90);
    add({{.pid = QStringLiteral("外帶3-1"), .time = QStringLiteral("12:00"), .name = QStringLiteral("便當"), .price = 80, .serv = QStringLiteral("外帶")},
         {.pid = QStringLiteral("外帶3-1"), .time = QStringLiteral("12:00"), .name = QStringLiteral("滷蛋"), .price = 10, .amt = 0}});
    // Without amounts the rows have two columns, and the free mark moves into the name as [招待].
    PrintOrderNoAmt = QStringLiteral("Y");
    HideTimeMark = QStringLiteral("Y");
    ASSERT_TRUE(RePrintOrder(*form_, QStringLiteral("外帶3-1"), day));
    // Here the job name carries the table name 外帶3, where order 5-1 on table 5 gave its PID.
    EXPECT_TRUE(lastDump().startsWith(QStringLiteral("document job=\"補印<外帶3>2026/12/10\"")));
    EXPECT_TRUE(lastItems().contains(QStringLiteral("text size=14 bold=1 \"桌次:外帶3\"")));
    EXPECT_TRUE(lastItems().contains(QStringLiteral("text size=12 bold=1 \"外帶3     客數:0\"")));
    // The heading row comes first, then the two lines. The take-away service adds no [外帶] mark on
    // this table, unlike the noodles on table 5.
    EXPECT_EQ(rowsOf("<2650|>900"), QStringList({QStringLiteral("\"      品名|數量\""), QStringLiteral("\"便當|1\""),
                                                 QStringLiteral("\"滷蛋[招待]|1\"")}));
}

TEST_P(OrderReprint, TotalRowsWithServiceRows) {
    // The service switch is checked alone first; it adds nothing without chkPrintOrderTotal.
    kp("chkPrintOrderSVC", QStringLiteral("Y"));
    ASSERT_TRUE(RePrintOrder(*form_, QStringLiteral("5-1"), day));
    EXPECT_TRUE(rowsOf(">1800|<1600").isEmpty()) << "no service rows without the total switch";
    EXPECT_TRUE(lastDump().contains(QStringLiteral("<補印點單>  合計: 300")));

    kp("chkPrintOrderTotal", QStringLiteral("Y"));
    ASSERT_TRUE(RePrintOrder(*form_, QStringLiteral("5-1"), day));
    // Subtotal and total are both 300; on this order the service row comes out with an empty label
    // and 0.
    EXPECT_EQ(rowsOf(">1800|<1600"), QStringList({QStringLiteral("\"小計:|300元\""), QStringLiteral("\"總消費:|300元\""),
                                                   QStringLiteral("\":|0元\""), QStringLiteral("\"總金額:|300元\"")}));
    // With the total rows on, the 合計 line is gone.
    EXPECT_FALSE(lastDump().contains(QStringLiteral("<補印點單>")));
    kp("chkPrintOrderSVC", QString());
    ASSERT_TRUE(RePrintOrder(*form_, QStringLiteral("5-1"), day));
    // Clearing the service switch leaves only the subtotal row.
    EXPECT_EQ(rowsOf(">1800|<1600"), QStringList({QStringLiteral("\"小計:|300元\"")}));
}

TEST_P(OrderReprint, FailureBoxes) {
    // RecordingUi collects the message boxes the reprint shows; lastBox gives the latest one or an
    // empty string.
    RecordingUi ui;
    const auto lastBox = [&] { return ui.boxes().isEmpty() ? QString() : ui.boxes().last(); };
    // There is no header on the next day, so reading the order fails first.
    EXPECT_FALSE(RePrintOrder(*form_, QStringLiteral("5-1"), QStringLiteral("2026/12/11")));
    EXPECT_TRUE(lastBox().endsWith(QStringLiteral("無法讀取點單資料"))) << qPrintable(lastBox());
    // A header with no lines fails at the detail read.
    header(QStringLiteral("6-1"), QStringLiteral("6"));
    EXPECT_FALSE(RePrintOrder(*form_, QStringLiteral("6-1"), day));
    EXPECT_TRUE(lastBox().endsWith(QStringLiteral("無法讀取點單明細資料"))) << qPrintable(lastBox());
    // A printer name that is not installed fails before any drawing.
    kp("OPrinter", QStringLiteral("qdx-no-such-printer"));
    EXPECT_FALSE(RePrintOrder(*form_, QStringLiteral("5-1"), day));
    EXPECT_TRUE(lastBox().endsWith(QStringLiteral("沒有安裝印表機:qdx-no-such-printer"))) << qPrintable(lastBox());
    // None of the three failures left a dump.
    EXPECT_TRUE(dumps().isEmpty());
}

QDX_LAYOUT_BACKENDS(OrderReprint);
