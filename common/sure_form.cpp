/*
 * Lays out and shows the message window. SHOWMSG fills the list from an optional record set,
 * places the panels and buttons with sureLayout, and hands the view to the dialog host. It keeps
 * the answer in result_ and BUTTONOPTION. The list and the message stay from one showing to the
 * next: AddLine, PickRST and SetList change the list, and ClearMsgFrom empties both. frmSure
 * returns the window object that is kept in a function-level static.
 */
#include "common/sure_form.h"

#include "core/log.h"
#include "common/strings.h"
#include "core/ui.h"
#include "core/session_form.h"
#include "core/trap.h"

#include <cmath>

namespace qdx {

SureLayout sureLayout(bool messageEmpty, bool listVisible, bool listHasRows, bool hideCancel, bool withOption,
                      bool shortSize, double okWidth, double cancelWidth, double optionWidth) {
    SureLayout l;
    l.listVisible = listVisible;
    l.messageVisible = !messageEmpty;
    // When the list shows, the message panel loses the list's height: 4605 − 100 − 1590 = 2915
    // twips, otherwise 4505.
    l.messageHeight = SureMetrics::UpperHeight - 100 - (listVisible ? SureMetrics::ListHeight : 0);
    l.optionVisible = withOption;
    const double bar = SureMetrics::BarWidth;
    if (hideCancel) {
        l.cancelVisible = false;
        l.okLeft = (bar - okWidth) / 2;
    } else if (!withOption) {
        // Two buttons share the bar with three gaps. With the default widths, floor(6195 − 2910) /
        // 3 = 1095 is OK's left edge, and Cancel starts at 2·1095 + 1455 = 3645.
        l.okLeft = std::floor(bar - okWidth - cancelWidth) / 3;
        l.cancelLeft = 2 * l.okLeft + okWidth;
    } else {
        // floor is taken before dividing by 3, so the gap can be fractional. With default widths,
        // floor(1820) / 3 ≈ 606.67.
        const double gap = std::floor(bar - okWidth - cancelWidth - optionWidth - 10) / 3;
        l.optionLeft = 10;
        l.okLeft = 10 + gap + optionWidth;
        l.cancelLeft = 10 + 2 * gap + optionWidth + okWidth;
    }
    // pbShortSize has an effect only when the list has no rows.
    l.windowHeight = (!listHasRows && shortSize) ? SureMetrics::ShortHeight : SureMetrics::TallHeight;
    return l;
}

SureForm::SureForm() { ClearMsgFrom(); }

bool SureForm::SHOWMSG(const QString& pvMsg, const QString& pvTitle, const QString& pvReturn, const RowSet* pRST,
                       const QString& pvButtonOKTitle, const QString& pvButtonCancelTitle, bool pbShortSize,
                       const QString& pvButtonOptionTitle) {
    // A failure leaves the dialog unanswered.
    result_ = false;
    return trapped(QStringLiteral("frmSure_ShowMsg"), [&] {
        DoEvents();
        message_ = pvMsg;
        if (pRST) PickRST(*pRST);
        // The list shows only with rows and more than one column. Lines without tabs from AddLine
        // therefore leave it hidden.
        const bool listVisible = list_.RowCount() > 0 && list_.ColumnCount() > 1;
        // Cleared before each showing. Only an Option answer sets it again.
        BUTTONOPTION = false;
        SureView v;
        v.message = pvMsg;
        v.title = pvTitle;
        v.okTitle = pvButtonOKTitle;
        v.cancelTitle = pvButtonCancelTitle;
        v.optionTitle = pvButtonOptionTitle;
        v.list = &list_;
        // Only blanks count as empty: a message of line breaks keeps its panel.
        v.layout = sureLayout(trimSpaces(pvMsg).isEmpty(), listVisible, list_.RowCount() > 0,
                              pvReturn.toUpper() == QLatin1String("N"), !pvButtonOptionTitle.isEmpty(), pbShortSize);
        const SureAnswer a = dialogHost().showSure(v);
        // Option also counts as true, so callers tell it apart from OK through BUTTONOPTION.
        result_ = a != SureAnswer::Cancel;
        BUTTONOPTION = a == SureAnswer::Option;
        return result_;
    }, false);
}

void SureForm::AddLine(const QString& pvLine) {
    // The list's width follows the last line added.
    list_.SetColumnCount(static_cast<int>(pvLine.split(u'\t').size()));
    list_.AddRow(pvLine);
    list_.AutoFitColumns(0, list_.ColumnCount() - 1);
}

void SureForm::SetList(int fixedCols, int fixedRows, double fontSize) {
    list_.SetFixedColumnCount(fixedCols);
    list_.SetFixedRowCount(fixedRows);
    list_.SetFontSize(fontSize);
}

void SureForm::ClearMsgFrom() {
    message_.clear();
    list_.Clear();
    list_.SetFontSize(12);
}

void SureForm::PickRST(const RowSet& rst) {
    list_.Clear();
    list_.SetColumnCount(1);
    if (rst.rows.isEmpty()) return;
    // There is one row per field, and column 0 holds the field names.
    list_.SetRowCount(static_cast<int>(rst.fields.size()));
    for (int f = 0; f < rst.fields.size(); ++f) list_.SetCellText(f, 0, rst.fields[f]);
    list_.SetFixedColumnCount(1);
    for (const QVariantList& record : rst.rows) {
        // Each record adds a column on the right, so record n lands in column n.
        const int col = list_.ColumnCount();
        list_.SetColumnCount(col + 1);
        list_.SetColumnAlign(col, 1);
        for (int f = 0; f < rst.fields.size(); ++f)
            list_.SetCellText(f, col, f < record.size() ? cellText(record[f]) : QString());
    }
    list_.AutoFitColumns(0, list_.ColumnCount() - 1);
}

SureForm& frmSure() {
    // Never destroyed at exit: core/session_form.h.
    static constinit SessionForm<SureForm> form;
    return form.get();
}

} // namespace qdx
