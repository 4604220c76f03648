/*
 * Builds printed reports on report preview windows. SetPrintField and ReturnPrintField mark and
 * unmark grid columns with kPrintMark and a heading colour. reportColumns turns the visible marked
 * columns into a table format, a heading line and a width, which PrintReport lays out on the
 * shared frmPrint window in portrait or landscape. PrintRoastingM queries menu items with their
 * production and sales for a span of days, fills the work grid with one row per item and a total
 * row, then prints that grid onto the caller's window. The preview windows are created once per
 * process and kept in function statics.
 */
#include "data/printed_reports.h"

#include "core/flag.h"
#include "core/log.h"
#include "core/trap.h"
#include "core/run_error.h"
#include "core/ui.h"
#include "data/connection.h"
#include "data/record_values.h"
#include "platform/program_paths.h"

#include <QColor>
#include <QHash>

#include <cmath>
#include <map>

namespace qdx {

namespace {

// Heading colour of a marked column; kWindowTextColour below restores an unmarked one.
constexpr qint64 kMarkedColour = 255;               // red
constexpr qint64 kWindowTextColour = 0x80000008LL;  // the system's window-text colour

// Maps a column alignment code to a table-format character: 3 to 5 give '^', 6 to 8 give '>',
// anything else gives '<'. For example, code 7 gives '>'.
QChar alignChar(int code) {
    if (code >= 3 && code <= 5) return QLatin1Char('^');
    if (code >= 6 && code <= 8) return QLatin1Char('>');
    return QLatin1Char('<');
}

// Whole finite values below 1e15 print without a decimal part, so 12.0 gives "12". Other values
// print with 15 significant digits, so 0.1 + 0.2 gives "0.3".
QString numberText(double v) {
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15) return QString::number(qint64(v));
    return QString::number(v, 'g', 15);
}

// The period as one bound range of days: from the first day up to, not
// including, the day after the last; the same on every database whether the
// column holds a date or a date and time.
QString periodTerm(const QString& column) { return QStringLiteral("(%1 >= ? AND %1 < ?)").arg(column); }

// Menu-item filter whose %1 is replaced by the table alias at every occurrence. It keeps priced
// items that have a kitchen type outside the excluded codes and prefixes, with typeno and itemno
// below 900.
const QString kMenuConditions = QStringLiteral(
    " AND %1.price1 > 0 AND %1.kptype IS NOT NULL AND %1.kptype <> '' AND %1.kptype NOT IN ('DO', 'NI')"
    " AND %1.kptype NOT LIKE 'K%' AND %1.kptype NOT LIKE 'R%' AND %1.typeno < 900 AND %1.itemno < 900");

// The work grid's ten headings. kRoastingPrinted holds the shorter printed ones and
// kRoastingFormat their widths; all three must keep ten '|'-separated parts in the same order.
const QString kRoastingHeadings = QStringLiteral("品名|單價|銷售數量|銷售金額|減貨數量|品嘗數量|贈送數量|出貨數量|佔小部類比例|佔大部類比例");
const QString kRoastingPrinted = QStringLiteral("品名|單價|銷售量|銷售額|減貨量|品嘗量|贈送量|出貨量|小部類比|大部類比");
const QString kRoastingFormat = QStringLiteral("<2200|>650|>800|>1000|>800|>800|>800|>900|>1000|>1000;");

// Expects the query to name its result column sumAmt; a query that returns no row counts as 0.
double sumOf(const QString& sql, const QVariantList& values) {
    RecordSet rs = requireConnection().query(sql, values);
    return rs.eof() ? 0 : rs.number(QStringLiteral("sumAmt"));
}

} // namespace

// The session's windows live until the process ends, as the Qt application
// object does: they hold fonts and pictures that must not outlive it.
ReportWindow& frmPrint() {
    static ReportWindow* w = new ReportWindow(reportPreviewPolicy());
    return *w;
}

// One window per name, made on first request. The default empty name is one shared entry, and the
// reference stays valid because map entries are never removed.
ReportWindow& frmVSPBlank(const QString& name) {
    static auto* windows = new std::map<QString, ReportWindow*>;
    ReportWindow*& w = (*windows)[name];
    if (!w) w = new ReportWindow(plainPreviewPolicy());
    return *w;
}

