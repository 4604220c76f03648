/*
 * Builds the two report preview windows around one printing control (vsp_) and one export grid
 * (fgList_), with a static policy choosing what each window does. A caller resets the window with
 * ResetPage, writes its document on the control, copies each table line into the grid with
 * AddFGLine and ends the document. The control's end-document hook then reopens every finished
 * page to add the heading, footer and logo, or only the footer. Showing, refreshing and choosing a
 * printer all go through a host made by an installable factory, so the window still works with no
 * screen. The button handlers move the preview page, print, or export the grid.
 */
#include "data/report_window.h"

#include "data/report_export.h"

#include "common/files.h"
#include "common/format_settings.h"
#include "common/globals.h"
#include "common/sure_form.h"
#include "core/clock.h"
#include "core/log.h"
#include "core/trap.h"
#include "core/run_error.h"
#include "core/ui.h"

#include <QFileInfo>
#include <QPainter>

namespace qdx {

namespace {

// The factory lives in a function-local static, so one installed factory serves every window made
// afterwards; it stays empty until setReportWindowHostFactory fills it.
std::function<std::unique_ptr<ReportWindowHost>()>& hostFactory() {
    static std::function<std::unique_ptr<ReportWindowHost>()> f;
    return f;
}

double twipsOf(int pixels, int dotsPerMeter) {
    // Dots per meter times 0.0254 gives dots per inch; zero or negative resolution falls back to
    // 96 dpi. Example: 3780 dots per meter is 96.012 dpi, so 96 pixels come to 96 * 1440 / 96.012,
    // about 1439.8 twips.
    const double dpi = dotsPerMeter > 0 ? dotsPerMeter * 0.0254 : 96.0;
    return pixels * 1440.0 / dpi;
}

} // namespace

const ReportWindowPolicy& reportPreviewPolicy() {
    // Built once and returned by reference; exportWindow tells the two windows apart by this
    // object's address.
    static const ReportWindowPolicy p{
        .name = QStringLiteral("frmPrint"),
        .separators = QStringLiteral("#;"),
        .resetFont = QStringLiteral("標楷體"),
        .fullSetupOnLoad = true,
        .previewSettingB = 3000.0,
        .decoratesEveryPage = true,
        .txtZoom = 45.0, .txtMargins = 1200, .txtLineSpacing = 54,
        .txtFont = QString(), .txtFontSize = 9,
        .checksSysPrinter = true,
        .printsFiles = false,
        .loadTrap = QStringLiteral("frmPrint_Form_Load"),
        .endDocTrap = QStringLiteral("frmPrint_vsp_EndDoc"),
        .endDocShowsError = true,
    };
    return p;
}

const ReportWindowPolicy& plainPreviewPolicy() {
    static const ReportWindowPolicy p{
        .name = QStringLiteral("frmVSPBlank"),
        .separators = QStringLiteral("|;"),
        .resetFont = QStringLiteral("細明體"),
        .fullSetupOnLoad = false,
        .previewSettingB = 0,
        .decoratesEveryPage = false,
        .txtZoom = 0, .txtMargins = 0, .txtLineSpacing = 0,
        .txtFont = QStringLiteral("標楷體"), .txtFontSize = 10,
        .checksSysPrinter = false,
        .printsFiles = true,
        .loadTrap = QStringLiteral("Form_Load"),
        .endDocTrap = QStringLiteral("frmVSPBlanPrint_vsp_EndDoc"),
        .endDocShowsError = false,
    };
    return p;
}

bool ReportWindowHost::choosePrinter(ReportWindow& w) {
    (void)w;
    // Without a display, the next scripted answer decides the choice; only "OK" in any letter case
    // confirms, and anything else counts as a cancel.
    return nextScriptedAnswer().compare(QLatin1String("OK"), Qt::CaseInsensitive) == 0;
}

void setReportWindowHostFactory(std::function<std::unique_ptr<ReportWindowHost>()> factory) {
    hostFactory() = std::move(factory);
}

QString reportPrintTime() {
    // An empty system date separator falls back to "/". With "-" the stamp reads yyyy-MM-dd
    // HH:mm:ss.
    const QString sep = DateSep.isEmpty() ? QStringLiteral("/") : DateSep;
    return Now().toString(QStringLiteral("yyyy") + sep + QStringLiteral("MM") + sep + QStringLiteral("dd HH:mm:ss"));
}

QImage builtInLogo() {
    // A plain framed mark, 96 x 48 pixels at 96 dpi (1440 x 720 twips).
    QImage img(96, 48, QImage::Format_RGB32);
    img.setDotsPerMeterX(3780);
    img.setDotsPerMeterY(3780);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setPen(QPen(Qt::darkBlue, 3));
    p.drawRect(2, 2, 91, 43);
    p.fillRect(12, 14, 20, 20, Qt::darkBlue);
    p.end();
    return img;
}

bool isSlipPrinterName(const QString& name) {
    // Built on first use: CPrinter, PK, PB, P1 to P7 and PL1 to PL7, which is 17 names. The match
    // is exact and case-sensitive, so "p1" or "P8" raises no warning.
    static const QStringList names = [] {
        QStringList n{QStringLiteral("CPrinter"), QStringLiteral("PK"), QStringLiteral("PB")};
        for (int i = 1; i <= 7; ++i) n << QStringLiteral("P%1").arg(i) << QStringLiteral("PL%1").arg(i);
        return n;
    }();
    return names.contains(name);
}

ReportWindow::ReportWindow(const ReportWindowPolicy& policy) : policy_(policy) {
    // The host is chosen in order: an installed factory, then the Qt host when a display exists,
    // then the display-less default. A factory or Qt host that yields null also ends on the
    // default, so host_ is never null and the unchecked host_-> calls below hold.
    if (hostFactory()) host_ = hostFactory()();
    else if (!isHeadless()) host_ = makeQtReportWindowHost();
    if (!host_) host_ = std::make_unique<ReportWindowHost>();
    // The control's error event: its text to the user; a held document
    // stays for another try.
    vsp_.onError = [this](PrintView& v) {
        lastPrintError_ = v.ErrorText();
        MsgBox(v.ErrorText(), vbExclamation, caption());
    };
    // Both hooks are set before load() runs, so the control reports through this window from the
    // start. They capture this, which is safe because vsp_ is a member and dies with the window.
    vsp_.onEndDocument = [this](PrintView& v) { endDocumentPass(v); };
    load();
}

ReportWindow::~ReportWindow() = default;

void ReportWindow::setHost(std::unique_ptr<ReportWindowHost> host) {
    // A null host is replaced by the default one, which keeps host_ non-null.
    host_ = host ? std::move(host) : std::make_unique<ReportWindowHost>();
}

void ReportWindow::setupPreview() {
    vsp_.setPreview(true);
    vsp_.setPreviewPage(1);
    vsp_.setZoom(80.0);
    vsp_.setPreviewSettingA(6000.0);
    vsp_.setZoomMode(3);
}

void ReportWindow::load() {
    trapped(policy_.loadTrap, [&] {
        // Each new window starts with the footer-only pass turned off; the plain preview turns it
        // on from outside.
        FOOTER_PAGENO = false;
        // The plain preview only gets preview settings here. Its fonts and spacing come later from
        // ResetPage or PrintTXT.
        if (!policy_.fullSetupOnLoad) {
            setupPreview();
            return true;
        }
        // The built-in logo is set first, so a missing, unset or unreadable LogoFilePath still
        // leaves a picture for decoratePage.
        logo_ = builtInLogo();
        if (!LogoFilePath.isEmpty() && QFileInfo::exists(LogoFilePath)) {
            QImage fromFile(LogoFilePath);
            if (!fromFile.isNull()) logo_ = fromFile;   // an unreadable picture keeps the built-in one
        }
        vsp_.setSetupFlagA(false);
        setupPreview();
        vsp_.setTableSeparators(policy_.separators);
        vsp_.setLineSpacing(120);
        vsp_.setSpacingValue(70);
        vsp_.setTableBorder(7);
        vsp_.setMarginTop(1200);
        vsp_.setMarginBottom(1000);
        vsp_.setFontName(QStringLiteral("標楷體"));
        vsp_.setFontSize(10);
        return true;
    });
}

void ReportWindow::ResetPage(int pvFGCols) {
    trappedLogged(QStringLiteral("frmPrint_ResetPage"), [&] {
        vsp_.setSetupFlagA(false);
        setupPreview();
        vsp_.setTableSeparators(policy_.separators);
        vsp_.setLineSpacing(120);
        vsp_.setSpacingValue(70);
        vsp_.setTableBorder(7);
        vsp_.setMarginTop(1200);
        vsp_.setMarginBottom(1000);
        // Apart from this policy font and the lines after it, the steps repeat load's setup, so
        // each report starts from the same control state whatever the previous report changed.
        vsp_.setFontName(policy_.resetFont);
        vsp_.setFontSize(10);
        vsp_.setFontBold(false);
        if (policy_.previewSettingB != 0) vsp_.setPreviewSettingB(policy_.previewSettingB);
        vsp_.setTextAlign(6);
        // The grid copies the control's separators so that AddFGLine splits cells the same way the
        // control's table does.
        fgList_.SetItemSeparators(vsp_.TableSeparators());
        // A negative count, which is the default, gives a 100-column grid with the export buttons
        // hidden. Any other count, 0 included, sets that many columns and shows them. Example:
        // ResetPage(5) gives 5 columns and shows the buttons.
        if (pvFGCols < 0) {
            fgList_.SetColumnCount(100);
            exportShown_ = false;
        } else {
            fgList_.SetColumnCount(pvFGCols);
            exportShown_ = true;
        }
        // Clears the rows of the previous report; only the column count carries over.
        fgList_.SetRowCount(0);
        host_->refresh(*this);
    });
}

void ReportWindow::AddFGLine(const QString& pvLine) {
    trapped(QStringLiteral("frmPrint_AddFGLine"), [&] {
        // The separators are read again on every line, so a report that changes the control's
        // separators after ResetPage still fills the grid correctly.
        fgList_.SetItemSeparators(vsp_.TableSeparators());
        const QString seps = vsp_.TableSeparators();
        QString line = pvLine;
        // The second separator ends a line. One trailing copy is dropped, so with "#;" the line
        // "a#b;" becomes "a#b", and ";" alone becomes an empty row.
        if (seps.size() >= 2 && !line.isEmpty() && line.endsWith(seps.at(1))) line.chop(1);
        if (line.isEmpty()) {
            fgList_.SetRowCount(fgList_.RowCount() + 1);   // an empty row
        } else {
            fgList_.AddRow(line);
        }
        return true;
    });
}

void ReportWindow::endDocumentPass(PrintView& v) {
    const bool wasAuto = v.AutoPageBreak();
    // Automatic page breaks are off while pages are edited, and the caller's setting is restored
    // afterwards.
    v.setAutoPageBreak(false);
    // Footers below the bottom margin go on the page they belong to.
    auto pass = [&] {
        // The page count is read once before any page is edited, so every page shows the same
        // total.
        const int pages = v.PageCount();
        for (int page = 1; page <= pages; ++page) {
            if (policy_.decoratesEveryPage)
                decoratePage(v, page, pages);
            else if (FOOTER_PAGENO)
                footerOnly(v, page, pages);
        }
    };
    // The report preview shows an error from this pass to the user; the plain preview only logs
    // it.
    if (policy_.endDocShowsError)
        trapped(policy_.endDocTrap, pass);
    else
        trappedLogged(policy_.endDocTrap, pass);
    // This runs after the trapped pass, so a page left open when an edit failed is still closed
    // before page breaks are restored.
    v.EndEditPage();
    v.setAutoPageBreak(wasAuto);
}

void ReportWindow::decoratePage(PrintView& v, int page, int pages) {
    v.EditPage(page);
    v.setFontName(QStringLiteral("標楷體"));
    v.setFontSize(12);
    v.setFontBold(false);
    v.setCurrentY(400);
    v.setTextAlign(1);
    v.WriteLine(ShopName);

    v.setFontSize(15);
    v.setFontBold(true);
    v.setTextAlign(7);
    v.setCurrentY(700);
    v.setCurrentX(v.MarginLeft());
    v.WriteLine(fvHeader);

    // The print time sits 300 above the top margin, which is 900 with the 1200 margin that
    // ResetPage sets.
    v.setCurrentY(v.MarginTop() - 300);
    v.setFontSize(8);
    v.setTextAlign(2);
    v.WriteLine(QStringLiteral("列印時間: ") + reportPrintTime());

    // The footer goes 150 below the bottom margin. With a page height of 16000 and the margin of
    // 1000 it sits at 15150.
    const double footerY = v.PageHeight() - v.MarginBottom() + 150;
    v.setFontBold(true);
    v.setFontSize(8);
    v.setCurrentX(v.MarginLeft());
    v.setCurrentY(footerY);
    v.setTextAlign(6);
    v.WriteText(QStringLiteral("程式編號:") + fvProgID);
    // The Y position is set again before each text so all three footer texts share one line, each
    // with its own alignment.
    v.setCurrentY(footerY);
    v.setTextAlign(7);
    v.WriteText(ShopName);
    v.setCurrentY(footerY);
    v.setTextAlign(8);
    v.WriteText(QStringLiteral("頁次:%1/%2").arg(page).arg(pages));

    v.setPictureLeft(800);
    v.setPictureTop(500);
    // The picture box gets the logo's own size, converted from pixels at the image's resolution,
    // so a logo file is not stretched to a fixed box.
    v.setPictureRight(800 + twipsOf(logo_.width(), logo_.dotsPerMeterX()));
    v.setPictureBottom(500 + twipsOf(logo_.height(), logo_.dotsPerMeterY()));
    v.setPicture(logo_);
    v.EndEditPage();
}

void ReportWindow::footerOnly(PrintView& v, int page, int pages) {
    v.EditPage(page);
    const double footerY = v.PageHeight() - v.MarginBottom() + 150;
    v.setCurrentX(v.MarginLeft());
    v.setCurrentY(footerY);
    v.setFontBold(true);
    v.setFontSize(8);
    v.setTextAlign(6);
    v.WriteText(QStringLiteral("列印時間: ") + reportPrintTime());
    v.setCurrentY(footerY);
    v.setTextAlign(8);
    v.WriteText(QStringLiteral("頁次:%1/%2").arg(page).arg(pages));
    v.EndEditPage();
}

void ReportWindow::PrintTXT(const QString& text, const QString& pvPaperType) {
    trapped(QStringLiteral("PrintTXT"), [&] {
        // Only the exact, case-sensitive word "Landscape" gives landscape orientation; any other
        // value, empty included, gives portrait.
        vsp_.setOrientation(pvPaperType == QLatin1String("Landscape") ? 1 : 0);
        // Zero policy values and an empty font leave the control's current setting. The font size
        // is always applied.
        if (policy_.txtZoom > 0) vsp_.setZoom(policy_.txtZoom);
        if (policy_.txtMargins > 0) {
            vsp_.setMarginLeft(policy_.txtMargins);
            vsp_.setMarginRight(policy_.txtMargins);
        }
        if (policy_.txtLineSpacing > 0) vsp_.setLineSpacing(policy_.txtLineSpacing);
        if (!policy_.txtFont.isEmpty()) vsp_.setFontName(policy_.txtFont);
        vsp_.setFontSize(policy_.txtFontSize);
        vsp_.BeginDocument();
        vsp_.WriteText(text);
        vsp_.EndDocument();
        // The window opens without waiting, so the caller goes on while the preview is shown.
        Show(false);
        return true;
    });
}

bool ReportWindow::PrintFile(const QString& pvFileName, const QString& pvPaperType) {
    return trapped(QStringLiteral("PrintFile"), [&] {
        vsp_.setOrientation(pvPaperType == QLatin1String("Landscape") ? 1 : 0);
        vsp_.setFontName(QStringLiteral("標楷體"));
        vsp_.setFontSize(10);
        vsp_.BeginDocument();
        // The document is ended and the window shown even when the file did not load; the return
        // value reports the load.
        const bool ok = vsp_.LoadTextFile(pvFileName);
        // A file that did not read (missing, not a regular file, past the
        // readers' limit): the control showed it; the record names it too.
        if (!ok) LogError(QStringLiteral("PrintFile"), RunError{vsp_.Error(), vsp_.ErrorText()});
        vsp_.EndDocument();
        Show(false);
        return ok;
    });
}

bool ReportWindow::IsPrinterInstalled(const QString& pvPrinter) {
    return trapped(QStringLiteral("IsPrinterInstalled"), [&] { return vsp_.HasDevice(pvPrinter); });
}

bool ReportWindow::CheckSysPrinter() {
    return trapped(QStringLiteral("CheckSysPrinter"), [&] {
        const QString name = vsp_.DeviceName();
        // Any name outside the slip-printer list returns false with no message.
        if (!isSlipPrinterName(name)) return false;
        // The warning text is kept in the shared MsgText before it is shown.
        MsgText = QStringLiteral("系統預設印表機好像設錯了\r\n") + name + QStringLiteral(":不是A4印表機");
        SureForm form;
        form.SHOWMSG(MsgText, QStringLiteral("訊息視窗"), QStringLiteral("N"), nullptr, QStringLiteral("確定"),
                     QStringLiteral("取消"), false);
        return true;
    });
}

void ReportWindow::Show(bool modal) {
    // The flag is set before the host shows the window, because a modal show only returns once the
    // window is hidden again.
    shown_ = true;
    host_->refresh(*this);
    host_->show(*this, modal);
}

void ReportWindow::cmdFirst_Click() {
    vsp_.setPreviewPage(1);
    host_->refresh(*this);
}

void ReportWindow::cmdPrevious_Click() {
    // Moves back by one page at most and never below page 1.
    if (vsp_.PreviewPage() > 1) vsp_.setPreviewPage(vsp_.PreviewPage() - 1);
    host_->refresh(*this);
}

void ReportWindow::cmdNext_Click() {
    if (vsp_.PreviewPage() < vsp_.PageCount()) vsp_.setPreviewPage(vsp_.PreviewPage() + 1);
    host_->refresh(*this);
}

void ReportWindow::cmdLast_Click() {
    // An empty document still leaves page 1 as the preview page.
    vsp_.setPreviewPage(qMax(1, vsp_.PageCount()));
    host_->refresh(*this);
}

bool ReportWindow::cmdPrint_Click() {
    // The busy state is set only for the duration of the print and is cleared before the result is
    // returned.
    host_->setBusy(*this, true);
    const bool ok = vsp_.PrintDocument();
    host_->setBusy(*this, false);
    return ok;
}

bool ReportWindow::cmdPrintPage_Click() {
    const int page = vsp_.PreviewPage();
    // Only the page now previewed is printed, as a range from that page to itself.
    return vsp_.PrintDocument(false, page, page);
}

bool ReportWindow::cmdSetupPrinter_Click() {
    // An empty document returns false before the printer dialog opens. A confirmed choice prints
    // the whole document on the chosen printer.
    if (vsp_.PageCount() == 0) return false;
    if (!host_->choosePrinter(*this)) return false;
    return cmdPrint_Click();
}

void ReportWindow::cmdExit_Click() {
    shown_ = false;
    host_->hide(*this);
}

void ReportWindow::cmdSaveDoc_Click() { cmdSaveDocClick(fgList_, fvHeader, exportWindow()); }

void ReportWindow::cmdSaveXLS_Click() { cmdSaveXLSClick(fgList_, fvHeader, exportWindow()); }

ExportWindow ReportWindow::exportWindow() const {
    // The address test works because each policy is a single static object. A window built on a
    // copy of the plain policy would export as the report preview.
    return &policy_ == &plainPreviewPolicy() ? ExportWindow::VSPBlank : ExportWindow::Print;
}

void ReportWindow::vsFrame_Click() {
    // Switches between zoom mode 0 and the mode that setupPreview sets.
    vsp_.setZoomMode(vsp_.ZoomMode() != 0 ? 0 : 3);
    host_->refresh(*this);
}

} // namespace qdx
