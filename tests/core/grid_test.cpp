// The grid model without a display: rows from separated texts, row states,
// find, sums and the comma-separated save.
#include "core/grid.h"
#include "support/test_home.h"

#include <QAbstractItemModelTester>

#include <gtest/gtest.h>

using namespace qdx;

namespace {

// Gathers the text of every column of one row, so a whole row can be compared against a list in
// one check.
QStringList rowCells(const Grid& g, int row) {
    QStringList cells;
    for (int c = 0; c < g.ColumnCount(); ++c) cells.append(g.CellText(row, c));
    return cells;
}

// A tab always splits cells. With separators set, the first character also splits cells and the
// second ends a row.
TEST(Grid, AddRowSplitsCellsAndRows) {
    struct Case {
        const char* name;
        QString separators;
        QString text;
        QList<QStringList> rows;
    };
    const Case cases[] = {
        {"tabs", {}, QStringLiteral("A\tB\tC"), {{"A", "B", "C"}}},
        {"trailing tab of the loaders", {}, QStringLiteral("A\tB\t"), {{"A", "B", ""}}},
        {"cells beyond the columns dropped", {}, QStringLiteral("1\t2\t3\t4\t5"), {{"1", "2", "3"}}},
        {"fewer cells leave the rest empty", {}, QStringLiteral("only"), {{"only", "", ""}}},
        {"empty text adds an empty row", {}, QString(), {{"", "", ""}}},
        {"cell separator", QStringLiteral("|;"), QStringLiteral("a|b|c"), {{"a", "b", "c"}}},
        {"tab still splits with separators set", QStringLiteral("|;"), QStringLiteral("a\tb|c"), {{"a", "b", "c"}}},
        {"row end makes rows", QStringLiteral("#;"), QStringLiteral("a#b;c#d"), {{"a", "b", ""}, {"c", "d", ""}}},
        {"closing row end adds no row", QStringLiteral("|;"), QStringLiteral("a|b;"), {{"a", "b", ""}}},
        {"Chinese cells", QStringLiteral("|;"), QStringLiteral("牛肉麵|120|1"), {{"牛肉麵", "120", "1"}}},
    };
    // Each case starts from a fresh three-column grid, so AddRow's return value of 0 is the index
    // of the first row it added.
    for (const Case& c : cases) {
        Grid g;
        g.SetColumnCount(3);
        g.SetItemSeparators(c.separators);
        // For "row end makes rows", one call adds two rows, yet still returns 0.
        EXPECT_EQ(g.AddRow(c.text), 0) << c.name;
        ASSERT_EQ(g.RowCount(), c.rows.size()) << c.name;
        for (int r = 0; r < c.rows.size(); ++r) EXPECT_EQ(rowCells(g, r), c.rows[r]) << c.name;
    }
}

// The model tester checks every insert and remove notice the grid sends, and stops the test at the
// first inconsistency.
TEST(Grid, AddRowAtPositionAndRemoveCurrentRow) {
    Grid g;
    QAbstractItemModelTester tester(&g, QAbstractItemModelTester::FailureReportingMode::Fatal);
    g.SetColumnCount(2);
    g.AddRow(QStringLiteral("h1\th2"));
    // Row 0 becomes a fixed heading row, so data rows start at 1.
    g.SetFixedRowCount(1);
    g.AddRow(QStringLiteral("a\t1"));
    g.AddRow(QStringLiteral("c\t3"));
    // Adding at a position inserts before the row already there: "b" goes in at 2 and "c" moves to
    // 3, giving a, b, c.
    EXPECT_EQ(g.AddRow(QStringLiteral("b\t2"), 2), 2);
    EXPECT_EQ(g.CellText(1, 0) + g.CellText(2, 0) + g.CellText(3, 0), QStringLiteral("abc"));

    g.SetCurrentRow(0);
    // The current row is the fixed heading row, so nothing is removed.
    g.RemoveRow();
    EXPECT_EQ(g.RowCount(), 4) << "a heading row is not removed as the current row";
    g.SetCurrentRow(2);
    g.RemoveRow();
    EXPECT_EQ(g.RowCount(), 3);
    EXPECT_EQ(g.CellText(2, 0), QStringLiteral("c"));
    // Growing the row count pads with empty rows; shrinking the column count keeps the leading
    // cells.
    g.SetRowCount(5);
    EXPECT_EQ(rowCells(g, 4), (QStringList{"", ""}));
    g.SetColumnCount(1);
    EXPECT_EQ(rowCells(g, 1), QStringList{"a"});
}

TEST(Grid, RowStatesHiddenRowsAndFind) {
    Grid g;
    g.SetColumnCount(2);
    // Headings split on "|" fill row 0 and make it the one fixed row.
    g.SetColumnHeadings(QStringLiteral("代碼|說明"));
    EXPECT_EQ(g.FixedRowCount(), 1);
    EXPECT_EQ(rowCells(g, 0), (QStringList{"代碼", "說明"}));
    for (const char* line : {"A01\tTea", "A02\tCoffee", "A03\tTea"}) g.SetRowState(g.AddRow(QString::fromUtf8(line)), RowLoaded);
    const int added = g.AddRow(QStringLiteral("A04\tJuice"));
    EXPECT_EQ(g.RowState(added), RowNone) << "a row added by other means has no state";
    g.SetRowState(added, RowAdded);
    g.SetRowState(2, RowChanged);
    g.SetRowState(3, RowDeleted);
    g.SetRowHideValue(3, true);
    struct S { int row, state; bool hidden; };
    // Each state reads back as the number shown: loaded 9, changed 2, added 1 and deleted -1. A
    // deleted row is only hidden because it was hidden explicitly.
    for (const S s : {S{1, 9, false}, S{2, 2, false}, S{3, -1, true}, S{4, 1, false}}) {
        EXPECT_EQ(g.RowState(s.row), s.state) << s.row;
        EXPECT_EQ(g.RowHidden(s.row), s.hidden) << s.row;
    }
    EXPECT_EQ(g.RowState(99), RowNone);

    struct F { const char* value; int start, column, found; };
    // FindRow matches the whole cell, case-sensitively, from the start row inclusive. It searches
    // the fixed row when started at 0, and returns -1 on no match or an out-of-range column.
    const F finds[] = {{"Tea", 1, 1, 1}, {"Tea", 2, 1, 3}, {"Tea", 4, 1, -1}, {"tea", 1, 1, -1},
                       {"A04", 0, 0, 4}, {"代碼", 0, 0, 0}, {"A01", 1, 5, -1}};
    for (const F& f : finds)
        EXPECT_EQ(g.FindRow(QString::fromUtf8(f.value), f.start, f.column), f.found) << f.value << " from " << f.start;
}

TEST(Grid, ColumnSettingsAggregateAndFit) {
    Grid g;
    g.SetColumnCount(3);
    g.AddRow(QStringLiteral("牛肉麵\t120\t2"));
    g.AddRow(QStringLiteral("Tea\t35.5\tx"));
    g.AddRow(QStringLiteral("Cake\t-5\t1"));
    // Rows 2 down to 0 of column 1 sum as 120 + 35.5 - 5 = 150.5.
    EXPECT_DOUBLE_EQ(g.Aggregate(2, 1, 0, 1), 150.5) << "range given backwards";
    // Column 2 holds 2, "x" and 1: the non-number adds nothing, giving 3.
    EXPECT_DOUBLE_EQ(g.Aggregate(0, 2, 2, 2), 3);
    g.AutoFitColumns(0, 2);
    // Width is 120 per CP950 byte of the longest cell, plus 120. Column 1's longest cell is
    // "35.5", 4 bytes, giving 600.
    EXPECT_EQ(g.ColumnWidth(0), 6 * 120 + 120) << "the Chinese name counts 6 bytes";
    EXPECT_EQ(g.ColumnWidth(1), 4 * 120 + 120);
    g.SetColumnAlign(1, 7);
    EXPECT_EQ(gridAlignment(g.ColumnAlign(1)) & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(gridAlignment(4) & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(gridAlignment(9) & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    g.SetColumnTag(2, QStringLiteral("RPT"));
    g.SetColumnHidden(2, true);
    EXPECT_EQ(g.ColumnTag(2), QStringLiteral("RPT"));
    EXPECT_TRUE(g.ColumnHidden(2));
    // The range covers rows 0 to 1 of column 0, so row 2 keeps the default (invalid) colour.
    g.SetRangeTextColor(0, 0, 1, 0, QColor(255, 0, 0));
    EXPECT_EQ(g.CellTextColor(1, 0), QColor(255, 0, 0));
    EXPECT_FALSE(g.CellTextColor(2, 0).isValid());
    g.RangeProperty(7, 2, 1, 2, 2, 255 + 128 * 65536);   // red 255, blue 128 as the suite writes colours
    EXPECT_EQ(g.CellTextColor(2, 2), QColor(255, 0, 128));
    // A system colour number (&H80000008, the window-text colour; as a VB Long
    // it is negative) gives the cell back the default text colour.
    for (qint64 system : {qint64(0x80000008), qint64(-2147483640)}) {
        // Red is set first each round, so the check shows the system number clears a colour that
        // was really set.
        g.RangeProperty(7, 2, 2, 2, 2, 255);
        g.RangeProperty(7, 2, 2, 2, 2, system);
        EXPECT_FALSE(g.CellTextColor(2, 2).isValid()) << system;
    }
}

TEST(Grid, SaveToFileWritesCommaSeparatedBig5) {
    qdxtest::TestHome home;
    Grid g;
    g.SetColumnCount(3);
    g.SetItemSeparators(QStringLiteral("|;"));
    g.AddRow(QStringLiteral("品名|金額|備註"));
    g.AddRow(QStringLiteral("牛肉麵|1,200|say \"hi\""));
    g.AddRow(QStringLiteral("plain||"));
    const QString path = home.path(QStringLiteral("out.csv"));
    // Cells holding a comma or quote are quoted with inner quotes doubled, empty cells stay empty
    // fields, and each row ends with CR LF.
    ASSERT_TRUE(g.SaveToFile(path, 3));
    EXPECT_EQ(qdxtest::readAll(path),
              qdxtest::big5(QStringLiteral("品名,金額,備註\r\n牛肉麵,\"1,200\",\"say \"\"hi\"\"\"\r\nplain,,\r\n")));
    int err = 0;
    // A path in a missing folder fails, and the error number comes back through the pointer.
    EXPECT_FALSE(g.SaveToFile(home.path(QStringLiteral("no/such/dir/out.csv")), 3, &err));
    EXPECT_NE(err, 0);
}

} // namespace