// With allColumns set, every column is tagged but no colour changes. Otherwise the column's mark
// toggles, together with property 7 of its row-0 cell.
void SetPrintField(Grid& grid, int column, bool& allColumns) {
    trapped(QStringLiteral("fmPAY204_SetPrintField"), [&] {
        if (allColumns) {
            for (int c = 0; c < grid.ColumnCount(); ++c) grid.SetColumnTag(c, QString::fromLatin1(kPrintMark));
            return true;
        }
        // An out-of-range column raises an error, which the trapped handler named above deals
        // with.
        if (column < 0 || column >= grid.ColumnCount())
            throw QdxError(ErrInvalidArgument, QStringLiteral("No column %1 in the grid").arg(column));
        if (grid.ColumnTag(column) == QLatin1String(kPrintMark)) {
            grid.RangeProperty(7, 0, column, 0, column, kWindowTextColour);
            grid.SetColumnTag(column, QString());
        } else {
            grid.RangeProperty(7, 0, column, 0, column, kMarkedColour);
            grid.SetColumnTag(column, QString::fromLatin1(kPrintMark));
        }
        return true;
    });
}

// Clears every column, hidden or not, and sets each row-0 cell back to the window-text colour.
void ReturnPrintField(Grid& grid) {
    trapped(QStringLiteral("fmPAY101_ReturnPrintField"), [&] {
        for (int c = 0; c < grid.ColumnCount(); ++c) {
            grid.RangeProperty(7, 0, c, 0, c, kWindowTextColour);
            grid.SetColumnTag(c, QString());
        }
        return true;
    });
}

// Skips hidden and untagged columns. Each part gets a trailing '|', and the last one becomes ';'.
// Two marked columns (alignment 0, width 1200, heading A; alignment 7, width 800, heading B) give
// format "<1200|>800;", heading "A|B;" and width 2000. With no marked column, all texts are empty
// and the width is 0.
ReportColumns reportColumns(const Grid& grid) {
    ReportColumns r;
    for (int c = 0; c < grid.ColumnCount(); ++c) {
        if (grid.ColumnHidden(c) || grid.ColumnTag(c) != QLatin1String(kPrintMark)) continue;
        r.columns.append(c);
        r.format += alignChar(grid.ColumnAlign(c)) + QString::number(grid.ColumnWidth(c)) + QLatin1Char('|');
        r.width += grid.ColumnWidth(c);
        r.heading += grid.CellText(0, c) + QLatin1Char('|');
    }
    if (!r.format.isEmpty()) r.format.back() = QLatin1Char(';');
    if (!r.heading.isEmpty()) r.heading.back() = QLatin1Char(';');
    return r;
}

bool PrintReport(Grid& grid, const std::optional<QString>& title, const QString& subtitle, double fontSize) {
    return trapped(QStringLiteral("fmPAY401_PrintReport"), [&] {
        const ReportColumns cols = reportColumns(grid);
        ReportWindow& w = frmPrint();
        PrintView& v = w.vsp();
        v.setTableSeparators(QStringLiteral("|;"));
        w.ResetPage(grid.ColumnCount());
        // Portrait is tried first. If the marked width exceeds the printable width, landscape is
        // tried; if it still does not fit, the message is shown and nothing is printed. For
        // example, 15000 twips against 11000 in portrait and 15500 in landscape prints in
        // landscape.
        v.setOrientation(0);
        auto printable = [&] { return v.PageWidth() - v.MarginRight() - v.MarginLeft(); };
        if (cols.width > printable()) {
            v.setOrientation(1);
            if (cols.width > printable()) {
                MsgBox(QStringLiteral("超過紙張長度，請減少列印欄位或改變欄位寬度"), vbInformation);
                return false;
            }
        }
        v.BeginDocument();
        v.setTextAlign(7);
        v.setFontSize(14);
        v.setFontBold(true);
        // A missing title falls back to the program's title; an empty string given as a title is
        // printed as is.
        v.WriteLine(title.value_or(ProgramTitle()));
        v.setTextAlign(6);
        if (!subtitle.isEmpty()) v.WriteLine(subtitle);
        v.setFontSize(fontSize);
        v.setFontBold(false);
        v.setTextAlign(7);
        v.setTableSeparators(QStringLiteral("|;"));
        // The heading is printed once as its own table. Each grid row from 1 on is then printed
        // against that heading, and every printed line is also passed to AddFGLine.
        v.PrintTable(cols.format, QString(), cols.heading, TableShade{}, TableShade(65535));
        w.AddFGLine(cols.heading);
        for (int r = 1; r < grid.RowCount(); ++r) {
            QStringList cells;
            for (int c : cols.columns) cells.append(grid.CellText(r, c));
            const QString row = cells.join(QLatin1Char('|')) + QLatin1Char(';');
            v.PrintTable(cols.format, cols.heading, row, TableShade{}, TableShade{}, true);
            w.AddFGLine(row);
        }
        v.EndDocument();
        w.Show(true);
        return true;
    });
}

