/*
 * Exports a report window's grid as CSV or as an Excel workbook. Each button asks for a path with
 * askExportPath, then hands it to cmdSaveDoc, which writes CSV through the grid's SaveToFile, or
 * to cmdSaveXLS, which writes a new workbook or fills a copy of the template. exportPolicy picks
 * the window's row of error texts and its folder rule. exportRows turns the grid into trimmed
 * sheet rows for both workbook routes. SaveCSV is the folder-and-name variant and checks that the
 * name stays inside the folder.
 */
#include "data/report_export.h"

#include "common/dialog_host.h"
#include "common/file_dialogs.h"
#include "common/files.h"
#include "common/strings.h"
#include "common/sure_form.h"
#include "core/grid.h"
#include "core/log.h"
#include "core/safe_file.h"
#include "platform/program_paths.h"

#include <QDir>
#include <QFileInfo>

namespace qdx {

// Filters use the "|" form; askExportPath converts them with qtFilterOf.
const QString kCsvSaveFilter = QStringLiteral("csv檔案(*.csv)|*.csv|所有檔案|*.*|");
const QString kXlsxSaveFilter = QStringLiteral("xlsx檔案(*.xlsx)|*.xlsx|所有檔案|*.*|");

namespace {

// The twin windows' texts; the CSV and workbook routines report under the
// same names in both windows.
const ExportWindowPolicy kPolicies[] = {
    {"frmPrint", "frmPrint_SaveCSV", "frmVSPBlank_Save2XLS", "frmPrint_cmdSaveDoc_Click", "frmPrint_cmdSaveXLS_Click", false},
    {"frmVSPBlank", "frmPrint_SaveCSV", "frmVSPBlank_Save2XLS", "frmVSPBlank_cmdSaveDoc_Click",
     "frmVSPBlank_cmdSaveXLS_Click", true},
};

// Turns the UTF-8 constants of the policy table and the report names into QStrings.
QString text(const char* s) { return QString::fromUtf8(s); }

// The grid's own CSV save; a failure goes to ShowError under `procedure`.
void saveGridCsv(const Grid& grid, const QString& path, const QString& procedure) {
    int error = 0;
    // When SaveToFile fails but leaves the error code at 0, ErrPathFileAccess is used instead, so
    // the shown error always carries a code, its description and the path.
    if (grid.SaveToFile(path, 3, &error)) return;
    ShowError(procedure, RunError{error ? error : ErrPathFileAccess, describeError(error ? error : ErrPathFileAccess) + QStringLiteral(": ") + path});
}

void cannotOpen(const QString& path) {
    // The message is kept in the shared MsgText as well as shown by frmSure.
    MsgText = QStringLiteral("無法開啟輸出檔:") + path;
    frmSure().SHOWMSG(MsgText, QString(), QStringLiteral("N"));
}

// cmdSaveXLS always calls this; cmdSaveDoc calls it only when the window's policy asks.
void backToProgramFolder() { QDir::setCurrent(programFolder()); }

} // namespace

// Every window other than VSPBlank uses the first row, the Print policy.
const ExportWindowPolicy& exportPolicy(ExportWindow window) { return kPolicies[window == ExportWindow::VSPBlank ? 1 : 0]; }

QString exportDefaultName(const QString& header) {
    if (!header.isEmpty()) return header;
    // completeBaseName drops only the last suffix: a program file "a.b.exe" gives "a.b" followed
    // by the suffix text.
    return QFileInfo(programFileName()).completeBaseName() + QStringLiteral("報表輸出");
}

QString reportTemplatePath() { return programFolder() + u'/' + text(kReportTemplateName); }

SheetRows exportRows(const Grid& grid, bool headingRow) {
    const int cols = grid.ColumnCount();
    SheetRows rows;
    // One extra row is reserved for the heading when there is one.
    rows.reserve(static_cast<size_t>(grid.RowCount()) + (headingRow ? 1 : 0));
    if (headingRow) {
        QStringList names;
        // Heading names count columns from 0: three columns give F0, F1, F2.
        for (int c = 0; c < cols; ++c) names.append(u'F' + QString::number(c));
        rows.push_back(names);
    }
    for (int r = 0; r < grid.RowCount(); ++r) {
        QStringList cells;
        cells.reserve(cols);
        // Every grid row is copied, row 0 included, with its cell blanks trimmed.
        for (int c = 0; c < cols; ++c) cells.append(trimSpaces(grid.CellText(r, c)));
        rows.push_back(std::move(cells));
    }
    return rows;
}

QString askExportPath(const QString& filter, const QString& defaultName) {
    return dialogHost().chooseSaveFileAs(DlgSaveTitle, qtFilterOf(filter), defaultName);
}

void SaveCSV(const Grid& grid, const QString& folder, const QString& fileName, const QString& header, ExportWindow window) {
    // A missing folder or an empty name returns silently, with no error shown or logged.
    if (folder.isEmpty() || !DirExists(folder)) return;
    const QString name = fileName.isEmpty() ? header : fileName;
    if (name.isEmpty()) return;
    // The name (or the window's title) is one file name inside the folder.
    if (!isSafeNamePart(name)) {
        // An unsafe name is logged under the window's CSV error text rather than shown, and no
        // file is written.
        LogError(text(exportPolicy(window).saveCsvError), unsafeNameError(QStringLiteral("file name"), name).error());
        return;
    }
    // A folder given without its separator still gets the file inside it.
    const QString sep = folder.endsWith(u'\\') ? QStringLiteral("\\") : QStringLiteral("/");
    // The separator comes from the folder's last character: "C:\out\" with name "R1" gives
    // "C:\out\R1.CSV", while "C:\out" gives "C:\out/R1.CSV".
    saveGridCsv(grid, AddPathSep(folder, sep) + name + QStringLiteral(".CSV"), text(exportPolicy(window).saveCsvError));
}

void cmdSaveDoc(const Grid& grid, const QString& answer, ExportWindow window) {
    if (answer.isEmpty()) return;   // cancelled
    const ExportWindowPolicy& policy = exportPolicy(window);
    saveGridCsv(grid, answer, text(policy.saveDocError));
    if (policy.csvButtonRestoresFolder) backToProgramFolder();
}

void cmdSaveXLS(const Grid& grid, const QString& answer, ExportWindow window) {
    if (answer.isEmpty()) return;   // cancelled
    const QString templ = reportTemplatePath();
    // Without the template, the new workbook gets a heading row.
    if (!QFileInfo(templ).isFile()) {
        Save2XLS(grid, answer, window);
    } else {
        // A fresh copy of the template replaces the chosen file only once
        // the rows are in it.
        QString why;
        // The template route writes no heading row; any failure shows the cannot-open message with
        // the chosen path.
        if (!appendRowsToWorkbook(templ, answer, text(kReportSheetName), exportRows(grid, false), &why)) cannotOpen(answer);
    }
    // The folder is restored on both routes and on failure, unlike the CSV button.
    backToProgramFolder();
}

void cmdSaveDocClick(const Grid& grid, const QString& header, ExportWindow window) {
    cmdSaveDoc(grid, askExportPath(kCsvSaveFilter, exportDefaultName(header)), window);
}

void cmdSaveXLSClick(const Grid& grid, const QString& header, ExportWindow window) {
    cmdSaveXLS(grid, askExportPath(kXlsxSaveFilter, exportDefaultName(header)), window);
}

bool Save2XLS(const Grid& grid, const QString& path, ExportWindow) {
    QString why;
    // The new workbook gets the F0, F1, ... heading row, then the grid rows.
    if (writeNewWorkbook(path, text(kReportSheetName), exportRows(grid, true), &why)) return true;
    cannotOpen(path);
    return false;
}

bool Save2SampleXLS(const Grid& grid, const QString& path, ExportWindow) {
    QString why;
    // The same path is both source and target, so the rows are appended below what the workbook at
    // that path already holds.
    if (appendRowsToWorkbook(path, path, text(kReportSheetName), exportRows(grid, false), &why)) return true;
    cannotOpen(path);
    return false;
}

} // namespace qdx
