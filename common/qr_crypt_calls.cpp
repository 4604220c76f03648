// qdxcall registrations of the e-invoice QR routines and their key.
#include "common/qr_crypt.h"
#include "core/calls.h"
#include "core/log.h"
#include "core/trap.h"

#include <algorithm>
#include <iostream>
#include <string>

namespace qdx {

QDX_REGISTER_CALLS {
    registerCall("QREncrypt", "text key", 2, [](CallArgs& a) -> CallResult {
        return trappedLogged(QStringLiteral("QREncrypt"), [&] { return QREncrypt(a.str(0), a.str(1)); });
    });
    registerCall("QREncryptInvoice", "invoiceNo randomCode key", 3, [](CallArgs& a) -> CallResult {
        return QREncryptInvoice(a.str(0), a.str(1), a.str(2));
    });
    registerCall("QRSelfTest", "", 0, [](CallArgs&) -> CallResult { return QRSelfTest(); });
    // The key is read from standard input when no argument is given, so it
    // need not stand on a command line.
    registerCall("SaveQRKey", "[key]", 1, [](CallArgs& a) -> CallResult {
        QString key = a.str(0);
        if (!a.has(0)) {
            // One line through the same reader as "qdxcall -": a buffered
            // reader of its own would take the script's next lines with it.
            std::string line;
            std::getline(std::cin, line);
            key = QString::fromStdString(line).trimmed();
            std::fill(line.begin(), line.end(), '\0');
        }
        QString why;
        const bool ok = SaveQRKey(key, &why);
        if (!ok) LogError(QStringLiteral("SaveQRKey"), RunError{ErrInvalidArgument, why});
        return ok;
    });
}

} // namespace qdx
