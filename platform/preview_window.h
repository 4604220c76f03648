// The report preview window on screen: a tool bar of buttons over the page
// shown by a printing control. It knows nothing of reports: every button
// calls the action it was given, and refresh() redraws the page the control
// shows (PreviewPage) and which buttons show.
#pragma once

#include "core/windows.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QScrollArea;

namespace qdx {

class PrintView;

class PreviewWindow : public QWidget {
public:
    PreviewWindow(PrintView& view, PreviewActions actions, QWidget* parent = nullptr);
    // Redraws the page shown; the export buttons show with `exportShown`.
    void refresh(bool exportShown);
    void setBusy(bool busy);

protected:
    void mousePressEvent(class QMouseEvent* e) override;

private:
    PrintView& view_;
    PreviewActions actions_;
    QWidget* toolbar_ = nullptr;
    QLabel* page_ = nullptr;
    QLabel* pageNo_ = nullptr;
    QPushButton* print_ = nullptr;
    QPushButton* saveXls_ = nullptr;
    QPushButton* saveCsv_ = nullptr;
    QScrollArea* scroll_ = nullptr;
};

} // namespace qdx
