// Grids from queries, record sets and CSV files on SQLite and PostgreSQL, the
// row states of added and deleted rows, the text and CSV saves and the status
// line.
#include "core/cp950.h"
#include "core/grid.h"
#include "core/log.h"
#include "data/connection.h"
#include "data/grid_loaders.h"
#include "support/schema_db.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace qdx;
using qdxtest::SchemaDbTest;

namespace {

// Collects the display text of every column of one row, so a whole row can be compared in one
// assertion.
QStringList rowCells(const Grid& g, int row) {
    QStringList cells;
    for (int c = 0; c < g.ColumnCount(); ++c) cells.append(g.CellText(row, c));
    return cells;
}

// An unopenable path yields an empty array, so a missing file reads the same as an empty one.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Each test gets a fresh gl_items table with three rows. SetUp stops early when the base fixture
// skips the backend, so no statement runs against a missing connection.
class GridLoaders : public SchemaDbTest {
protected:
    void SetUp() override {
        SchemaDbTest::SetUp();
        if (IsSkipped()) return;
        DBConn->execute(QStringLiteral("CREATE TABLE gl_items (RNo integer, ItemName varchar(20), Price numeric(10,2), "
                                       "SaleDate date)"));
        // The values cover a non-ASCII item name, an apostrophe for the quoting checks and a
        // fractional price (45.5). Each row is inserted through bound parameters.
        const QVariantList rows[] = {
            {1, QStringLiteral("牛肉麵"), 160, QStringLiteral("2024-03-01")},
            {2, QStringLiteral("O'Brien 茶"), 30, QStringLiteral("2024-03-02")},
            {3, QStringLiteral("湯"), 45.5, QStringLiteral("2024-03-03")},
        };
        for (const auto& r : rows)
            DBConn->execute(QStringLiteral("INSERT INTO gl_items (RNo, ItemName, Price, SaleDate) VALUES (?, ?, ?, ?)"), r);
    }
    // A grid with a heading row and `rows` data rows "r1".."rN" in state 9.
    static void fill(Grid& g, int rows) {
        // SetRowCount(1) drops the rows of an earlier fill, so the same grid can be refilled.
        // AddRow splits its text on tabs: fill(g, 2) gives three rows, with "r1" and "r2" in
        // column 0 and "x" in column 1.
        g.SetFixedRowCount(1);
        g.SetRowCount(1);
        g.SetColumnCount(2);
        for (int i = 1; i <= rows; ++i) {
            g.AddRow(QStringLiteral("r%1\tx\t").arg(i));
            g.SetRowState(i, RowLoaded);
        }
    }
};

// A query that matches nothing shows how each loader treats the rows already in the grid.
TEST_P(GridLoaders, QueriesWithoutRowsLeaveTheHeadings) {
    const QString none = QStringLiteral("SELECT RNo, ItemName FROM gl_items WHERE RNo > ?");
    Grid g;
    fill(g, 2);
    // FGLoad returns false, clears the grid down to its heading row and switches redrawing back
    // on.
    EXPECT_FALSE(FGLoad(g, none, {100}));
    EXPECT_EQ(g.RowCount(), 1);
    EXPECT_TRUE(g.Redraw());
    fill(g, 2);
    EXPECT_FALSE(LoadFG(g, none, QVariantList{100}));
    EXPECT_EQ(g.RowCount(), 1);
    fill(g, 2);
    EXPECT_FALSE(LoadFG(g, none, QVariantList{100}, true));   // appending keeps the rows
    EXPECT_EQ(g.RowCount(), 3);

    // FGList still writes the query's column names into row 0 when no row comes back.
    EXPECT_FALSE(FGList(g, none, {100}));
    EXPECT_EQ(g.RowCount(), 1);
    // The headings are compared in lower case here, so the check does not depend on how the
    // backend spells them.
    EXPECT_EQ(g.CellText(0, 0).toLower(), QStringLiteral("rno"));
    EXPECT_EQ(g.CellText(0, 1).toLower(), QStringLiteral("itemname"));

    fill(g, 5);
    g.SetCurrentRow(2);
    int count = -1;
    // With no result, FGLoadRow leaves all six rows in place and does not write to the count.
    EXPECT_FALSE(FGLoadRow(g, none, {100}, &count));
    EXPECT_EQ(g.RowCount(), 6);
    EXPECT_EQ(g.CellText(2, 0), QStringLiteral("r2"));
    EXPECT_EQ(count, -1);
}

TEST_P(GridLoaders, CountsStatesAndColumnTypes) {
    const QString all = QStringLiteral("SELECT RNo, ItemName, Price, SaleDate FROM gl_items ORDER BY RNo");
    Grid g;
    g.SetFixedRowCount(1);
    int count = 0;
    ASSERT_TRUE(FGLoad(g, all, &count)) << qPrintable(errText());
    // FGLoad counts the heading row, so three records give 4. FGList below counts only the data
    // rows and reports 3 for the same statement.
    EXPECT_EQ(count, 4);
    EXPECT_EQ(g.RowCount(), 4);
    EXPECT_EQ(g.CurrentRow(), 1);
    EXPECT_EQ(rowCells(g, 2), (QStringList{"2", "O'Brien 茶", "30", "2024-03-02"}));
    for (int r = 1; r <= 3; ++r) EXPECT_EQ(g.RowState(r), RowLoaded);

    ASSERT_TRUE(FGList(g, all, &count));
    EXPECT_EQ(count, 3);
    EXPECT_EQ((QList<int>{g.ColumnType(0), g.ColumnType(1), g.ColumnType(2), g.ColumnType(3)}),
              (QList<int>{12, 8, 12, 7}));

    RecordSet rs = DBConn->query(all);
    rs.moveNext();   // the set is read from where the caller left it
    // The set was advanced past its first record, so only records 2 and 3 are read: count 2, plus
    // the heading row gives a row count of 3.
    ASSERT_TRUE(FGLoadRST(g, rs, &count));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(g.RowCount(), 3);
    EXPECT_EQ((QList<int>{g.ColumnType(0), g.ColumnType(1), g.ColumnType(2), g.ColumnType(3)}),
              (QList<int>{FieldNumeric, FieldText, FieldNumeric, FieldDate}));
    EXPECT_TRUE(rs.isOpen());   // the caller's set stays open
    EXPECT_FALSE(FGLoadRST(g, rs));   // now at its end
    rs.close();
    // A closed set is refused just like a set at its end.
    EXPECT_FALSE(FGLoadRST(g, rs));
    EXPECT_TRUE(g.Redraw());

    // LoadFG shows dates in the display format and appends on request.
    ASSERT_TRUE(LoadFG(g, QStringLiteral("SELECT SaleDate FROM gl_items WHERE RNo = ?"), QVariantList{1}));
    // The stored value 2024-03-01 is shown with slashes.
    EXPECT_EQ(g.CellText(1, 0), QStringLiteral("2024/03/01"));
    // The replacing load above left a heading and one row. Appending one more row gives 3.
    ASSERT_TRUE(LoadFG(g, QStringLiteral("SELECT SaleDate FROM gl_items WHERE RNo = ?"), QVariantList{2}, true));
    EXPECT_EQ(g.RowCount(), 3);
    EXPECT_EQ(g.CellText(2, 0), QStringLiteral("2024/03/02"));
}

// Headings keep the spelling of the statement (or of the schema for "*") on
// both databases, so the CSV save knows the identity column RNo.
TEST_P(GridLoaders, HeadingsKeepTheStatementsSpelling) {
    DBConn->execute(QStringLiteral("INSERT INTO xxPARAM (ParamID, ParamValue) VALUES ('ShopTel', '02-1234')"));
    // The cases cover plain names, a table alias with a quoted and an AS alias, "*" expanded from
    // the schema, and aliased aggregates.
    const struct {
        const char* sql;
        QStringList headings;
    } cases[] = {
        {"SELECT RNo, ParamID, ParamValue FROM xxPARAM", {"RNo", "ParamID", "ParamValue"}},
        {"select p.RNo, p.ParamID as \"KeyName\", UPPER(ParamValue) AS Shown FROM xxPARAM p", {"RNo", "KeyName", "Shown"}},
        {"SELECT * FROM xxPARAM", {"RNo", "ParamID", "ParamName", "ParamValue", "Remark", "FileDate", "UpdDate"}},
        {"SELECT COALESCE(ParamName, ParamID) AS NameOrID, COUNT(*) AS Cnt FROM xxPARAM GROUP BY ParamName, ParamID", {"NameOrID", "Cnt"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        Grid g;
        // FGList and FGLoadRST must produce the same heading row for the same statement.
        ASSERT_TRUE(FGList(g, QString::fromUtf8(c.sql))) << qPrintable(errText());
        EXPECT_EQ(rowCells(g, 0), c.headings);
        RecordSet rs = DBConn->query(QString::fromUtf8(c.sql));
        ASSERT_TRUE(FGLoadRST(g, rs));
        EXPECT_EQ(rowCells(g, 0), c.headings);
    }

    Grid g;
    ASSERT_TRUE(FGList(g, QStringLiteral("SELECT RNo, ParamID, ParamValue FROM xxPARAM WHERE ParamID = 'ShopTel'")));
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/p.csv");
    ASSERT_TRUE(SaveFG2CSV(g, path)) << qPrintable(errText());
    // Of the three columns, RNo is left out of the CSV. Text values are wrapped in single quotes,
    // and lines end in CRLF.
    EXPECT_EQ(readFile(path), QByteArray("ParamID,ParamValue\r\n'ShopTel','02-1234'\r\n"));
}

// The apostrophe in the bound value matches row 2 literally. The injected-looking string matches
// nothing, and the table still holds its three rows afterwards.
TEST_P(GridLoaders, BoundValuesNeverBecomeStatementText) {
    Grid g;
    g.SetFixedRowCount(1);
    ASSERT_TRUE(FGLoad(g, QStringLiteral("SELECT RNo FROM gl_items WHERE ItemName = ?"), {QStringLiteral("O'Brien 茶")}));
    EXPECT_EQ(g.CellText(1, 0), QStringLiteral("2"));
    EXPECT_FALSE(FGLoad(g, QStringLiteral("SELECT RNo FROM gl_items WHERE ItemName = ?"),
                        {QStringLiteral("x' OR '1'='1")}));
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM gl_items")), 3);
}

TEST_P(GridLoaders, ReloadOfOneRowInPlace) {
    Grid g;
    fill(g, 5);
    g.SetCurrentRow(2);
    int count = 0;
    // Row 2 is replaced by the first result and the second result is inserted below it, so six
    // rows become seven. r3 to r5 move down by one.
    ASSERT_TRUE(FGLoadRow(g, QStringLiteral("SELECT ItemName, RNo FROM gl_items WHERE RNo <= ? ORDER BY RNo"), {2}, &count));
    EXPECT_EQ(count, 2);
    ASSERT_EQ(g.RowCount(), 7);
    EXPECT_EQ(g.CellText(1, 0), QStringLiteral("r1"));
    EXPECT_EQ(g.CellText(2, 0), QStringLiteral("牛肉麵"));
    EXPECT_EQ(g.CellText(3, 0), QStringLiteral("O'Brien 茶"));
    EXPECT_EQ(g.RowState(2), RowLoaded);
    EXPECT_EQ(g.RowState(3), RowLoaded);
    EXPECT_EQ(g.CellText(4, 0), QStringLiteral("r3"));
    EXPECT_EQ(g.CellText(6, 0), QStringLiteral("r5"));
    // The current row ends on the last row loaded.
    EXPECT_EQ(g.CurrentRow(), 3);

    // With no current row, LoadFGRow returns false before any query runs. This is why a statement
    // on a missing table leaves no error text.
    g.SetCurrentRow(-1);
    EXPECT_FALSE(LoadFGRow(g, QStringLiteral("SELECT no_such FROM nowhere")));   // no query runs
    EXPECT_TRUE(errText().isEmpty());
}

TEST_P(GridLoaders, AFailingStatementIsTrappedUnderItsText) {
    Grid g;
    fill(g, 2);
    // The statement fails before the grid is cleared, so the two filled rows survive and redrawing
    // is restored.
    EXPECT_FALSE(FGLoad(g, QStringLiteral("SELECT no_such FROM gl_items")));
    EXPECT_EQ(g.RowCount(), 3);   // the query runs first: nothing done
    EXPECT_TRUE(g.Redraw());
    // The error text names the routine, then the statement after "pvSQL:".
    EXPECT_TRUE(errText().contains(QStringLiteral("FGLoad\r\npvSQL:SELECT no_such FROM gl_items"))) << qPrintable(errText());
}

QDX_SCHEMA_DB_BACKENDS(GridLoaders);

// Row texts of FGAddItem by the sequence column, over rows in states 9, -1, 9.
TEST(GridRows, AddItemNumbersTheRowsNotDeleted) {
    // With rows in states 9, -1 and 9, two rows are not deleted. The new row is numbered 3 in the
    // column given by seq, and seq -1 puts "-1" into column 0.
    struct Case { int seq; QStringList cells; };
    const Case cases[] = {
        {0, {"3", "", ""}},
        {2, {"", "", "3"}},
        {-1, {"-1", "", ""}},
    };
    for (const auto& c : cases) {
        Grid g;
        g.SetColumnCount(3);
        g.SetRowCount(1);
        // AddRow returns the index of the new row, so its state can be set at once.
        for (int s : {RowLoaded, RowDeleted, RowLoaded}) g.SetRowState(g.AddRow(QStringLiteral("a\t")), s);
        FGAddItem(g, c.seq);
        // The heading, three rows and the added row make five.
        ASSERT_EQ(g.RowCount(), 5) << c.seq;
        EXPECT_EQ(rowCells(g, 4), c.cells) << c.seq;
        EXPECT_EQ(g.RowState(4), RowAdded);
        EXPECT_EQ(g.CurrentRow(), 4);
    }
}

TEST(GridRows, DelItemRemovesNewRowsAndMarksLoadedOnes) {
    Grid g;
    g.SetColumnCount(2);
    g.SetRowCount(1);
    for (int i = 1; i <= 3; ++i) g.SetRowState(g.AddRow(QStringLiteral("%1\tname%1\t").arg(i)), RowLoaded);

    // A loaded row is hidden and marked; the rows below are renumbered and changed.
    g.SetCurrentRow(2);
    // Deleting loaded row 2 keeps it in the grid. Row 3's number drops from 3 to 2 and the row
    // becomes changed, and the cursor moves to it.
    FGDelItem(g, 0);
    EXPECT_EQ(g.RowCount(), 4);
    EXPECT_EQ(g.RowState(2), RowDeleted);
    EXPECT_TRUE(g.RowHidden(2));
    EXPECT_EQ(g.CellText(3, 0), QStringLiteral("2"));
    EXPECT_EQ(g.RowState(3), RowChanged);
    EXPECT_EQ(g.RowState(1), RowLoaded);
    EXPECT_EQ(g.CurrentRow(), 3);

    // Twice on the same row: the box, nothing changes.
    g.SetCurrentRow(2);
    FGDelItem(g, 0);
    // A second delete of a deleted row only sets the message text.
    EXPECT_EQ(MsgText, QStringLiteral("ErrorFGDelItem"));
    EXPECT_EQ(g.RowState(2), RowDeleted);

    // A row added and not saved goes from the grid.
    FGAddItem(g, 0);
    // The new row is numbered 3 after live rows 1 and 3 (numbered 1 and 2). Deleting this unsaved
    // row removes it, so the count returns to four.
    EXPECT_EQ(g.CellText(4, 0), QStringLiteral("3"));
    FGDelItem(g, 0);
    EXPECT_EQ(g.RowCount(), 4);

    // A grid with no data row: nothing happens.
    Grid empty;
    empty.SetRowCount(1);
    // Only the heading row exists, so there is no data row to delete.
    FGDelItem(empty, 0);
    EXPECT_EQ(empty.RowCount(), 1);
}

TEST(GridFiles, SavesWriteCp950AndNeverOverwrite) {
    QTemporaryDir dir;
    Grid g;
    g.SetColumnCount(3);
    g.SetRowCount(1);
    g.SetColumnHeadings(QStringLiteral("RNo|品名|日期"));
    g.SetColumnType(1, 8);
    g.SetColumnType(2, 7);
    // The item cell has leading and trailing spaces and an apostrophe, so the two saves can be
    // told apart.
    g.AddRow(QStringLiteral("7\t O'Brien 茶 \t2024/03/01\t"));

    const QString csv = dir.filePath(QStringLiteral("out.csv"));
    ASSERT_TRUE(SaveFG2CSV(g, csv));
    // The CSV drops RNo, trims the spaces, doubles the apostrophe inside single quotes and leaves
    // the date unquoted, all encoded in CP950.
    EXPECT_EQ(readFile(csv), toCp950(QStringLiteral("品名,日期\r\n'O''Brien 茶',2024/03/01\r\n")).raw());

    const QString txt = dir.filePath(QStringLiteral("out.txt"));
    ASSERT_TRUE(SaveFG2File(g, txt));
    // The text save keeps every column and the cell's spaces, joins cells with tabs and takes its
    // first line from the pipe-separated headings.
    EXPECT_EQ(readFile(txt), toCp950(QStringLiteral("RNo\t品名\t日期\r\n7\t O'Brien 茶 \t2024/03/01\r\n")).raw());

    // An existing file is never touched, and no temporary file is left.
    for (const QString& path : {csv, txt}) {
        const QByteArray before = readFile(path);
        EXPECT_FALSE(SaveFG2File(g, path));
        EXPECT_FALSE(SaveFG2CSV(g, path));
        EXPECT_EQ(readFile(path), before);
    }
    // A folder that cannot take the file: False, nothing written.
    EXPECT_FALSE(SaveFG2CSV(g, dir.filePath(QStringLiteral("missing/out.csv"))));
    // Hidden files are counted too, so a leftover temporary file from any failed save would raise
    // the count above the two saved files.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST(GridFiles, CsvLinesBecomeRows) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("in.csv"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(toCp950(QStringLiteral("a,b,c\r\n牛肉,\"1,5\"\r\nx\r\n")).raw());
    f.close();
    Grid g;
    int count = -1;
    // Every line becomes a row, so count 3 includes the "a,b,c" line in row 0. Three columns come
    // from the widest line.
    ASSERT_TRUE(LoadFG_CSV(path, g, count));
    EXPECT_EQ(count, 3);
    EXPECT_EQ(g.ColumnCount(), 3);
    EXPECT_EQ(rowCells(g, 1), (QStringList{"牛肉", "\"1", "5\""}));   // quotes are not read
    // A line with fewer fields is padded with empty cells.
    EXPECT_EQ(rowCells(g, 2), (QStringList{"x", "", ""}));

    const QString empty = dir.filePath(QStringLiteral("empty.csv"));
    QFile e(empty);
    ASSERT_TRUE(e.open(QIODevice::WriteOnly));
    e.close();
    // An empty file still loads, with no rows at all. A missing file returns false.
    ASSERT_TRUE(LoadFG_CSV(empty, g, count));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(g.RowCount(), 0);
    EXPECT_FALSE(LoadFG_CSV(dir.filePath(QStringLiteral("none.csv")), g, count));
}

// The status line: text, flood 100, beeps, the pause, flood 0.
TEST(StatusLine, ShowsTheTextBeepsAndPauses) {
    // Records each sink call as text, so the whole sequence and its order can be compared.
    struct LogSink : StatusSink {
        QStringList log;
        void setCaption(const QString& t) override { log << "caption " + t; }
        void setFloodPercent(int p) override { log << QStringLiteral("flood %1").arg(p); }
        void beep() override { log << "beep"; }
        void delay(double s) override { log << QStringLiteral("delay %1").arg(s); }
    };
    // Two beeps give two beep calls. Zero and negative counts give none, and every case pauses 0.2
    // seconds.
    const std::pair<int, QStringList> cases[] = {
        {2, {"caption 列印中", "flood 100", "beep", "beep", "delay 0.2", "flood 0"}},
        {0, {"caption 列印中", "flood 100", "delay 0.2", "flood 0"}},
        {-3, {"caption 列印中", "flood 100", "delay 0.2", "flood 0"}},
    };
    for (const auto& [beeps, want] : cases) {
        LogSink sink;
        DispElaMsg(sink, QStringLiteral("列印中"), beeps);
        EXPECT_EQ(sink.log, want) << beeps;
    }
    LogSink byDefault;
    // With the count left out, DispElaMsg beeps twice.
    DispElaMsg(byDefault, QStringLiteral("列印中"));
    EXPECT_EQ(byDefault.log.count(QStringLiteral("beep")), 2);
}

} // namespace
