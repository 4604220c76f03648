/*
 * Sends the ESC/POS checks built by check_escpos to a printer, a channel or a caller's byte sink.
 * writeChecked is the shared path: it sends the opening pieces, reads the check with the VSPDC
 * layout, copies the head values onto the form, builds the pieces, logs each barcode note and
 * sends the rest. printEscPosCheck sends CR LF rows as a RAW job and all other rows through the
 * print view's passthrough. The four public PrintCheck entries run one table row each on the
 * default form. The opening pieces go out before the check is read, so a missing check still has
 * them sent.
 */
#include "slips/checks/check_escpos_entry.h"

#include "common/format.h"
#include "core/log.h"
#include "core/trap.h"
#include "core/ui.h"
#include "devices/raw_job.h"
#include "platform/channel.h"
#include "platform/passthrough_channel.h"
#include "platform/print_view.h"
#include "slips/orders/print_form.h"

namespace qdx {
namespace {

// Line pieces are copied into the reused scratch buffer with the line end appended. Every other
// piece is sent exactly as built.
void writePieces(const CheckPieces& pieces, QByteArrayView lineEnd, const std::function<void(QByteArrayView)>& send) {
    QByteArray scratch;
    for (const CheckPiece& p : pieces.pieces()) {
        if (p.way != CheckPiece::L) {
            send(p.bytes);
            continue;
        }
        scratch = p.bytes;
        scratch.append(lineEnd);
        send(scratch);
    }
}

QByteArrayView lineEndOf(const EscPosCheckPolicy& policy) {
    return policy.lineEnd == LineEnd::CrLf ? QByteArrayView("\r\n", 2) : QByteArrayView("\n", 1);
}

// HeadOrderPID is overwritten only by a non-empty last order PID; otherwise the form keeps its
// earlier value.
void setHead(OrderPrintForm& form, const GuestCheck& c) {
    form.HeadServID = c.servID;
    form.HeadUserID = c.userID;
    form.HeadPayLabel = c.payLabel;
    if (!c.lastOrderPID.isEmpty()) form.HeadOrderPID = c.lastOrderPID;
}

bool printerKnown(OrderPrintForm& form, const QString& printer) {
    if (form.IsPrinterInstalled(printer)) return true;
    MsgText = QStringLiteral("沒有安裝印表機:") + printer;
    MsgBox(MsgText, vbExclamation, ProgramTitle());
    return false;
}

// Gives false only when the check is not found. A failing send throws to the caller. A barcode
// note is logged as an error but does not stop the check. The ".80" marker comes after building,
// before the pieces are sent.
bool writeChecked(OrderPrintForm* form, const EscPosCheckPolicy& policy, const QString& checkNo, const QString& rePrintFlag,
                  const std::function<void(QByteArrayView)>& send, const std::function<void(const char*)>& marker) {
    writePieces(escPosCheckOpening(policy), lineEndOf(policy), send);
    const GuestCheck check = readGuestCheck(checkNo, vspdcLayout(), marker);
    if (!check.found) return false;
    if (form) setHead(*form, check);
    EscPosCheckSettings settings = loadEscPosCheckSettings(policy);
    settings.rePrintFlag = rePrintFlag;
    QStringList notes;
    const CheckPieces pieces = buildEscPosCheck(check, policy, settings, &notes);
    for (const QString& n : notes) LogError(policy.procedure, RunError{ErrInvalidArgument, n});
    if (marker) marker(".80");
    writePieces(pieces, lineEndOf(policy), send);
    return true;
}

bool throughDeviceContext(OrderPrintForm& form, const EscPosCheckPolicy& policy, const QString& printer, const QString& checkNo,
                          const QString& rePrintFlag) {
    PrintView& pv = form.view();
    QString errorName = policy.procedure;
    // Only rows with step markers, of which BarCode is the only one, append ".01", ".80" or ".99"
    // to the error name.
    const auto step = [&](const char* m) {
        if (policy.stepMarker) errorName = policy.procedure + QLatin1String(m);
    };
    const bool done = trapped(errorName, [&] {
        if (!printerKnown(form, printer)) return false;
        step(".01");
        pv.setDeviceName(printer);
        // The bytes are for the printer; a preview would show nothing of them.
        pv.setPreview(false);
        pv.BeginDocument();
        PassthroughChannel channel(pv);
        if (!channel.open()) channel.throwLastError();
        const auto send = [&](QByteArrayView b) {
            if (!channel.write(b)) channel.throwLastError();
        };
        if (!writeChecked(&form, policy, checkNo, rePrintFlag, send, step)) return false;
        step(".99");
        // A failed EndDocument throws the view's error code, or ErrDeviceIO when it reports none.
        if (!pv.EndDocument()) throw QdxError(pv.Error() ? pv.Error() : int(ErrDeviceIO), pv.ErrorText());
        DoEvents();
        return true;
    }, false);
    // A check missing or failed half way leaves no document: nothing prints.
    pv.KillDocument();
    return done;
}

// A zero handle means the job was never opened. An open failure is shown as a message and returns
// false without an error record. This path sends no step markers.
bool asRawJob(OrderPrintForm& form, const EscPosCheckPolicy& policy, const QString& printer, const QString& checkNo, const QString& rePrintFlag) {
    qint32 handle = 0;
    const bool done = trapped(policy.procedure, [&] {
        if (!printerKnown(form, printer)) return false;
        WriteLog(QStringLiteral("PrintCheck58mm"));
        if (!EscP_Open(printer, handle)) {
            MsgText = QStringLiteral("open error:") + printer;
            MsgBox(MsgText, vbOKOnly, ProgramTitle());
            return false;
        }
        const auto send = [&](QByteArrayView b) {
            if (!EscP_Bytes(handle, b.toByteArray())) throw QdxError(ErrDeviceIO, QStringLiteral("Device I/O error (write into the job on ") + printer + QLatin1Char(')'));
        };
        if (!writeChecked(&form, policy, checkNo, rePrintFlag, send, {})) return false;
        DoEvents();
        return true;
    }, false);
    // The close runs after success and after failure alike. A failed close makes the result false
    // even when every write succeeded.
    if (handle != 0) {
        // A job after a failed write is cancelled by the close.
        const bool closed = EscP_Close(handle);
        return done && closed;
    }
    return done;
}

} // namespace

// Without a form the head values are not set. Errors from `send` reach the caller as exceptions.
bool writeEscPosCheck(const EscPosCheckPolicy& policy, const QString& checkNo, const QString& rePrintFlag,
                      const std::function<void(QByteArrayView)>& send, const std::function<void(const char*)>& marker) {
    return writeChecked(nullptr, policy, checkNo, rePrintFlag, send, marker);
}

bool writeEscPosCheck(Channel& channel, const EscPosCheckPolicy& policy, const QString& checkNo, const QString& rePrintFlag,
                      const std::function<void(const char*)>& marker) {
    return writeChecked(nullptr, policy, checkNo, rePrintFlag, [&](QByteArrayView b) {
        if (!channel.write(b)) channel.throwLastError();
    }, marker);
}

bool printEscPosCheck(OrderPrintForm& form, const EscPosCheckPolicy& policy, const QString& printer, const QString& checkNo,
                      const QString& rePrintFlag) {
    // Only the 58mm row has the CR LF line end, so it alone is printed as a RAW job.
    if (policy.lineEnd == LineEnd::CrLf) return asRawJob(form, policy, printer, checkNo, rePrintFlag);
    return throughDeviceContext(form, policy, printer, checkNo, rePrintFlag);
}

// The third argument is accepted but not used, here and in the three entries below.
bool PrintCheckVSPDC(const QString& printer, const QString& checkNo, const QString&, const QString& rePrintFlag) {
    return printEscPosCheck(defaultOrderPrintForm(), escPosCheckPolicy(QStringLiteral("VSPDC")), printer, checkNo, rePrintFlag);
}
bool PrintCheckQunoS(const QString& printer, const QString& checkNo, const QString&, const QString& rePrintFlag) {
    return printEscPosCheck(defaultOrderPrintForm(), escPosCheckPolicy(QStringLiteral("QunoS")), printer, checkNo, rePrintFlag);
}
bool PrintCheckBarCode(const QString& printer, const QString& checkNo, const QString&, const QString& rePrintFlag) {
    return printEscPosCheck(defaultOrderPrintForm(), escPosCheckPolicy(QStringLiteral("BarCode")), printer, checkNo, rePrintFlag);
}
bool PrintCheck58mm(const QString& printer, const QString& checkNo, const QString&, const QString& rePrintFlag) {
    return printEscPosCheck(defaultOrderPrintForm(), escPosCheckPolicy(QStringLiteral("58mm")), printer, checkNo, rePrintFlag);
}

} // namespace qdx
