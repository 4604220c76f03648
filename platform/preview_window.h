// The report preview window on screen: a tool bar of buttons over the page
// shown by a printing control. It knows nothing of reports: every button
// calls the action it was given, and refresh() redraws the page the control
// shows (PreviewPage) and which buttons show.
//
// The page's size follows the control's zoom: ZoomMode 0 draws it at Zoom
// percent, 1 fits its width to the window, any other mode (3, the reports'
// default) fits the whole page. A fitted page is drawn anew whenever its
// room changes: when the window is shown and on every resize. The zoom
// buttons set the control's zoom: in and out by a quarter from the scale
// shown (mode 0), page width (mode 1) and whole page (mode 3).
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

    void zoomIn();
    void zoomOut();
    void fitWidth();
    void fitPage();
    // The scale the page is drawn at (1 = 96 dots an inch) and the room it
    // is drawn in.
    double pageScale() const { return scale_; }
    QWidget* pageViewport() const;

protected:
    void mousePressEvent(class QMouseEvent* e) override;
    void showEvent(class QShowEvent* e) override;
    bool eventFilter(QObject* watched, class QEvent* e) override;

private:
    // Draws the page shown at the scale the zoom gives for the room now.
    void drawPage();
    double fittedScale(bool widthOnly) const;
    void setZoomPercent(double percent);

    PrintView& view_;
    PreviewActions actions_;
    QWidget* toolbar_ = nullptr;
    QLabel* page_ = nullptr;
    QLabel* pageNo_ = nullptr;
    QPushButton* print_ = nullptr;
    QPushButton* saveXls_ = nullptr;
    QPushButton* saveCsv_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    double scale_ = 0;
};

} // namespace qdx
