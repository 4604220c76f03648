/*
 * Builds the single device-I/O error text that every failed CUPS request reports.
 */
#include "platform/cups_errors.h"

namespace qdx {

QdxError cupsRequestError(const QString& what, const QString& message) {
    return QdxError(ErrDeviceIO, QStringLiteral("Device I/O error (") + what + QStringLiteral(": ") + message + QLatin1Char(')'));
}

} // namespace qdx
