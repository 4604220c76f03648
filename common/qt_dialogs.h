// The Qt windows of the small dialogs: installed by default when a display
// exists; tests install them by hand to drive the windows on the offscreen
// platform. The message boxes are in platform/qt_message_box.h.
#pragma once

#include "common/dialog_host.h"
#include "core/ui.h"
#include "platform/grid_view.h"

#include <QDialog>

#include <memory>

class QLabel;
class QPushButton;
class QTextEdit;
class QTimer;

namespace qdx {

// frmSure's window. Object names follow the form: elaMsg, fgList, elaList,
// elaSure, cmdOption, cmdOK, cmdCancel.
class SureWindow : public QDialog {
    Q_OBJECT
public:
    explicit SureWindow(const SureView& view, QWidget* parent = nullptr);
    SureAnswer answer() const { return answer_; }

private:
    SureAnswer answer_ = SureAnswer::Cancel;
};

// frmMsg's window: closes itself when the count of seconds is reached, or on
// a key or a click. Object names: txtMsg, lblCustName, lblMsg, cmdExit.
class MsgWindow : public QDialog {
    Q_OBJECT
public:
    MsgWindow(const QString& text, int seconds, QWidget* parent = nullptr);
    int ticks() const { return count_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void tick();
    QTimer* timer_;
    int seconds_;
    int count_ = 0;
};

// frmCode's window: the grid fgCode; a click on a data row, Enter or Space
// picks, Esc closes without a pick.
class CodeWindow : public QDialog {
    Q_OBJECT
public:
    CodeWindow(const PickView& view, QWidget* parent = nullptr);
    int picked() const { return picked_; }
    bool closedByBox() const { return closedByBox_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void pick(int row);
    GridView* view_;
    int fixedRows_;
    int picked_ = -1;
    bool closedByBox_ = false;
    bool closing_ = false;
};

} // namespace qdx