// Rounds to hundredths of a percent, half upward. Amount 1 of total 3 gives floor(3333.83) = 3333,
// so "33.33%". Amount 1 of total 4 gives 2500, so "25%".
QString shareText(double amount, double total) {
    if (total == 0) return QStringLiteral("0%");
    const double hundredths = std::floor(0.5 + amount * 10000.0 / total);
    return numberText(hundredths / 100.0) + QLatin1Char('%');
}

bool PrintRoastingM(const QString& dateFrom, const QString& dateTo, Grid& work, ReportWindow& window) {
    return trapped(QStringLiteral("fdQDX6_PrintRoastingM"), [&] {
        const QDate from = dateOf(dateFrom), to = dateOf(dateTo);
        // Blank, unreadable or reversed dates return false before the grid is touched.
        if (dateFrom.trimmed().isEmpty() || dateTo.trimmed().isEmpty() || !from.isValid() || !to.isValid() || from > to)
            return false;
        // Upper bound is the day after dateTo, matching periodTerm's half-open range; a one-day
        // report binds that day and the next.
        const QVariantList period{QVariant(from), QVariant(to.addDays(1))};

        // Resets the grid to its heading row alone before any item rows are added.
        work.SetRowCount(1);
        work.SetFixedRowCount(1);
        work.SetColumnCount(10);
        work.SetColumnHeadings(kRoastingHeadings);

        DbConnection& db = requireConnection();
        struct Item { qint64 typeNo; QString name; bool openPrice; QString kpType; double price; };
        QList<Item> items;
        {
            RecordSet rs = db.query(QStringLiteral("SELECT typeno, itemname, opencode, kptype, price1 FROM menuitem m WHERE 1 = 1") +
                                    kMenuConditions.arg(QStringLiteral("m")) + QStringLiteral(" ORDER BY typeno, itemno"));
            for (; !rs.eof(); rs.moveNext())
                items.append({qint64(rs.number(QStringLiteral("typeno"))), rs.text(QStringLiteral("itemname")),
                              flagOn(rs.text(QStringLiteral("opencode"))), rs.text(QStringLiteral("kptype")),
                              rs.number(QStringLiteral("price1"))});
        }
        // The placeholders take the period first and then typeno and name. openSql takes typeno
        // and name before the period, so the bind lists at the two call sites are built in
        // opposite orders.
        const QString prodSql =
            QStringLiteral("SELECT SUM(COALESCE(p.Qty, 0) + COALESCE(p.InQty, 0)) AS ProdQty, SUM(p.SaleQty) AS SaleQty, "
                           "SUM(p.GQty) AS GQty, SUM(p.TQty) AS TQty, SUM(p.ODQty) AS ODQty "
                           "FROM Prodrpt p LEFT JOIN MenuItem m ON p.ItemName = m.ItemName WHERE ") +
            periodTerm(QStringLiteral("p.ProdDate")) + QStringLiteral(" AND m.typeno = ? AND m.ItemName = ?") +
            kMenuConditions.arg(QStringLiteral("m"));
        const QString openSql = QStringLiteral("SELECT SUM(Qty) AS SQty, SUM(Amt) AS SAmt FROM OrderI WHERE typeno = ? AND itemname = ? AND ") +
                                periodTerm(QStringLiteral("OPDate"));
        const QString kitchenSql = QStringLiteral("SELECT SUM(amt) AS sumAmt FROM orderi WHERE ") + periodTerm(QStringLiteral("opdate")) +
                                   QStringLiteral(" AND refKPType = ?");
        const QString groupSql = QStringLiteral("SELECT SUM(amt) AS sumAmt FROM orderi WHERE ") + periodTerm(QStringLiteral("opdate")) +
                                 QStringLiteral(" AND typeno = ?");
        QHash<QString, double> kitchenTotals;
        QHash<qint64, double> groupTotals;
        for (const Item& it : items) {
            double prodQty = 0, saleQty = 0, gQty = 0, tQty = 0, odQty = 0;
            {
                RecordSet rs = db.query(prodSql, period + QVariantList{it.typeNo, it.name});
                if (!rs.eof()) {
                    prodQty = rs.number(QStringLiteral("ProdQty"));
                    saleQty = rs.number(QStringLiteral("SaleQty"));
                    gQty = rs.number(QStringLiteral("GQty"));
                    tQty = rs.number(QStringLiteral("TQty"));
                    odQty = rs.number(QStringLiteral("ODQty"));
                }
            }
            // The amount defaults to the sold quantity times the list price. Open-price items
            // replace both the quantity and the amount with the OrderI totals.
            double saleAmt = saleQty * it.price;
            if (it.openPrice) {
                RecordSet rs = db.query(openSql, QVariantList{it.typeNo, it.name} + period);
                saleQty = rs.eof() ? 0 : rs.number(QStringLiteral("SQty"));
                saleAmt = rs.eof() ? 0 : rs.number(QStringLiteral("SAmt"));
            }
            // Kitchen and group totals are cached by key, so each distinct kptype and typeno is
            // queried once per report.
            if (!kitchenTotals.contains(it.kpType)) kitchenTotals[it.kpType] = sumOf(kitchenSql, period + QVariantList{it.kpType});
            if (!groupTotals.contains(it.typeNo)) groupTotals[it.typeNo] = sumOf(groupSql, period + QVariantList{it.typeNo});
            // The quantity column adds the sold, OD, T and G quantities. The ninth column is the
            // share of the item's typeno total and the tenth the share of its kptype total.
            const QStringList cells{
                it.name,
                it.openPrice ? QStringLiteral("時價") : numberText(it.price),
                numberText(saleQty + odQty + tQty + gQty),
                numberText(saleAmt),
                numberText(odQty),
                numberText(tQty),
                numberText(gQty),
                numberText(prodQty),
                shareText(saleAmt, groupTotals.value(it.typeNo)),
                shareText(saleAmt, kitchenTotals.value(it.kpType)),
            };
            work.AddRow(cells.join(QLatin1Char('\t')) + QLatin1Char('\t'));
        }
        // Counts the item rows, excluding the heading row. With no items, no total row is added.
        const int itemRows = work.RowCount() - 1;
        if (itemRows > 0) {
            QStringList total{QStringLiteral("合計"), QStringLiteral("--")};
            // Columns 2 to 7 are totalled with work.Aggregate over rows 1 to itemRows. The price
            // column shows "--" and the share columns stay empty.
            for (int c = 2; c <= 7; ++c) total.append(numberText(work.Aggregate(1, c, itemRows, c)));
            work.AddRow(total.join(QLatin1Char('\t')) + QLatin1Char('\t'));
        }

        window.ResetPage(15);
        const bool oneDay = from == to;
        window.fvHeader = oneDay ? QStringLiteral("烘焙生產日報表(R1)") : QStringLiteral("烘焙生產月報表(R1)");
        // The report's program id is the program file name with "(R1)" appended.
        window.fvProgID = programFileName() + QStringLiteral("(R1)");

        PrintView& v = window.vsp();
        v.setOrientation(0);
        v.setFontName(QStringLiteral("新細明體"));
        v.setTableSeparators(QStringLiteral("|;"));
        v.setMarginBottom(750);
        v.BeginDocument();
        v.setFontSize(11);
        v.setTextAlign(6);
        v.setFontBold(false);
        const QString periodLine = oneDay ? QStringLiteral("  日期: ") + dateFrom
                                          : QStringLiteral("  期間: ") + dateFrom + QStringLiteral(" - ") + dateTo;
        v.WriteLine(periodLine);
        window.AddFGLine(periodLine);
        v.setFontSize(9);
        v.setTextAlign(7);
        v.setCurrentY(v.CurrentY() + 100);
        v.PrintTable(kRoastingFormat, QString(), kRoastingPrinted);
        // Prints every row after the heading, the total row included, using the shorter printed
        // headings as the table header.
        for (int r = 1; r < work.RowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < 10; ++c) cells.append(work.CellText(r, c));
            const QString row = cells.join(QLatin1Char('|'));
            v.PrintTable(kRoastingFormat, kRoastingPrinted, row, TableShade{}, TableShade{}, true);
            window.AddFGLine(row);
        }
        v.EndDocument();
        return true;
    });
}

} // namespace qdx
