/*
 * Helpers shared by the QR slips, tickets and vouchers: shop settings under QDX6 [QRSlip],
 * template names checked and read from DAT, the promotion font size and QR text from parameter
 * rows, the [KP] printer settings, and one run of the print view around a Ticket.
 * printTicketDocument turns preview off, applies the caller's setup, begins the document, draws
 * the ticket and ends it through endDocumentOrLog. When ending fails it kills the half-made
 * document, so callers get one boolean and one error record.
 */
#include "slips/orders/ticket_support.h"

#include "common/buffers.h"
#include "core/log.h"
#include "core/regular_file.h"
#include "core/val.h"
#include "data/params.h"
#include "platform/program_paths.h"
#include "platform/settings_store.h"
#include "slips/orders/print_form.h"

#include <QUrl>

namespace qdx {

QString qrSlipSetting(const char* key, const QString& def) {
    return GetSetting(QStringLiteral("QDX6"), QStringLiteral("QRSlip"), QString::fromLatin1(key), def);
}

QString tagFansBaseUrl() { return qrSlipSetting("TagFansURL", QStringLiteral("https://www.tagfans.com/index.html")); }

std::optional<QString> datTemplatePath(const QString& fileName, const QString& caller) {
    // Rejects any name that could leave DAT or confuse the path: any "/" or "\", "..", or an
    // embedded NUL. For example, "PROMO.TXT" gives datFolder()/PROMO.TXT, while "../PROMO.TXT"
    // gives nothing.
    if (fileName.isEmpty() || fileName.contains(QLatin1Char('/')) || fileName.contains(QLatin1Char('\\')) ||
        fileName.contains(QLatin1String("..")) || fileName.contains(QChar(0))) {
        // NUL is replaced by "?" only in the logged copy, so the log line stays readable.
        WriteLog(caller + QStringLiteral(": 範本名稱不合法: ") + QString(fileName).replace(QChar(0), QLatin1Char('?')));
        return std::nullopt;
    }
    return datFolder() + QLatin1Char('/') + fileName;
}

std::optional<QByteArray> readTemplate(const QString& path, const QString& caller) {
    FileRead r = readRegularFile(path);
    // The read bytes are moved out of the result rather than copied.
    if (r.ok()) return std::move(r.bytes);
    // A missing file is an expected outcome, since callers fall back to built-in text or skip the
    // lines, so only other read failures are recorded.
    if (r.status != FileRead::Status::Missing) LogError(caller, fileReadError(r, path));
    return std::nullopt;
}

int promoFontSize() {
    QString v;
    // A missing parameter row gives 10. A present row is parsed with Val and raised to 8 when
    // smaller, so "6" gives 8 and "12" gives 12.
    if (!getParamValue(QStringLiteral("PrintPromoFontSize"), v)) return 10;
    const int size = int(Val(v));
    return size < 8 ? 8 : size;
}

QString promoQRCode() {
    QString v;
    // The lookup result is ignored. Callers treat an empty string as "no QR code" and skip the QR
    // step.
    getParamValue(QStringLiteral("PromoQRCode"), v);
    return v.trimmed();
}

QString kpPrinterSetting(const char* key) { return GetSetting(QStringLiteral("QDX6"), QStringLiteral("KP"), QString::fromLatin1(key)); }

QString receiptPrinter(OrderPrintForm& form) {
    const QString printer = kpPrinterSetting("CPrinter");
    // There is no error path: an empty setting, or a printer the form does not report as
    // installed, both give the literal name "CPrinter".
    return !printer.isEmpty() && form.IsPrinterInstalled(printer) ? printer : QStringLiteral("CPrinter");
}

// toPercentEncoding yields only ASCII, so reading it as Latin-1 loses nothing. For example, "a b"
// becomes "a%20b".
QString urlValue(const QString& value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); }

bool printTicketDocument(OrderPrintForm& form, const Ticket& ticket, const QString& errorName,
                         const std::function<void(PrintView&)>& setup) {
    PrintView& pv = form.view();
    // Preview is switched off so the document goes straight to the device rather than to a
    // preview.
    pv.setPreview(false);
    // The setup runs before BeginDocument, so device and margins are in place when the document
    // starts.
    if (setup) setup(pv);
    pv.BeginDocument();
    drawTicket(pv, ticket);
    const bool ended = endDocumentOrLog(pv, errorName);
    // The document is killed only when ending failed; a successfully ended document is left to the
    // control.
    if (!ended) pv.KillDocument();
    return ended;
}

bool endDocumentOrLog(PrintView& pv, const QString& errorName) {
    // A document that is not open counts as a failure just like a failed EndDocument.
    if (pv.isDocumentOpen() && pv.EndDocument()) return true;
    // When the control reports error 0, ErrDeviceIO is recorded instead, so the record always
    // carries a non-zero code.
    LogError(errorName, RunError{pv.Error() ? pv.Error() : int(ErrDeviceIO), pv.ErrorText()});
    return false;
}

QString dashes42() { return QString(42, QLatin1Char('-')); }

} // namespace qdx
