/*
 * Provides two forms that live for the whole session, each reached through an accessor that builds
 * it once. MsgForm passes a message and a duration to the dialog host. CodeForm loads the rows of
 * a query into a two-column code/description grid whose first row is a fixed header. ShowPick
 * loads that grid, shows it as a picker, and copies the chosen row's code, and its description if
 * asked, back to the caller.
 */
#include "common/msg_form.h"

#include "common/dialog_host.h"
#include "core/log.h"
#include "core/session_form.h"
#include "core/trap.h"

#include <algorithm>

namespace qdx {

void MsgForm::SHOWMSG(const QString& pvMsg, int pvSeconds) {
    trapped(QStringLiteral("frmMsg_ShowMsg"), [&] {
        // A duration of zero or less is raised to one second.
        dialogHost().showTimedMessage(pvMsg, std::max(1, pvSeconds), true);
    });
}

void MsgForm::ShowGo(const QString& pvMsg, int pvSeconds) {
    trapped(QStringLiteral("frmMsg_ShowGo"), [&] {
        dialogHost().showTimedMessage(pvMsg, std::max(1, pvSeconds), false);
    });
}

MsgForm& frmMsg() {
    // Never destroyed at exit: core/session_form.h.
    static constinit SessionForm<MsgForm> form;
    return form.get();
}

CodeForm::CodeForm() { resetGrid(); }

// Afterwards the grid holds only the header row, so rows from an earlier pick never carry over.
void CodeForm::resetGrid() {
    grid_.Clear();
    grid_.SetColumnCount(2);
    grid_.SetRowCount(1);
    grid_.SetFixedRowCount(1);
    grid_.SetCellText(0, 0, QStringLiteral("代碼"));
    grid_.SetCellText(0, 1, QStringLiteral("說明"));
}

bool CodeForm::FGLoad_NoRedraw(Grid& grid, const QString& pvSQL, const QVariantList& values, int* pvRecCount) {
    // Drops every data row but keeps the fixed rows, and always leaves at least one row.
    grid.SetRowCount(std::max(grid.FixedRowCount(), 1));
    RowSet rs;
    QString error;
    if (!fetchRows(pvSQL, values, rs, error)) {
        ShowError(QStringLiteral("FGLoad_NoRedraw\r\npvSQL:") + pvSQL, RunError{ErrDatabase, error});
        return false;
    }
    // An empty result returns false but shows no error, unlike a failed fetch.
    if (rs.rows.isEmpty()) return false;
    grid.SetRedraw(false);
    for (const QVariantList& record : rs.rows) {
        QString line;
        // Each value is followed by a tab, so a record with two values gives "code\tdesc\t".
        for (const QVariant& v : record) line += cellText(v) + u'\t';
        grid.SetRowState(grid.AddRow(line), RowLoaded);
    }
    // The count includes the header row, so three records give 4.
    if (pvRecCount) *pvRecCount = static_cast<int>(rs.rows.size()) + 1;
    grid.SetRedraw(true);
    return true;
}

bool CodeForm::ShowPick(const QString& pvSQL, const QVariantList& values, QString& codeText, QString* descText,
                        const QString& pvLabel1, const QString& pvLabel2) {
    return trapped(QStringLiteral("ShowPick"), [&] {
        fvCode.clear();
        resetGrid();
        FGLoad_NoRedraw(grid_, pvSQL, values);
        grid_.AutoFitColumns(0, 1);
        lastQuery_ = pvSQL;
        if (grid_.RowCount() <= grid_.FixedRowCount()) return false;
        if (!pvLabel1.isEmpty()) grid_.SetCellText(0, 0, pvLabel1);
        if (!pvLabel2.isEmpty()) grid_.SetCellText(0, 1, pvLabel2);
        bool closedByBox = false;
        const int row = dialogHost().showPicker(PickView{&grid_, QStringLiteral("代碼輸入輔助視窗")}, closedByBox);
        // Closing by the box forgets the query.
        if (closedByBox) lastQuery_.clear();
        // A row outside the data rows leaves codeText untouched and fvCode empty, yet ShowPick
        // still returns true.
        if (row >= grid_.FixedRowCount() && row < grid_.RowCount()) {
            grid_.SetCurrentRow(row);
            fvCode = grid_.CellText(row, 0);
            codeText = fvCode;
            if (descText) *descText = grid_.CellText(row, 1);
        }
        return true;
    }, false);
}

CodeForm& frmCode() {
    // Never destroyed at exit: core/session_form.h.
    static constinit SessionForm<CodeForm> form;
    return form.get();
}

} // namespace qdx
