// The windows plugin: the one object the program gets from libqdxwindows.so
// (core/windows.h). Every Qt Widgets window is made here or in the modules
// of this plugin.
#include "core/windows.h"

#include "common/qt_dialogs.h"
#include "core/ui.h"
#include "platform/preview_window.h"
#include "platform/print_render.h"
#include "platform/qt_message_box.h"
#include "platform/qt_widgets_app.h"

#include <QApplication>
#include <QDialog>
#include <QFont>
#include <QFrame>
#include <QInputDialog>
#include <QScreen>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QtPlugin>

namespace qdx {
namespace {

// Twips to pixels of the screen (15 twips a pixel).
int px(double twips) { return int(twips / 15.0 + 0.5); }

// Adapts PreviewWindow to the PreviewScreen interface by forwarding each call to the wrapped
// window; chooseItem casts a PreviewScreen back to this type to reach that widget, so every screen
// given to it must come from makePreviewScreen.
class PreviewScreenWindow : public PreviewScreen {
public:
    PreviewScreenWindow(PrintView& view, PreviewActions actions) : win(view, std::move(actions)) {}
    void showMaximized() override {
        // The screen's room first, for a desktop whose window manager does
        // not maximise (and for the page fitted to it).
        if (!win.isVisible()) win.setGeometry(win.screen()->availableGeometry());
        win.showMaximized();
    }
    void hide() override { win.hide(); }
    void refresh(bool exportShown) override { win.refresh(exportShown); }
    void setBusy(bool busy) override { win.setBusy(busy); }
    PreviewWindow win;
};

// The plugin object exported through Q_PLUGIN_METADATA; each method that builds a window calls
// requireWidgetsApplication first, and only makeApplication creates the QApplication those windows
// need.
class QtWindows : public QObject, public Windows {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QDX_WINDOWS_IID)
    Q_INTERFACES(qdx::Windows)

public:
    QCoreApplication* makeApplication(int& argc, char** argv) override { return new QApplication(argc, argv); }

    std::unique_ptr<UiHost> makeUiHost() override { return makeQtUiHost(); }

    std::unique_ptr<DialogHost> makeDialogHost() override { return makeQtDialogHost(); }

    // Shows every page of the document at 96 dpi, one label per page stacked in a scroll area, and
    // blocks in exec until the dialog closes; a document without pages gives an empty scroll area.
    void showPages(const QString& caption, const PrintModel& doc) override {
        requireWidgetsApplication();
        QDialog dlg;
        dlg.setWindowTitle(caption);
        auto* layout = new QVBoxLayout(&dlg);
        auto* scroll = new QScrollArea(&dlg);
        // The pages widget has no parent until the scroll area takes it in setWidget, which then
        // owns it and deletes it with the dialog.
        auto* pages = new QWidget;
        auto* pagesLayout = new QVBoxLayout(pages);
        for (int p = 0; p < doc.pages.size(); ++p) {
            auto* label = new QLabel;
            // The index p is zero-based, so page numbers 1 to the page count are passed to
            // renderPageImage.
            label->setPixmap(QPixmap::fromImage(renderPageImage(doc, p + 1, 96)));
            pagesLayout->addWidget(label);
        }
        scroll->setWidget(pages);
        layout->addWidget(scroll);
        dlg.resize(460, 600);
        dlg.exec();
    }

    bool showBarcodeScreen(const QString& caption, const PrintModel& doc, double zoom) override {
        requireWidgetsApplication();
        bool printChosen = false;
        QDialog w;
        w.setWindowTitle(caption);
        w.setStyleSheet(QStringLiteral("QDialog { background: #000080; }"));
        // The sizes are in twips at 15 a pixel: 11820 twips gives 788 px across, and 975 + 7140 =
        // 8115 twips gives 541 px down, the button strip above the page panel.
        w.resize(px(11820), px(975 + 7140));
        auto* frame = new QFrame(&w);   // vsFrame
        frame->setGeometry(0, 0, px(11820), px(975));
        auto* print = new QPushButton(QStringLiteral("&P 列印帳單"), frame);   // cmdPrint
        print->setGeometry(px(8280), px(105), px(1920), px(765));
        print->setStyleSheet(QStringLiteral("background: #C0C0C0;"));
        print->setFont(QFont(QStringLiteral("Times New Roman"), 11));
        // Without auto-default a focused button would take Enter; here a button acts only when
        // clicked.
        print->setAutoDefault(false);
        auto* exit = new QPushButton(QStringLiteral("離開"), frame);   // cmdExit, the cancel button
        exit->setGeometry(px(10470), px(105), px(1260), px(765));
        exit->setStyleSheet(QStringLiteral("background: #C0C0C0;"));
        exit->setFont(QFont(QStringLiteral("細明體"), 12));
        exit->setAutoDefault(false);
        auto* panel = new QFrame(&w);   // elaMin holding the printing control
        panel->setGeometry(0, px(975), px(11820), px(7140));
        auto* scroll = new QScrollArea(panel);
        scroll->setGeometry(px(45), px(75), px(11670), px(7020));
        auto* page = new QLabel;
        // The zoom is a percentage of 96 dpi: a zoom of 150 renders the first page at 144 dpi.
        page->setPixmap(QPixmap::fromImage(renderPageImage(doc, 1, 96 * zoom / 100.0)));
        scroll->setWidget(page);
        // The lambda captures the flag and the dialog by reference, which holds because exec
        // returns before either leaves scope; the flag is set before accept so the function
        // returns true.
        QObject::connect(print, &QPushButton::clicked, &w, [&] {
            printChosen = true;
            w.hide();
            w.accept();
        });
        QObject::connect(exit, &QPushButton::clicked, &w, [&w] { w.reject(); });
        w.setWindowState(Qt::WindowMaximized);
        w.exec();   // Esc rejects: print is not chosen
        return printChosen;
    }

    std::unique_ptr<PreviewScreen> makePreviewScreen(PrintView& view, PreviewActions actions) override {
        requireWidgetsApplication();
        return std::make_unique<PreviewScreenWindow>(view, std::move(actions));
    }

    std::optional<QString> chooseItem(PreviewScreen* owner, const QString& title, const QString& label,
                                      const QStringList& items, int current) override {
        requireWidgetsApplication();
        // Without an owner the input dialog has no parent window.
        QWidget* parent = owner ? &static_cast<PreviewScreenWindow*>(owner)->win : nullptr;
        bool ok = false;
        // A negative current index is raised to 0, the first item; the list is not editable, so
        // only a listed item comes back.
        const QString chosen = QInputDialog::getItem(parent, title, label, items, qMax(0, current), false, &ok);
        // Cancelling, or an empty chosen text, gives no choice.
        if (!ok || chosen.isEmpty()) return std::nullopt;
        return chosen;
    }
};

} // namespace
} // namespace qdx

#include "windows_plugin.moc"
