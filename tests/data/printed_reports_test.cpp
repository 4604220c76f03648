// Printed reports: the marked columns of a report grid on the A4 preview
// (portrait, landscape, refused, hidden columns) and the bakery production
// report of a day and of a period on SQLite and PostgreSQL.
#include "core/grid.h"
#include "core/log.h"
#include "data/connection.h"
#include "data/printed_reports.h"
#include "support/golden.h"
#include "support/layout_kit.h"

using namespace qdx;

namespace {

QStringList dumpLines(const QString& dump, const QString& kind) {
    QStringList out;
    for (const QString& l : dump.split(QLatin1Char('\n')))
        if (l.contains(QLatin1Char(' ') + kind + QLatin1Char(' '))) out.append(l);
    return out;
}

// A report grid: heading row and two data rows, every column 1000 twips
// wide unless `widths` says otherwise, all marked.
void reportGrid(Grid& g, const QList<int>& widths) {
    // Row 0 is the fixed heading row; AddRow appends data rows 1 and 2 after it.
    g.SetFixedRowCount(1);
    g.SetRowCount(1);
    g.SetColumnCount(int(widths.size()));
    QStringList heads;
    for (int c = 0; c < widths.size(); ++c) heads << QStringLiteral("欄%1").arg(c);
    g.SetColumnHeadings(heads.join(QLatin1Char('|')));
    for (int r = 1; r <= 2; ++r) {
        QStringList cells;
        for (int c = 0; c < widths.size(); ++c) cells << QStringLiteral("r%1c%2").arg(r).arg(c);
        g.AddRow(cells.join(QLatin1Char('\t')));
    }
    // With all set to true, SetPrintField marks every column, whatever column index is passed.
    bool all = true;
    SetPrintField(g, 0, all);
    // Widths are set last, after the rows and the marks.
    for (int c = 0; c < widths.size(); ++c) g.SetColumnWidth(c, widths.at(c));
}

// Layout settings are loaded before each test.
class PrintedReports : public ::testing::Test {
protected:
    void SetUp() override { kit.loadSettings(); }
    qdxtest::LayoutKit kit;
};

// After ReturnPrintField, a first SetPrintField call with all false marks column 1 (tag RPT, red
// heading). A second call unmarks it and restores the heading colour of an unmarked column.
TEST_F(PrintedReports, MarksToggleWithTheirColour) {
    Grid g;
    reportGrid(g, {1000, 1000, 1000});
    ReturnPrintField(g);
    bool all = false;
    SetPrintField(g, 1, all);
    EXPECT_EQ(g.ColumnTag(1), QStringLiteral("RPT"));
    EXPECT_EQ(g.CellTextColor(0, 1), QColor(255, 0, 0));
    const QColor plain = g.CellTextColor(0, 0);
    SetPrintField(g, 1, all);
    EXPECT_EQ(g.ColumnTag(1), QString());
    EXPECT_EQ(g.CellTextColor(0, 1), plain);
    // Passing all as true marks all three columns, even though only column 0 is named.
    all = true;
    SetPrintField(g, 0, all);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(g.ColumnTag(c), QStringLiteral("RPT"));
}

// Portrait printable width of A4 with the preview's margins: 11906 - 2880.
TEST_F(PrintedReports, OrientationByTotalWidth) {
    // shown false means PrintReport refuses and produces no dump. orientation 0 is portrait and 1
    // is landscape. For example, 4513 + 4513 = 9026 fits portrait exactly, 10000 needs landscape,
    // and 21000 is too wide even for landscape.
    struct Case { const char* name; QList<int> widths; bool shown; int orientation; };
    const Case cases[] = {
        {"fits portrait", {3000, 3000}, true, 0},
        {"exactly the printable width", {4513, 4513}, true, 0},
        {"landscape only", {5000, 5000}, true, 1},
        {"wider than landscape", {7000, 7000, 7000}, false, -1},
    };
    for (const auto& c : cases) {
        Grid g;
        reportGrid(g, c.widths);
        // Dumps are cleared per case, so an empty list proves that the refused case printed
        // nothing.
        kit.clearDumps();
        const bool ok = PrintReport(g, QStringLiteral("測試報表"), QStringLiteral("副標題"));
        EXPECT_EQ(ok, c.shown) << c.name;
        if (!c.shown) {
            EXPECT_TRUE(kit.dumps().isEmpty()) << c.name;
            continue;
        }
        EXPECT_EQ(frmPrint().vsp().Orientation(), c.orientation) << c.name;
        const QString dump = kit.lastDump();
        EXPECT_TRUE(dump.contains(QStringLiteral("\"測試報表\""))) << c.name;
        EXPECT_TRUE(dump.contains(QStringLiteral("\"副標題\""))) << c.name;
        EXPECT_EQ(frmPrint().fgList().RowCount(), 3) << c.name;   // heading and two rows for the export
    }
}

// The hidden column 1 is dropped from both the format and the heading. Align 7 gives column 2 a
// ">" prefix and the default gives "<". Entries are joined by "|" and end with ";".
TEST_F(PrintedReports, HiddenMarkedColumnIsLeftOut) {
    Grid g;
    reportGrid(g, {1500, 1200, 900});
    g.SetColumnHidden(1, true);
    g.SetColumnAlign(2, 7);
    const ReportColumns cols = reportColumns(g);
    EXPECT_EQ(cols.format, QStringLiteral("<1500|>900;"));
    EXPECT_EQ(cols.heading, QStringLiteral("欄0|欄2;"));
    ASSERT_TRUE(PrintReport(g, QStringLiteral("隱藏欄")));
    const QString dump = kit.lastDump();
    EXPECT_FALSE(dump.contains(QStringLiteral("r1c1")));
    EXPECT_TRUE(dump.contains(QStringLiteral("r1c2")));
    EXPECT_TRUE(qdxtest::matchesGoldenText("printed_reports", "hidden_column", dump));
}

// shareText gives amt/total as a percentage rounded to hundredths, with trailing zeros dropped
// (250/1000 → "25%"). A zero total gives "0%".
TEST(ShareText, RoundsToHundredthsOfAPercent) {
    const std::tuple<double, double, const char*> cases[] = {
        {250, 1000, "25%"}, {1, 3, "33.33%"}, {2, 3, "66.67%"}, {5, 0, "0%"}, {0, 10, "0%"},
    };
    for (const auto& [amt, total, want] : cases) EXPECT_EQ(shareText(amt, total), QString::fromUtf8(want)) << amt << "/" << total;
}

class RoastingReport : public qdxtest::LayoutTest {
protected:
    void menu() {
        kit().exec(QStringLiteral("DELETE FROM MENUITEM"));
        kit().exec(QStringLiteral("DELETE FROM ORDERI"));
        // The item columns follow the INSERT order below. OpenCode "Y" on the cake makes the
        // report show "時價" instead of its price.
        const QVariantList items[] = {
            {1, 1, QStringLiteral("紅豆麵包"), 25, QStringLiteral("B1"), QStringLiteral("N")},
            {1, 2, QStringLiteral("奶油餐包"), 30, QStringLiteral("B1"), QStringLiteral("N")},
            {2, 1, QStringLiteral("生日蛋糕"), 500, QStringLiteral("C1"), QStringLiteral("Y")},
            {2, 2, QStringLiteral("廚房用"), 10, QStringLiteral("K1"), QStringLiteral("N")},   // kitchen type K: left out
        };
        for (const auto& it : items)
            kit().exec(QStringLiteral("INSERT INTO MENUITEM (TypeNo, ItemNo, ItemName, Price1, KPtype, OpenCode) VALUES (?, ?, ?, ?, ?, ?)"), it);
        // Columns follow the INSERT order: ProdDate, ItemName, Qty, InQty, SaleQty, GQty, TQty,
        // ODQty.
        const QVariantList prod[] = {
            {QStringLiteral("2024-03-01"), QStringLiteral("紅豆麵包"), 12, 0, 10, 1, 1, 0},
            {QStringLiteral("2024-03-15"), QStringLiteral("紅豆麵包"), 5, 1, 4, 0, 0, 1},
            {QStringLiteral("2024-03-01"), QStringLiteral("奶油餐包"), 10, 0, 8, 0, 0, 0},
        };
        for (const auto& p : prod)
            kit().exec(QStringLiteral("INSERT INTO PRODRPT (ProdDate, ItemName, Qty, InQty, SaleQty, GQty, TQty, ODQty) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"), p);
        // Sales of the day: group 1 sells 1000 in all, kitchen type B1 as well.
        const QVariantList lines[] = {
            {QStringLiteral("2024-03-01"), 1, QStringLiteral("紅豆麵包"), 10, 250, QStringLiteral("B1")},
            {QStringLiteral("2024-03-01"), 1, QStringLiteral("奶油餐包"), 25, 750, QStringLiteral("B1")},
            {QStringLiteral("2024-03-01"), 2, QStringLiteral("生日蛋糕"), 1, 650, QStringLiteral("C1")},
            {QStringLiteral("2024-03-20"), 2, QStringLiteral("生日蛋糕"), 1, 480, QStringLiteral("C1")},
        };
        for (const auto& l : lines)
            kit().exec(QStringLiteral("INSERT INTO ORDERI (OPDate, TypeNo, ItemName, Qty, Amt, RefKPType) VALUES (?, ?, ?, ?, ?, ?)"), l);
    }
    // Reads the first ten cells of row r.
    QStringList row(const Grid& g, int r) {
        QStringList cells;
        for (int c = 0; c < 10; ++c) cells << g.CellText(r, c);
        return cells;
    }
};

// With from and to on the same day, the daily title and a "日期" line are used. The total row sums
// its columns: 12+8+1=21 and 250+240+650=1140. The shares 25% and 24% are 250 and 240 out of group
// 1's sales of 1000, and the cake's 650 is 100% of its group.
TEST_P(RoastingReport, OneDay) {
    kit().loadSettings();
    menu();
    Grid work;
    ReportWindow& w = frmPrint();
    ASSERT_TRUE(PrintRoastingM(QStringLiteral("2024/03/01"), QStringLiteral("2024/03/01"), work, w)) << qPrintable(kit().errText());
    EXPECT_EQ(w.fvHeader, QStringLiteral("烘焙生產日報表(R1)"));
    EXPECT_TRUE(w.fvProgID.endsWith(QStringLiteral("(R1)")));
    ASSERT_EQ(work.RowCount(), 5);
    EXPECT_EQ(row(work, 1), (QStringList{"紅豆麵包", "25", "12", "250", "0", "1", "1", "12", "25%", "25%"}));
    EXPECT_EQ(row(work, 2), (QStringList{"奶油餐包", "30", "8", "240", "0", "0", "0", "10", "24%", "24%"}));
    EXPECT_EQ(row(work, 3), (QStringList{"生日蛋糕", "時價", "1", "650", "0", "0", "0", "0", "100%", "100%"}));
    EXPECT_EQ(row(work, 4), (QStringList{"合計", "--", "21", "1140", "0", "1", "1", "22", "", ""}));
    const QString dump = kit().lastDump();
    EXPECT_TRUE(dump.contains(QStringLiteral("\"  日期: 2024/03/01\"")));
    EXPECT_TRUE(qdxtest::matchesGoldenText("printed_reports", "roasting_day", dump));
}

TEST_P(RoastingReport, PeriodEmptyPeriodAndRefusedDates) {
    kit().loadSettings();
    menu();
    Grid work;
    ReportWindow& w = frmPrint();
    ASSERT_TRUE(PrintRoastingM(QStringLiteral("2024/03/01"), QStringLiteral("2024/03/31"), work, w));
    EXPECT_EQ(w.fvHeader, QStringLiteral("烘焙生產月報表(R1)"));
    // Over the whole month both cake lines count: 1 + 1 = 2 pieces and 650 + 480 = 1130.
    EXPECT_EQ(row(work, 1).mid(0, 4), (QStringList{"紅豆麵包", "25", "17", "350"}));
    EXPECT_EQ(row(work, 3).mid(0, 4), (QStringList{"生日蛋糕", "時價", "2", "1130"}));
    EXPECT_TRUE(kit().lastDump().contains(QStringLiteral("\"  期間: 2024/03/01 - 2024/03/31\"")));

    // No menu item at all: no total row.
    kit().exec(QStringLiteral("DELETE FROM MENUITEM"));
    ASSERT_TRUE(PrintRoastingM(QStringLiteral("2024/04/01"), QStringLiteral("2024/04/30"), work, w));
    // Only the heading row remains.
    EXPECT_EQ(work.RowCount(), 1);

    // An empty start, an empty end, or a start after the end are each refused.
    for (const auto& [from, to] : {std::pair{"", "2024/03/01"}, std::pair{"2024/03/02", "2024/03/01"}, std::pair{"2024/03/01", ""}})
        EXPECT_FALSE(PrintRoastingM(QString::fromUtf8(from), QString::fromUtf8(to), work, w)) << from << " " << to;
}

QDX_LAYOUT_BACKENDS(RoastingReport);

} // namespace
