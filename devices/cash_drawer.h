// Cash drawers: a pulse that a receipt printer sends on its drawer socket
// (through the printer's spooler queue or a port), one byte that a drawer
// interface on a port understands, or a USB drawer controller. Kinds are
// compared exactly: "WINDRV", "CDPORT", "USBCR", "STAR"; any other kind,
// empty included, sends the pulse to a port.
//
// Each routine answers True when the bytes went out. Failures are written to
// the error file; ports that cannot be opened or written never pass for an
// opened drawer.
#pragma once

#include <QByteArray>
#include <QString>

namespace qdx {

inline const QString kDrawerJobName = QStringLiteral("BEEP");

// `target` is a printer ("WINDRV"), a drawer number ("USBCR") or a port.
bool OpenCashDrawer(const QString& kind, const QString& target);
// The pulse as a raw job named "BEEP"; an unknown printer shows
// "Open Printer Error:" and the name.
bool OPENCASHDRAWER_WINDRV(const QString& printer);
bool SendDRAWERCommand(const QString& printer);
// Open the controller, open the drawer, close. True only when a controller
// is there and every step ran.
bool OpenUSBdrawer(qint32 drawer);
// The byte 17 (ETB) to a port.
bool OpenCDPortDrawer(const QString& port);
// An entry of the order print form that does nothing.
void OpenDrawer(const QString& controlCode);

// Drawer number of the kind "USBCR": 0 for exactly "0"; else the leading
// number rounded half to even, 7 when that is 0. Throws QdxError (Overflow)
// past the 32-bit range.
qint32 usbDrawerNumber(const QString& text);

} // namespace qdx
