/*
 * Prints the S1 guest check and holds the run shared with the edition checks. PrintCheckS1 first
 * offers the check to an edition layout. Otherwise printDrawnCheck checks the printer, sets the
 * view's device and preview, reads the check, copies its head onto the form, begins the document,
 * adds an optional QR code, draws the 80-mm or no-preview form and shows the preview. All of this
 * runs inside a trap named after the procedure, and the document is killed afterwards on every
 * path.
 */
#include "slips/checks/check_entry.h"

#include "slips/orders/print_form.h"
#include "common/format.h"
#include "core/log.h"
#include "core/trap.h"
#include "core/ui.h"
#include "data/params.h"
#include "data/qdx6_settings.h"
#include "devices/passthrough.h"
#include "platform/print_preview.h"
#include "slips/checks/check_80mm.h"
#include "slips/checks/check_content.h"
#include "slips/checks/check_edition_choice.h"
#include "slips/checks/check_no_preview.h"

#include <optional>

namespace qdx {
namespace {

// Error record name of the S1 run and the base for its step markers.
const QString kProc = QStringLiteral("frmTM88II_PrintCheckS1");

} // namespace

// Copies the read check's head values onto the form; custTotal goes as plain number text.
void setCheckHead(OrderPrintForm& form, const GuestCheck& c) {
    form.HeadCheckNo = c.checkNo;
    form.HeadBillTime = c.billTime;
    form.HeadCustTotal = plainNumber(c.custTotal);
    form.HeadServID = c.servID;
    form.HeadUserID = c.userID;
    form.HeadVIPNo = c.vipNo;
    form.HeadPayLabel = c.payLabel;
    // The order of the last line, as the lines leave it.
    if (!c.lastOrderPID.isEmpty()) form.HeadOrderPID = c.lastOrderPID;
}

bool printDrawnCheck(OrderPrintForm& form, const DrawnCheckRun& run, const QString& printer, const QString& checkNo, bool preview,
                     const QString& rePrintFlag) {
    PrintView& pv = form.view();
    // The error name carries the step marker of the moment the error came.
    QString errorName = run.procedure + (run.stepMarkers ? QStringLiteral(".00") : QString());
    // step rewrites errorName, which the LogError call below then uses.
    const auto step = [&errorName, &run](const char* m) {
        if (run.stepMarkers) errorName = run.procedure + QLatin1String(m);
    };
    // Entry markers apply only when both entryMarkers and stepMarkers are set, because entryStep
    // goes through step.
    const auto entryStep = [&step, &run](const char* m) {
        if (run.entryMarkers) step(m);
    };
    const bool done = trapped(errorName, [&] {
        entryStep(".00A");
        // A missing printer shows a message box and gives false before any document is begun.
        if (!form.IsPrinterInstalled(printer)) {
            MsgText = QStringLiteral("沒有安裝印表機:") + printer;
            MsgBox(MsgText, vbOKOnly | vbExclamation, ProgramTitle());
            return false;
        }
        entryStep(".00C");
        pv.setDeviceName(printer);
        entryStep(".00E");
        pv.setPreview(preview);
        // The head is reset before the read, so a check without a row returns false with a reset
        // head.
        form.resetCheckHead();

        const GuestCheck check = readGuestCheck(checkNo, *run.layout, step);
        if (!check.found) return false;
        setCheckHead(form, check);
        // Only runs that ask for it store the check amount in HeadCheckAmt.
        if (run.keepsCheckAmount) form.HeadCheckAmt = check.checkAmt;

        pv.BeginDocument();
        // The QR code prints only when the run asks for it and PrintCheckQRCode is not blank after
        // trimming; PrintCheckQRCodeText gives its text lines.
        if (run.qrCode) {
            QString qrCode, qrLines;
            getParamValue(QStringLiteral("PrintCheckQRCode"), qrCode);
            getParamValue(QStringLiteral("PrintCheckQRCodeText"), qrLines);
            qrCode = qrCode.trimmed();
            if (!qrCode.isEmpty()) Esc_QRCode(pv.DeviceContext(), qrCode, qrLines);
        }

        // A run with a draw policy uses the 80-mm drawer with step reporting; a run without one
        // uses the no-preview drawer, which gets no step callback.
        const bool drawn = run.draw ? drawCheck80mm(form, check, checkNo, rePrintFlag, step, *run.draw)
                                    : drawCheckNoPreview(form, check, checkNo, rePrintFlag);
        if (!drawn) {
            // The control has shown why the job failed; the record keeps it.
            LogError(errorName, RunError{pv.Error() ? pv.Error() : int(ErrDeviceIO), pv.ErrorText()});
            return false;
        }
        // The view is read back here, so this follows the setPreview call above.
        if (pv.Preview()) {
            MsgText = QStringLiteral("結帳單印表完成..");
            DispElaMsg(form.elaMsg, MsgText, 2);
            DoEvents();
            showPrintPreview(pv, QStringLiteral("TM88列印預覽視窗"));
        }
        DoEvents();
        return true;
    }, false);
    // A check that failed half way leaves no document behind (no job, no
    // half check); after a normal end there is none open.
    pv.KillDocument();
    return done;
}

bool PrintCheckS1(OrderPrintForm& form, const QString& printer, const QString& checkNo, bool preview, const QString& changeMsg,
                  const QString& rePrintFlag) {
    // Any result from the edition choice, false included, is returned unchanged; only nullopt goes
    // on to the S1 check.
    if (const std::optional<bool> handed = handOverToEditionLayout(form, printer, checkNo, preview, changeMsg, rePrintFlag)) return *handed;
    // The S1 run sets both trailing switches on.
    return printDrawnCheck(form, {&s1Layout(), &s1DrawPolicy(), kProc, true, true}, printer, checkNo, preview, rePrintFlag);
}

bool PrintCheckS1(const QString& printer, const QString& checkNo, bool preview, const QString& changeMsg, const QString& rePrintFlag) {
    return PrintCheckS1(defaultOrderPrintForm(), printer, checkNo, preview, changeMsg, rePrintFlag);
}

} // namespace qdx
