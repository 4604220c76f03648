/*
 * Looks up CUPS destinations and reports a print-service outage once. A look-up that finds a
 * printer clears the shared outageReported flag. A look-up that finds nothing asks whether the
 * service itself answers, and logs and prints one line only on the first miss of an outage. Other
 * helpers list queue names, read a device URI, and decide whether a destination takes raw ESC/POS
 * bytes or PDF. That decision weighs the user's setting ahead of the queue's own description.
 */
#include "platform/cups_destinations.h"

#include "core/log.h"
#include "core/roll_paper.h"
#include "platform/lean/cups_queue.h"
#include "platform/settings_store.h"

#include <cups/cups.h>

#include <atomic>
#include <cstdio>

namespace qdx {
namespace {

// This flag is shared by every look-up. It is set when an outage is reported and cleared by any
// successful look-up or reachable check, so each outage logs once.
std::atomic<bool> outageReported{false};

// A look-up found nothing: whether the service itself is away, said once.
void checkServiceAfterMiss() {
    QString address;
    if (cupsReachable(&address)) {
        outageReported = false;
        return;
    }
    // exchange returns the old value, so only the first miss after the flag was cleared gets past
    // here.
    if (outageReported.exchange(true)) return;
    const QString text = QStringLiteral("The print service (CUPS) is not reachable at ") + address;
    LogError(QStringLiteral("PrintService"), RunError{ErrDeviceUnavailable, text});
    const QByteArray line = (text + QLatin1Char('\n')).toUtf8();
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
}

} // namespace

cups_dest_s* cupsFindDestination(const QString& name) {
    // An empty name returns at once, without asking the service and without any outage check.
    if (name.isEmpty()) return nullptr;
    const QByteArray wanted = name.toUtf8();
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, wanted.constData(), nullptr);
    // The caller owns a non-null result and frees it with cupsFreeDests(1, dest).
    if (dest) outageReported = false;
    else checkServiceAfterMiss();
    return dest;
}

bool cupsDestinationInstalled(const QString& name) {
    const lean::CupsQueue queue(cupsFindDestination(name));
    return queue.exactlyNamed(name.toStdString());
}

QStringList cupsDestinationNames() {
    cups_dest_t* dests = nullptr;
    const int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    // Zero destinations also triggers the service check. A reachable server with no printers
    // therefore clears the flag and reports nothing.
    if (n > 0) outageReported = false;
    else checkServiceAfterMiss();
    QStringList names;
    for (int i = 0; i < n; ++i) {
        if (dests[i].instance) continue;   // instances are options of one printer
        names.append(QString::fromUtf8(dests[i].name));
    }
    cupsFreeDests(n, dests);
    return names;
}

// No outage check runs here. Nothing means no destination of that exact name, while an empty
// string means one was found without a device-uri option.
std::optional<QString> cupsDeviceUri(const QString& name) {
    cups_dest_t* dests = nullptr;
    const int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    std::optional<QString> uri;
    const QByteArray wanted = name.toUtf8();
    for (int i = 0; i < n; ++i) {
        // The QByteArray comparison is byte for byte, so case and blanks must match exactly.
        if (dests[i].instance || wanted != dests[i].name) continue;
        const char* v = cupsGetOption("device-uri", dests[i].num_options, dests[i].options);
        uri = QString::fromUtf8(v ? v : "");
        break;
    }
    cupsFreeDests(n, dests);
    return uri;
}

bool cupsReachable(QString* address) {
    std::string where;
    const bool up = lean::cupsServiceReachable(&where);
    if (address) *address = QString::fromStdString(where);
    return up;
}

bool cupsQueueIsRaw(const QString& destination) {
    lean::CupsQueue queue(destination.toStdString());
    return queue.takesRawBytesOnly();
}

// Order matters: a setting of "PDF" (any case, blanks trimmed) wins, then a roll-paper name, and
// only then the queue's own report.
PrinterInput printerInput(const QString& destination) {
    const QString chosen = GetSetting(QStringLiteral("QDX6"), QStringLiteral("PRINTERS"), destination).trimmed();
    if (chosen.compare(QLatin1String("PDF"), Qt::CaseInsensitive) == 0) return PrinterInput::Pdf;
    if (rollPaperFor(chosen)) return PrinterInput::EscPos;   // ESCPOS, ESCPOS58: a receipt roll
    return cupsQueueIsRaw(destination) ? PrinterInput::EscPos : PrinterInput::Pdf;
}

} // namespace qdx
