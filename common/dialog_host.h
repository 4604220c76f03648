// The windows of the small dialogs (confirmation, timed message, code picker,
// file and folder choosers) behind one interface. The default host has no
// display and follows one fixed policy:
//   - a confirmation answers No (False) unless the next QDX_ANSWER word says
//     Yes/OK (True) or Option (True with the option button); a plain message
//     (no Cancel button) answers OK;
//   - a timed message writes "caption: text" to standard error and returns;
//   - the code picker picks the data row whose number (1 = first data row) is
//     the next QDX_ANSWER word, and nothing otherwise;
//   - a file or folder dialog answers cancelled.
// With a display the Qt host (common/qt_dialogs.h) shows real windows.
#pragma once

#include <QString>
#include <memory>

namespace qdx {

class Grid;

enum class SureAnswer { OK, Cancel, Option };

// What the confirmation window shows; the sizes are in twips.
struct SureLayout {
    bool messageVisible = false;
    double messageHeight = 0;
    bool listVisible = false;
    bool cancelVisible = true;
    bool optionVisible = false;
    double okLeft = 0, cancelLeft = 0, optionLeft = 0;
    double windowHeight = 5910;
};

struct SureView {
    QString message;
    QString title;
    QString okTitle, cancelTitle, optionTitle;
    SureLayout layout;
    const Grid* list = nullptr;
};

struct PickView {
    Grid* grid = nullptr;
    QString caption;
};

class DialogHost {
public:
    virtual ~DialogHost() = default;
    virtual SureAnswer showSure(const SureView& view) = 0;
    // Shows a message that closes itself after `seconds` (at least one timer
    // tick of a second). `wait`: modal until closed; otherwise returns at once
    // and the window stays on top without taking input.
    virtual void showTimedMessage(const QString& text, int seconds, bool wait) = 0;
    // The picked data row, or -1 when the window closed without a pick;
    // `closedByBox` tells a close by the window's close box.
    virtual int showPicker(const PickView& view, bool& closedByBox) = 0;
    // The chosen path, or empty when cancelled. `filter` is in Qt's form
    // ("Text (*.txt);;All (*)").
    virtual QString chooseOpenFile(const QString& title, const QString& filter, const QString& folder) = 0;
    virtual QString chooseSaveFile(const QString& title, const QString& filter) = 0;
    // A save dialog that proposes `defaultName`; hosts that cannot propose a
    // name show the plain save dialog.
    virtual QString chooseSaveFileAs(const QString& title, const QString& filter, const QString& defaultName) {
        (void)defaultName;
        return chooseSaveFile(title, filter);
    }
    virtual QString chooseFolder(const QString& prompt) = 0;
};

// The host in use: the Qt host when a display exists, else the headless one.
DialogHost& dialogHost();
void setDialogHost(std::unique_ptr<DialogHost> host);
std::unique_ptr<DialogHost> makeHeadlessDialogHost();

// The Qt hosts; defined in common/qt_dialogs.cpp.
std::unique_ptr<DialogHost> makeQtDialogHost();

} // namespace qdx
