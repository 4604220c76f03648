// The encrypted field of the e-invoice QR code: the invoice number (10
// characters) and the random code (4 digits) encrypted with the issuing
// company's 128-bit key give 24 characters. One AES-128 block (CBC with the
// fixed initial vector of the Ministry of Finance e-invoice QR standard, PKCS#7 padding)
// in Base64, so readers of real e-invoices can check it.
//
// The key is never built in. The store's key lives in the file "qr_key" of
// the settings folder ($XDG_CONFIG_HOME/qdxprintslip/qr_key): 32 hex digits,
// mode 0600; a file that others may read is refused. The key is never
// logged, shown or written into an error record.
#pragma once

#include <QString>

#include <optional>

namespace qdx {

// The 24 characters for a text of at most 15 CP950 bytes and a key of 32
// hex digits. Does not trap its failures: a bad key or a longer text throws
// QdxError 5 to the caller (the message never holds the key).
QString QREncrypt(const QString& text, const QString& key);
// QREncrypt of the invoice number followed by the random code; on failure an
// error record "basTSCTDP_ClosePrinter" and 24 blanks.
QString QREncryptInvoice(const QString& invoiceNo, const QString& randomCode, const QString& key);
// Encrypts a sample invoice with the store's key and shows the 24 characters
// in a message box; False (with an error record) when there is no usable key.
bool QRSelfTest();

// The key file and its reader/writer. QRKey gives nothing when the file is
// missing, readable by others or not 32 hex digits; `why` says which.
QString qrKeyFilePath();
std::optional<QString> QRKey(QString* why = nullptr);
// Writes the key file (mode 0600, replaced whole); False for a key that is
// not 32 hex digits or a write failure.
bool SaveQRKey(const QString& key, QString* why = nullptr);

} // namespace qdx
