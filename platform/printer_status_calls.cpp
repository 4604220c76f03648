// qdxcall registrations of the printer status routines.
#include "core/calls.h"
#include "platform/printer_status.h"

namespace qdx {

// Registers the four printer status calls, each with its argument names and count; a routine's
// out-parameters go back to the caller through setRef under the names "code", "status" and "jobs".
QDX_REGISTER_CALLS {
    registerCall("PrinterStatusText", "flags", 1, [](CallArgs& a) -> CallResult {
        return PrinterStatusText(static_cast<quint32>(a.integer(0)));
    });
    registerCall("PrinterStatusCode", "flags [code]", 2, [](CallArgs& a) -> CallResult {
        // The caller's code is read first because PrinterStatusCode leaves it unchanged when no
        // coded bit is set, so it then goes back as given.
        int code = a.whole(1);
        const QString text = PrinterStatusCode(static_cast<quint32>(a.integer(0)), code);
        a.setRef(QStringLiteral("code"), QString::number(code));
        return text;
    });
    registerCall("GetPrinterStatus", "printer", 1, [](CallArgs& a) -> CallResult {
        QString status;
        const QString result = GetPrinterStatus(a.str(0), status);
        // Set even when GetPrinterStatus cannot ask the printer and leaves status untouched, so
        // "status" then comes back empty.
        a.setRef(QStringLiteral("status"), status);
        return result;
    });
    registerCall("PrinterReport", "printer", 1, [](CallArgs& a) -> CallResult {
        QString status, jobs;
        const QString result = PrinterReport(a.str(0), status, jobs);
        a.setRef(QStringLiteral("status"), status);
        a.setRef(QStringLiteral("jobs"), jobs);
        return result;
    });
}

} // namespace qdx
