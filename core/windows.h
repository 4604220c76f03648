// The windows: every Qt Widgets window of the program sits in one Qt plugin
// (libqdxwindows.so) behind this interface, loaded only when a window is to
// be shown on a display (or when the process already holds it, as tests do).
// The serial road, the drawn road without a display and qdxcall's routines
// never map Qt Widgets.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QCoreApplication;

namespace qdx {

class UiHost;
class DialogHost;
class PrintView;
struct PrintModel;

// What the buttons of a report preview window do.
struct PreviewActions {
    std::function<void()> setupPrinter, first, previous, next, last, saveXls, saveCsv, printPage, print, exit,
        toolbarClick;
};

// A report preview window as its owner sees it.
class PreviewScreen {
public:
    virtual ~PreviewScreen() = default;
    virtual void showMaximized() = 0;
    virtual void hide() = 0;
    // Redraws the page shown; the export buttons show with `exportShown`.
    virtual void refresh(bool exportShown) = 0;
    virtual void setBusy(bool busy) = 0;
};

class Windows {
public:
    virtual ~Windows() = default;
    // The QApplication of a process that shows windows.
    virtual QCoreApplication* makeApplication(int& argc, char** argv) = 0;
    // The message boxes and the small dialogs.
    virtual std::unique_ptr<UiHost> makeUiHost() = 0;
    virtual std::unique_ptr<DialogHost> makeDialogHost() = 0;
    // A print form's modal preview: every page of the document.
    virtual void showPages(const QString& caption, const PrintModel& document) = 0;
    // The payment-code screen: its page at `zoom` percent, the print and
    // leave buttons; true when print was chosen.
    virtual bool showBarcodeScreen(const QString& caption, const PrintModel& document, double zoom) = 0;
    // A report preview window over the page the control shows.
    virtual std::unique_ptr<PreviewScreen> makePreviewScreen(PrintView& view, PreviewActions actions) = 0;
    // One item of a list (the printer choice); nothing when cancelled.
    virtual std::optional<QString> chooseItem(PreviewScreen* owner, const QString& title, const QString& label,
                                              const QStringList& items, int current) = 0;
};

// The windows, the plugin loaded on first use; nullptr, with the reason in
// *why, when it cannot be loaded.
Windows* windows(QString* why = nullptr);

// True when the plugin is in the process already (linked or loaded).
bool windowsInProcess();

} // namespace qdx

#define QDX_WINDOWS_IID "QDXPrintSlip.Windows/1"
Q_DECLARE_INTERFACE(qdx::Windows, QDX_WINDOWS_IID)
