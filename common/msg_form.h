// frmMsg, a message that closes itself after a number of seconds, and frmCode,
// the code picker that lists the rows of a query in a two-column grid and
// hands the picked code and description back to its caller.
#pragma once

#include "core/grid.h"
#include "common/row_set.h"

#include <QString>
#include <QVariantList>

namespace qdx {

class MsgForm {
public:
    // Modal; returns when the window has closed (after `pvSeconds`, at least
    // one tick of a second, or on a key or click).
    void SHOWMSG(const QString& pvMsg, int pvSeconds = 3);
    // Without waiting: on top of other windows, taking no input.
    void ShowGo(const QString& pvMsg, int pvSeconds = 3);
};
MsgForm& frmMsg();

class CodeForm {
public:
    CodeForm();

    // Lists the rows of `pvSQL` run with `values` bound; False without a
    // window when there are none. A pick writes column 0 into `codeText` and,
    // when given, column 1 into `descText`.
    bool ShowPick(const QString& pvSQL, const QVariantList& values, QString& codeText, QString* descText = nullptr,
                  const QString& pvLabel1 = QString(), const QString& pvLabel2 = QString());
    // Fills the grid below its heading row from the query (each record a row
    // of state 9); `pvRecCount`, when given, gets the records plus one. False
    // when there are no records or the query fails (shown with the statement).
    static bool FGLoad_NoRedraw(Grid& grid, const QString& pvSQL, const QVariantList& values,
                                int* pvRecCount = nullptr);

    Grid& fgCode() { return grid_; }
    QString fvCode;
    // The query shown last; forgotten when the window is closed by its box.
    QString lastQuery() const { return lastQuery_; }

private:
    void resetGrid();
    Grid grid_;
    QString lastQuery_;
};
CodeForm& frmCode();

} // namespace qdx
