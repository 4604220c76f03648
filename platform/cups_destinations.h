// The system printers: CUPS destinations, by their exact names.
#pragma once

#include <QStringList>

#include <optional>

struct cups_dest_s;

namespace qdx {

// Names of every CUPS destination (printers and classes), in CUPS order.
// Empty when CUPS cannot be reached (reported as below).
QStringList cupsDestinationNames();

// The destination with exactly this name, for cupsFreeDests(1, dest); null
// when there is none or the name is empty.
//
// These two are where every print of the program and the library looks a
// destination up. When one finds nothing because the print service does
// not answer, that is reported once per outage: one error record
// ("PrintService") and one standard-error line "The print service (CUPS) is
// not reachable at ADDR". The caller keeps its own message and result; a
// look-up that reaches the service again ends the outage.
cups_dest_s* cupsFindDestination(const QString& name);

// Whether a printer of exactly this name (case and blanks count) is among
// the destinations: one look-up of that name, whatever the number of queues
// on the server, then the exact comparison with the name the service gives
// back (the service itself matches names regardless of case). Same answer as
// looking for the name in cupsDestinationNames(); the same outage report.
bool cupsDestinationInstalled(const QString& name);

// The device URI ("socket://host:9100", "usb://...") of the destination with
// exactly this name; nothing when there is none.
std::optional<QString> cupsDeviceUri(const QString& name);

// Whether the print service answers at its address (cupsGetNamedDest reports
// a missing printer and a missing server alike). `address` gets the server
// as CUPS names it (a host and port, or a socket path).
bool cupsReachable(QString* address = nullptr);

// How a destination takes documents: raw bytes only (a raw queue, no driver)
// or through a driver that takes PDF. Per-user setting [PRINTERS] <name> of
// QDX6 ("ESCPOS", "ESCPOS58" or "PDF") overrides what the queue says of itself.
enum class PrinterInput { Pdf, EscPos };
PrinterInput printerInput(const QString& destination);
// What the queue says of itself: raw when its make and model is "Local Raw
// Printer" or it names no document format with a page description.
bool cupsQueueIsRaw(const QString& destination);

} // namespace qdx
