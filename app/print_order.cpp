#include "app/print_order.h"

#include "app/main_entry.h"

#include "slips/orders/print_form.h"
#include "common/files.h"
#include "core/lean/slip_claim.h"
#include "core/log.h"
#include "core/ui.h"
#include "core/trap.h"
#include "platform/drawn_face_store.h"
#include "platform/font_config.h"
#include "platform/lean/job_signals.h"
#include "platform/program_paths.h"
#include "platform/qt_app.h"

namespace qdx {
namespace {

const QString kProc = printOrderErrorName();

// One slip line on the control: a tag changes settings, a rule of 34 dashes
// prints 31, any other line prints as read.
void applySlipLine(PrintView& pv, const Cp950Bytes& line) {
    switch (slipTagOf(line)) {
    case SlipTag::Left: pv.setTextAlign(0); return;
    case SlipTag::Center: pv.setTextAlign(7); return;
    case SlipTag::Right: pv.setTextAlign(2); return;
    case SlipTag::Bold: pv.setFontBold(true); return;
    case SlipTag::White:
        pv.setWhiteText(true);
        pv.setFontBold(true);
        return;
    case SlipTag::X2:
        pv.setLineSpacing(150);
        pv.setSpacingValue(120);
        pv.setFontSize(18);
        return;
    case SlipTag::Reset:
        pv.setTextAlign(0);
        pv.setLineSpacing(100);
        pv.setSpacingValue(80);
        pv.setFontSize(13);
        pv.setWhiteText(false);
        pv.setFontBold(false);
        return;
    case SlipTag::None: break;
    }
    if (isSlipRule(line)) pv.WriteText(QString(31, QLatin1Char('-')) + QStringLiteral("\r\n"));
    else pv.WriteText(fromCp950(line) + QStringLiteral("\r\n"));
}

// Steps 5 and 6 of the road: the document's settings, then every line of
// the slip's bytes, read one at a time.
void drawSlip(PrintView& pv, const QByteArray& slip) {
    pv.BeginDocument();
    pv.setLineSpacing(100);
    pv.setSpacingValue(80);
    pv.setPreview(false);
    pv.setTextAlign(0);
    pv.setFontName(QStringLiteral("細明體"));
    pv.setFontSize(13);
    pv.setFontBold(false);
    forEachSlipBytesLine(slip, [&](const Cp950Bytes& line) { applySlipLine(pv, line); });
}

} // namespace

PrintModel slipDocument(const QString& path, const QString& printer) {
    loadPrintFontConfig();
    OrderPrintForm form;
    PrintView& pv = form.view();
    pv.setDeviceName(printer);
    drawSlip(pv, readSlipBytes(path));
    pv.setPreview(true);
    pv.EndDocument();
    return pv.document();
}

QStringList previewSlipFile(const QString& path, const QString& stem) {
    loadPrintFontConfig();   // the preview draws as the road does
    OrderPrintForm form;
    PrintView& pv = form.view();
    const bool drawn = trappedLogged(kProc, [&] {
        drawSlip(pv, readSlipBytes(path));
        return true;
    }, false);
    if (!drawn) return {};
    pv.setPreview(true);
    pv.EndDocument();
    QStringList written;
    if (pv.writePdf(stem + QStringLiteral(".pdf"))) written.append(stem + QStringLiteral(".pdf"));
    written += pv.writePngPages(stem);
    return written;
}

bool IsPrinterInstalled(const QString& printer) { return defaultOrderPrintForm().IsPrinterInstalled(printer); }

SlipOutcome PrintOrder(const SlipPath& path, const QString& printer) {
    const std::optional<qint64> limit = slipSizeLimit(kProc);
    if (!limit) return SlipOutcome::PrintFailed;
    const FileRead slip = readSlipFile(path, *limit);
    if (slip.status == FileRead::Status::Missing) return slipNotFound(path, ClaimRoad::Drawn);
    if (!slip.ok()) {
        // A FIFO, a device or a link is not a slip; a slip past the size
        // limit is not printed. Either way it stays where it is.
        ShowError(kProc, fileReadError(slip, path.shown, *limit));
        return slip.status == FileRead::Status::NotRegular ? SlipOutcome::SlipMissing : SlipOutcome::PrintFailed;
    }
    MsgText = QStringLiteral("單據印表機:") + escapeControls(printer);
    WriteLog(MsgText);
    if (!IsPrinterInstalled(printer)) {
        MsgText = QStringLiteral("沒有安裝印表機:") + escapeControls(printer);
        WriteLog(MsgText);   // an unreachable print service was reported by the look-up
        return SlipOutcome::PrinterUnavailable;
    }
    // Held until the slip is in BAK: a second run of this slip started at
    // once waits here, then finds it gone and opens no job.
    SlipClaim claim;
    if (const auto refused = claimSlip(claim, path, slip, kProc, ClaimRoad::Drawn)) return *refused;

    // A signal while the job is open cancels it: the slip stays, and the
    // log says why it did not print. One that comes once the job is
    // complete waits until the slip is in BAK.
    const lean::SlipRunSignals slipRun;
    const QString shownName = escapeControls(path.shownFileName());
    const lean::StoppedJobNote libraryNote = lean::setStoppedJobNote([shownName](int signal, const std::string&) {
        WriteLog(QStringLiteral("PrintOrder 中斷:") + shownName + QStringLiteral(" (") +
                 QString::fromStdString(lean::signalName(signal)) + QLatin1Char(')'));
    });
    const bool printed = trappedLogged(kProc, [&] {
        OrderPrintForm form;   // the job's own form, with its own load event
        PrintView& pv = form.view();
        pv.setDeviceName(printer);
        // On a receipt roll the slip goes to the printer a page at a time as
        // it is drawn: a long slip holds no more memory than a short one.
        pv.printSpooled([&] { drawSlip(pv, slip.bytes); });
        pv.PrintDocument();
        // The control has shown its error; a slip that did not print is
        // neither logged as printed nor moved, so a later run prints it.
        if (pv.errorsInDocument() > 0) {
            LogError(kProc, RunError{pv.Error(), pv.ErrorText()});
            return false;
        }
        return true;
    }, false);
    lean::setStoppedJobNote(libraryNote);
    if (!printed) return SlipOutcome::PrintFailed;

    MsgText = QStringLiteral("PrintOrder OK") + escapeControls(path.shownFileName());
    WriteLog(MsgText);
    RunError why;
    if (!moveSlipIntoBak(path, slip, &why)) {
        LogError(kProc, why);
        return SlipOutcome::BakFailed;
    }
    return SlipOutcome::Printed;
}

SlipOutcome PrintOrder(const QString& path, const QString& printer) { return PrintOrder(SlipPath::fromText(path), printer); }

namespace {

// The program's drawn road, installed as this library loads: makes the
// application object the printing control needs, with the drawn slips' font
// configuration. Once the slip has printed, what the road learnt of the
// faces is kept for the plain program, which draws the next slips of these
// faces without Qt.
int drawnRoad(const SlipPath& path, const QString& printer) {
    loadPrintFontConfig();
    ensureApplication();
    const SlipOutcome outcome = PrintOrder(path, printer);
    if (outcome == SlipOutcome::Printed || outcome == SlipOutcome::BakFailed) storeDrawnFaces(QStringLiteral(QDX_VERSION));
    return static_cast<int>(outcome);
}

const bool drawnRoadInstalled = (setDrawnRoad(&drawnRoad), true);

} // namespace

} // namespace qdx
