#include "app/print_order.h"

#include "common/files.h"
#include "common/log.h"
#include "common/ui.h"
#include "platform/cups_destinations.h"

namespace qdx {

bool IsPrinterInstalled(const QString& printer) {
    return cupsDestinationNames().contains(printer, Qt::CaseSensitive);
}

SlipOutcome PrintOrder(const QString& path, const QString& printer) {
    if (!FileExists(path)) {
        MsgText = QStringLiteral("File Not Found:") + path;
        MsgBox(MsgText, vbOKOnly);
        return SlipOutcome::SlipMissing;
    }
    MsgText = QStringLiteral("單據印表機:") + printer;
    WriteLog(MsgText);
    if (!IsPrinterInstalled(printer)) {
        MsgText = QStringLiteral("沒有安裝印表機:") + printer;
        WriteLog(MsgText);
        return SlipOutcome::PrinterUnavailable;
    }
    LogError(QStringLiteral("fmQDXPrintSlip_PrintOrder"),
             QdxError(ErrDeviceUnavailable, QStringLiteral("drawn printing is not available in this build")).error());
    return SlipOutcome::PrintFailed;
}

} // namespace qdx
