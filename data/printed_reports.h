// Printed reports on the report preview: any report grid's marked columns
// (PrintReport, with SetPrintField and ReturnPrintField to mark them) and the
// bakery production report of a day or a period (PrintRoastingM).
#pragma once

#include "core/grid.h"
#include "data/report_window.h"

#include <QString>

#include <optional>

namespace qdx {

// The session's report preview and its plain previews by name (first use
// makes one).
ReportWindow& frmPrint();
ReportWindow& frmVSPBlank(const QString& name = QString());

// The mark of a column chosen for PrintReport.
inline constexpr const char* kPrintMark = "RPT";

void SetPrintField(Grid& grid, int column, bool& allColumns);
void ReturnPrintField(Grid& grid);

// The table format of the marked, visible columns ("<1200|>800;"), their
// heading line ("品名|數量;") and total width in twips.
struct ReportColumns {
    QList<int> columns;
    QString format, heading;
    double width = 0;
};
ReportColumns reportColumns(const Grid& grid);

// Prints the marked columns on frmPrint (portrait, or landscape when only
// that fits; refused with a message when neither does) and shows it
// modally. The title is the program's when missing; the table font size
// defaults to 10 points.
bool PrintReport(Grid& grid, const std::optional<QString>& title = std::nullopt,
                 const QString& subtitle = QString(), double fontSize = 10);

// A share of `amount` in `total` as percent with two decimals and "%"
// ("25%", "33.33%"); "0%" when the total is 0.
QString shareText(double amount, double total);

// Builds the production report of the period on the window (the caller
// shows it). Dates as "YYYY/MM/DD" or "YYYY-MM-DD".
bool PrintRoastingM(const QString& dateFrom, const QString& dateTo, Grid& work, ReportWindow& window);

} // namespace qdx
