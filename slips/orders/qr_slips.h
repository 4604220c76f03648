// QR slips of the order print form: the loyalty platform's store page
// before an order or check, the survey link, the marketing code and two
// fixed test slips. Each gives True when its bytes reached the printer.
#pragma once

#include <QString>

namespace qdx {

// On the CUPS queue the share resolves to (printer_share.h): the printer
// argument unchanged when it begins "\\", else that printer (CPrinter when
// none) of this computer.
bool PrintTagFans(QString& pvOrderPID, const QString& pvPrinter = QString());
// RAW job: DWMorvPrinter when installed, else the argument, else OPrinter.
bool DWMorv_PrintQRCode(const QString& pvPrinter, const QString& pvOrderPID, bool pbCut);
// The share CPrinter of the server computer (setting ServerName, this
// computer when empty); nothing without the parameter row PrintMKTQRCode.
bool PrintMKTQRCode();
// Passthrough in a document on the printer CPrinter.
bool Print_UMRoke_QRCode(const QString& psText, const QString& psCode);
bool TestQR();

} // namespace qdx
