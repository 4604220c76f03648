#include "platform/cups_destinations.h"

#include <cups/cups.h>

namespace qdx {

QStringList cupsDestinationNames() {
    cups_dest_t* dests = nullptr;
    const int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    QStringList names;
    for (int i = 0; i < n; ++i) {
        if (dests[i].instance) continue;   // instances are options of one printer
        names.append(QString::fromUtf8(dests[i].name));
    }
    cupsFreeDests(n, dests);
    return names;
}

std::optional<QString> cupsDeviceUri(const QString& name) {
    cups_dest_t* dests = nullptr;
    const int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    std::optional<QString> uri;
    const QByteArray wanted = name.toUtf8();
    for (int i = 0; i < n; ++i) {
        if (dests[i].instance || wanted != dests[i].name) continue;
        const char* v = cupsGetOption("device-uri", dests[i].num_options, dests[i].options);
        uri = QString::fromUtf8(v ? v : "");
        break;
    }
    cupsFreeDests(n, dests);
    return uri;
}

} // namespace qdx
