// What the QR slips, tickets and vouchers of the order print form share:
// their settings left to each shop, the template files in DAT, the font
// size of template text, the receipt printer, and one document run of the
// printing control around a ticket.
#pragma once

#include "core/run_error.h"
#include "devices/ticket.h"

#include <QString>

#include <functional>
#include <optional>

namespace qdx {

class OrderPrintForm;

// A shop's value of the QR slips and tickets: per-user setting QDX6
// [QRSlip] KEY, `def` when missing. Keys: TagFansURL, ServerName,
// ShareHosts, ZXPhone, ZXProductCode, D100KEFWebLine.
QString qrSlipSetting(const char* key, const QString& def = QString());
// The store page of the loyalty platform (TagFansURL).
QString tagFansBaseUrl();

// A template file in DAT: the path of `fileName` when it is a plain file
// name (no "/", "\", "..", NUL, not empty); otherwise nothing, after a log
// line naming `caller`.
std::optional<QString> datTemplatePath(const QString& fileName, const QString& caller);
// The file's bytes, read as every file of the program is (a regular file
// within the readers' limit, opened without waiting); nothing when it does
// not exist or cannot be read, the latter with an error record of `caller`
// naming the file.
std::optional<QByteArray> readTemplate(const QString& path, const QString& caller);

// PrintPromoFontSize: 10 when missing, at least 8.
int promoFontSize();
// PromoQRCode, trimmed.
QString promoQRCode();
// Registry QDX6 [KP] KEY.
QString kpPrinterSetting(const char* key);
// The CPrinter setting when the form knows that printer, else "CPrinter".
QString receiptPrinter(OrderPrintForm& form);

// A percent-encoded value for a web address (everything but letters,
// digits and "-._~").
QString urlValue(const QString& value);

// One document of the printing control: `setup` before it begins (device,
// margins), the ticket drawn into it, ended and printed. False with the
// record under `errorName` when the control reported an error.
bool printTicketDocument(OrderPrintForm& form, const Ticket& ticket, const QString& errorName,
                         const std::function<void(PrintView&)>& setup);

// Ends the running document; False with the control's error filed under
// `errorName` when it could not be printed.
bool endDocumentOrLog(PrintView& view, const QString& errorName);

// The 42 dashes of the receipt tickets.
QString dashes42();

} // namespace qdx
