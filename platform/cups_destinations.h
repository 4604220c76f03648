// The system printers: CUPS destinations, by their exact names.
#pragma once

#include <QStringList>

#include <optional>

namespace qdx {

// Names of every CUPS destination (printers and classes), in CUPS order.
// Empty when CUPS cannot be reached.
QStringList cupsDestinationNames();

// The device URI ("socket://host:9100", "usb://...") of the destination with
// exactly this name; nothing when there is none.
std::optional<QString> cupsDeviceUri(const QString& name);

} // namespace qdx
