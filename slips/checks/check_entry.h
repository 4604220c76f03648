// PrintCheckS1: the guest check of one check number on a system printer,
// the print form's public entry for the checkout programs. It checks the
// printer (names compared exactly), reads the check, begins the document,
// sends the optional QR code (parameters PrintCheckQRCode and
// PrintCheckQRCodeText) as raw printer bytes before anything is drawn,
// draws the 80-mm check and ends it; with `preview` the check is shown
// instead of printed. True when a check was printed or previewed.
//
// Failures: an unknown printer shows "沒有安裝印表機:" and the name; a
// missing check gives False silently; any other failure writes and shows
// the error record "frmTM88II_PrintCheckS1" followed by the step marker,
// discards the begun document (no job, no half check) and gives False.
#pragma once

#include <QString>

namespace qdx {

class OrderPrintForm;

bool PrintCheckS1(const QString& printer, const QString& checkNo, bool preview, const QString& changeMsg = QString(),
                  const QString& rePrintFlag = QString());
// The same on a given form (tests; the default form otherwise).
bool PrintCheckS1(OrderPrintForm& form, const QString& printer, const QString& checkNo, bool preview,
                  const QString& changeMsg = QString(), const QString& rePrintFlag = QString());

} // namespace qdx
