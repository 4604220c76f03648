// The system printers: CUPS destinations, by their exact names.
#pragma once

#include <QStringList>

namespace qdx {

// Names of every CUPS destination (printers and classes), in CUPS order.
// Empty when CUPS cannot be reached.
QStringList cupsDestinationNames();

} // namespace qdx
