// frmSure, the suite's modal message and confirmation window: a message, an
// optional list (a grid) and up to three buttons (option, OK, Cancel). The
// window is hidden, not unloaded, after each showing, so its list and message
// stay until ClearMsgFrom.
#pragma once

#include "common/dialog_host.h"
#include "core/grid.h"
#include "common/row_set.h"

#include <QString>

namespace qdx {

// Sizes of the window, in twips.
struct SureMetrics {
    static constexpr double BarWidth = 6195;
    static constexpr double UpperHeight = 4605;
    static constexpr double ListHeight = 1590;
    static constexpr double ButtonWidth = 1455;
    static constexpr double ButtonHeight = 555;
    static constexpr double TallHeight = 5910;
    static constexpr double ShortHeight = 4200;
};

// Where the panels and buttons go for one showing.
SureLayout sureLayout(bool messageEmpty, bool listVisible, bool listHasRows, bool hideCancel, bool withOption,
                      bool shortSize, double okWidth = SureMetrics::ButtonWidth,
                      double cancelWidth = SureMetrics::ButtonWidth, double optionWidth = SureMetrics::ButtonWidth);

class SureForm {
public:
    SureForm();

    // True for OK or the option button, False for Cancel. `pvReturn` "N" (any
    // case) hides Cancel. A record set, when given, fills the list first.
    bool SHOWMSG(const QString& pvMsg, const QString& pvTitle = QString(), const QString& pvReturn = QString(),
                 const RowSet* pRST = nullptr, const QString& pvButtonOKTitle = QStringLiteral("確定"),
                 const QString& pvButtonCancelTitle = QStringLiteral("取消"), bool pbShortSize = false,
                 const QString& pvButtonOptionTitle = QString());
    // One list row of tab-separated cells; the list takes this line's cell count.
    void AddLine(const QString& pvLine);
    void SetList(int fixedCols, int fixedRows, double fontSize);
    void ClearMsgFrom();
    // The record set turned on its side: a heading column of field names and
    // one column per record.
    void PickRST(const RowSet& rst);

    Grid& fgList() { return list_; }
    const QString& message() const { return message_; }
    bool result() const { return result_; }
    bool BUTTONOPTION = false;
    QString fvFormSize;

private:
    Grid list_;
    QString message_;
    bool result_ = false;
};

// The one window of the process.
SureForm& frmSure();

} // namespace qdx
