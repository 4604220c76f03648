// Saving a report preview window's export grid: as comma-separated text
// (CP950, through the grid's own save), as a new Excel workbook, or filled
// into a copy of the shop's template workbook Report.xlsx in the program
// folder.
//
// Both report windows (frmPrint, frmVSPBlank) export alike; what differs
// between them (error texts, the current folder after the CSV button) is in
// one policy table. The window's buttons ask the dialog host for a path
// (askExportPath) and hand the answer to cmdSaveDoc / cmdSaveXLS; an empty
// answer is a cancelled dialog and writes nothing.
//
// New workbook: sheet "REPORT", row 1 the column names F0, F1, ..., then one
// row per grid row (row 0 included). Template route: the rows go below the
// used range of the template's sheet REPORT, from column A, without a
// heading row. Every cell is a string with its blanks trimmed. A target that
// cannot be written shows "無法開啟輸出檔:" and the path; a workbook is
// written beside the target and renamed at the end, so a failed export
// leaves no half-written file (and an older file of that name untouched).
#pragma once

#include "data/xlsx_writer.h"

#include <QString>

namespace qdx {

class Grid;

enum class ExportWindow { Print, VSPBlank };

struct ExportWindowPolicy {
    const char* form;           // form name of qdxcall
    const char* saveCsvError;   // error texts handed to ShowError
    const char* workbookError;
    const char* saveDocError;
    const char* saveXlsError;
    bool csvButtonRestoresFolder;   // current folder back to the program folder after the CSV button
};
const ExportWindowPolicy& exportPolicy(ExportWindow window);

inline constexpr char kReportSheetName[] = "REPORT";
inline constexpr char kReportTemplateName[] = "Report.xlsx";
extern const QString kCsvSaveFilter;    // "csv檔案(*.csv)|*.csv|所有檔案|*.*|"
extern const QString kXlsxSaveFilter;   // "xlsx檔案(*.xlsx)|*.xlsx|所有檔案|*.*|"

// The name both buttons propose: the window's header when not empty, else
// the program's file name without extension followed by "報表輸出".
QString exportDefaultName(const QString& header);
// The template workbook: the program folder's Report.xlsx.
QString reportTemplatePath();

// The grid's rows as sheet rows, every cell with its blanks trimmed; with
// `headingRow` a first row F0, F1, ... for the columns.
SheetRows exportRows(const Grid& grid, bool headingRow);

// The save dialog of the export buttons (filter in the suite's "|" form).
QString askExportPath(const QString& filter, const QString& defaultName);

// Writes the grid to `folder`/`fileName`.CSV (fileName empty: `header`).
// A missing folder or an empty name writes nothing.
void SaveCSV(const Grid& grid, const QString& folder, const QString& fileName, const QString& header = QString(),
             ExportWindow window = ExportWindow::Print);
// The CSV button after its dialog: the grid as CSV at `answer`.
void cmdSaveDoc(const Grid& grid, const QString& answer, ExportWindow window = ExportWindow::Print);
// The workbook button after its dialog: the template route when the
// template exists, else a new workbook.
void cmdSaveXLS(const Grid& grid, const QString& answer, ExportWindow window = ExportWindow::Print);
// The buttons whole: dialog (proposing the default name) and save.
void cmdSaveDocClick(const Grid& grid, const QString& header, ExportWindow window = ExportWindow::Print);
void cmdSaveXLSClick(const Grid& grid, const QString& header, ExportWindow window = ExportWindow::Print);

// A new workbook at `path`. True when written.
bool Save2XLS(const Grid& grid, const QString& path, ExportWindow window = ExportWindow::Print);
// The grid's rows appended to the workbook at `path` (a copy of the template).
bool Save2SampleXLS(const Grid& grid, const QString& path, ExportWindow window = ExportWindow::Print);

} // namespace qdx
