// Excel workbooks (.xlsx) of report rows: a new workbook written with
// libxlsxwriter, and rows appended to a copy of a shop's template workbook by
// editing the sheet's XML inside the package (libzip + Qt XML).
//
// Every cell is written as a string, so a text beginning with "=", "+", "-"
// or "@" stays text and never becomes a formula. Characters that XML cannot
// hold (control characters other than tab, CR and LF) are dropped, and a
// text is cut to Excel's 32,767 characters per cell.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace qdx {

using SheetRows = std::vector<QStringList>;

inline constexpr int kXlsxMaxCellChars = 32767;
inline constexpr int kXlsxMaxRows = 1048576;
inline constexpr int kXlsxMaxColumns = 16384;

// The text as it goes into a cell.
QString xlsxCellText(const QString& text);

// Writes a new workbook at `path` (replacing a file there) with one sheet
// named `sheetName` holding `rows` from cell A1 on. The package is written
// to a temporary file in the same folder and renamed over `path` only when
// complete. False with the reason in `why` on failure; `path` is then left
// as it was.
bool writeNewWorkbook(const QString& path, const QString& sheetName, const SheetRows& rows, QString* why = nullptr);

// Writes a copy of the workbook `source` to `target` with `rows` (from
// column A, no heading row) appended below the used range of the sheet named
// `sheetName`; the used range ends at the sheet's last row (a formatted row
// counts, as in Excel). The rest of the workbook is kept as it is. The copy
// is made in a temporary file beside `target` and renamed over it only when
// complete; `source` may be `target` itself. False with the reason in `why`
// when the source is not a workbook, has no such sheet or the target cannot
// be written; `target` is then left as it was.
bool appendRowsToWorkbook(const QString& source, const QString& target, const QString& sheetName,
                          const SheetRows& rows, QString* why = nullptr);

// The column letters of a column number from 0 (0 = "A", 26 = "AA").
QString xlsxColumnName(int column);

} // namespace qdx
