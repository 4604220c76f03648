// The report windows on screen: the host that shows a ReportWindow in a
// preview window of the windows plugin. Installed as the default host when a
// display exists.
#include "data/report_window.h"

#include "core/run_error.h"
#include "core/ui.h"
#include "core/windows.h"

#include <QEventLoop>

namespace qdx {

namespace {

class QtReportWindowHost : public ReportWindowHost {
public:
    void show(ReportWindow& w, bool modal) override {
        PreviewScreen& win = window(w);
        win.showMaximized();
        win.refresh(w.exportButtonsShown());
        if (!modal) return;
        QEventLoop loop;
        hidden_ = &loop;
        loop.exec();
        hidden_ = nullptr;
    }
    void hide(ReportWindow& w) override {
        (void)w;
        if (win_) win_->hide();
        if (hidden_) hidden_->quit();
    }
    void refresh(ReportWindow& w) override {
        if (win_) win_->refresh(w.exportButtonsShown());
    }
    void setBusy(ReportWindow& w, bool busy) override {
        (void)w;
        if (win_) win_->setBusy(busy);
    }
    bool choosePrinter(ReportWindow& w) override {
        PrintView& v = w.vsp();
        QStringList names;
        // DeviceCount reads the printer list anew: read it once, so a queue
        // added or removed meanwhile cannot shift names under the index.
        const int n = v.DeviceCount();
        for (int i = 0; i < n; ++i) names << v.DeviceList(i);
        const std::optional<QString> chosen = plugin().chooseItem(win_.get(), QStringLiteral("指定印表機"), QStringLiteral("印表機"),
                                                                  names, int(names.indexOf(v.DeviceName())));
        if (!chosen) return false;
        v.setDeviceName(*chosen);
        return true;
    }

private:
    static Windows& plugin() {
        QString why;
        if (Windows* w = windows(&why)) return *w;
        throw QdxError(ErrInvalidArgument, QStringLiteral("No window can be shown: ") + why);
    }
    PreviewScreen& window(ReportWindow& w) {
        if (!win_) {
            PreviewActions a;
            a.setupPrinter = [&w] { w.cmdSetupPrinter_Click(); };
            a.first = [&w] { w.cmdFirst_Click(); };
            a.previous = [&w] { w.cmdPrevious_Click(); };
            a.next = [&w] { w.cmdNext_Click(); };
            a.last = [&w] { w.cmdLast_Click(); };
            a.printPage = [&w] { w.cmdPrintPage_Click(); };
            a.print = [&w] { w.cmdPrint_Click(); };
            a.exit = [&w] { w.cmdExit_Click(); };
            a.saveXls = [&w] { w.cmdSaveXLS_Click(); };
            a.saveCsv = [&w] { w.cmdSaveDoc_Click(); };
            a.toolbarClick = [&w] { w.vsFrame_Click(); };
            win_ = plugin().makePreviewScreen(w.vsp(), std::move(a));
        }
        return *win_;
    }
    std::unique_ptr<PreviewScreen> win_;
    QEventLoop* hidden_ = nullptr;
};

} // namespace

std::unique_ptr<ReportWindowHost> makeQtReportWindowHost() { return std::make_unique<QtReportWindowHost>(); }

} // namespace qdx
