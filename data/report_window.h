// The report preview windows: the A4 report preview (frmPrint), which adds a
// heading, a footer with page numbers and the store logo to every page of a
// finished document, and the plain preview (frmVSPBlank), which adds a time
// and page footer only when asked and also prints text boxes and files. One
// class serves both; a policy table holds what differs.
//
// A report resets the window (ResetPage), sets the title and program id,
// builds its document on vsp(), hands every table line to AddFGLine for the
// export grid, ends the document and shows the window. The window itself is
// drawn by a host (ReportWindowHost): without a display nothing is shown and
// nothing waits; the document stays held in the control (and its dump goes
// to QDX_TRACE_DIR when that is set).
#pragma once

#include "core/grid.h"
#include "platform/print_view.h"

#include <QImage>
#include <QString>

#include <functional>
#include <memory>

namespace qdx {

enum class ExportWindow;   // data/report_export.h

// What differs between the two windows.
struct ReportWindowPolicy {
    QString name;                 // "frmPrint" or "frmVSPBlank"
    QString separators;           // table separators of ResetPage
    QString resetFont;            // font of ResetPage
    bool fullSetupOnLoad;         // the control set up in full and the logo read when loading
    double previewSettingB;       // set by ResetPage when not 0
    bool decoratesEveryPage;      // heading, footer and logo; else the footer only when asked
    // PrintTXT: zoom, left and right margins (0: unchanged), line spacing
    // (0: unchanged), font (empty: unchanged) and size.
    double txtZoom, txtMargins, txtLineSpacing;
    QString txtFont;
    double txtFontSize;
    bool checksSysPrinter;        // CheckSysPrinter offered
    bool printsFiles;             // PrintFile and IsPrinterInstalled offered
    QString loadTrap, endDocTrap;
    bool endDocShowsError;        // the end pass's error shown (else only logged)
};
const ReportWindowPolicy& reportPreviewPolicy();   // frmPrint
const ReportWindowPolicy& plainPreviewPolicy();    // frmVSPBlank

class ReportWindow;

// Draws a report window. The default host has no display: show and hide do
// nothing, the printer choice is cancelled unless the next QDX_ANSWER word
// is OK.
class ReportWindowHost {
public:
    virtual ~ReportWindowHost() = default;
    virtual void show(ReportWindow& w, bool modal) { (void)w; (void)modal; }
    virtual void hide(ReportWindow& w) { (void)w; }
    // The page shown, the buttons or the busy state changed.
    virtual void refresh(ReportWindow& w) { (void)w; }
    virtual void setBusy(ReportWindow& w, bool busy) { (void)w; (void)busy; }
    // The printer choice; true when confirmed (the control's DeviceName is
    // the chosen printer).
    virtual bool choosePrinter(ReportWindow& w);
};
// Makes the host of each new window; a program with a display installs the
// Qt one.
void setReportWindowHostFactory(std::function<std::unique_ptr<ReportWindowHost>()> factory);
// The host that shows the window with Qt (report_window_qt.cpp).
std::unique_ptr<ReportWindowHost> makeQtReportWindowHost();

class ReportWindow {
public:
    explicit ReportWindow(const ReportWindowPolicy& policy);
    ~ReportWindow();
    ReportWindow(const ReportWindow&) = delete;
    ReportWindow& operator=(const ReportWindow&) = delete;

    const ReportWindowPolicy& policy() const { return policy_; }
    QString caption() const { return QStringLiteral("報表預覽畫面"); }
    PrintView& vsp() { return vsp_; }
    Grid& fgList() { return fgList_; }
    const QImage& imgLogo() const { return logo_; }
    ReportWindowHost& host() { return *host_; }
    void setHost(std::unique_ptr<ReportWindowHost> host);

    QString fvHeader;
    QString fvProgID;
    bool FOOTER_PAGENO = false;

    bool exportButtonsShown() const { return exportShown_; }
    bool isShown() const { return shown_; }

    void ResetPage(int pvFGCols = -1);
    void AddFGLine(const QString& pvLine);
    void PrintTXT(const QString& text, const QString& pvPaperType = QString());
    bool PrintFile(const QString& pvFileName, const QString& pvPaperType = QString());
    bool IsPrinterInstalled(const QString& pvPrinter);
    // True when the warning was shown.
    bool CheckSysPrinter();

    void Show(bool modal = false);

    // Buttons. The print handlers answer whether the control printed.
    void cmdFirst_Click();
    void cmdPrevious_Click();
    void cmdNext_Click();
    void cmdLast_Click();
    bool cmdPrint_Click();
    bool cmdPrintPage_Click();
    // False when there was nothing to print or the choice was cancelled.
    bool cmdSetupPrinter_Click();
    void cmdExit_Click();
    void vsFrame_Click();
    // The export buttons: the export grid as CSV or as a workbook, through
    // the save dialog.
    void cmdSaveDoc_Click();
    void cmdSaveXLS_Click();

    // The printing control's last error text shown to the user (its error
    // event), empty when none since the window was made.
    QString lastPrintError() const { return lastPrintError_; }

private:
    void load();
    void endDocumentPass(PrintView& v);
    void decoratePage(PrintView& v, int page, int pages);
    void footerOnly(PrintView& v, int page, int pages);
    void setupPreview();

    ExportWindow exportWindow() const;
    const ReportWindowPolicy& policy_;
    PrintView vsp_;
    Grid fgList_;
    QImage logo_;
    std::unique_ptr<ReportWindowHost> host_;
    bool exportShown_ = false;
    bool shown_ = false;
    QString lastPrintError_;
};

// The print time of headings and footers: the general date format
// YYYY/MM/DD hh:mm:ss with the system's date separator.
QString reportPrintTime();
// The built-in logo of the report preview, until the logo file replaces it.
QImage builtInLogo();
// The slip printers that CheckSysPrinter warns about.
bool isSlipPrinterName(const QString& name);

} // namespace qdx
