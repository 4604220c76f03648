// Waits and the serial-port routines of the common module.
#pragma once

#include <QString>

namespace qdx {

// Sleeps the whole milliseconds of `seconds` (fractions of a millisecond
// dropped).
void Delay(double seconds);
// Replaces the sleep of Delay (tests record the waits instead of sleeping);
// null restores the real sleep. Gives the hook that was in place.
using DelaySleeper = void (*)(qint64 milliseconds);
DelaySleeper setDelaySleeper(DelaySleeper sleeper);

// For a port word (LPT.., COM.., any letter case): True when it can be opened
// for writing (closed again at once). Any other name (a printer) is True.
bool PortReady(const QString& name);

// Sets speed (default 9600 when missing or not a number) and 8 data bits, no
// parity, 1 stop bit on a COM port, with termios. A port mapped to a plain
// file or a socket has no settings and answers True.
bool ResetComPort(const QString& port, const QString& speed = QString());
// COM1 to COM6 only, 9600 8N1.
bool ResetComRTS(const QString& port);

} // namespace qdx
