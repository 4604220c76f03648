// The ESC/POS guest checks of the print form and their transports.
//
// Through the device context (PrintCheckVSPDC, PrintCheckQunoS,
// PrintCheckBarCode): a document of the form's printing control on the
// printer; each piece is one passthrough block (L pieces end in LF) and the
// printer gets one raw job of the payloads when the document ends. A check
// that is missing or fails half way is discarded: the printer never gets
// half a check.
//
// As a RAW job (PrintCheck58mm): logs "PrintCheck58mm", opens a job "Esc
// Print Job" (failing: box "open error:" + printer), writes each piece (L
// pieces end in CR LF) and closes the job on every way out; a missing check
// leaves a job of ESC @ ESC a 0.
//
// Every layout: an unknown printer shows "沒有安裝印表機:" + name; a run-time
// error shows the error record under the layout's procedure text (the
// barcode entry with its step marker). A foot or head barcode left out for
// a field that does not fit is recorded in the error file. True when the
// check was printed.
#pragma once

#include "slips/checks/check_escpos.h"

#include <QString>

#include <functional>

namespace qdx {

class Channel;
class OrderPrintForm;

bool PrintCheckVSPDC(const QString& printer, const QString& checkNo, const QString& changeMsg = QString(),
                     const QString& rePrintFlag = QString());
bool PrintCheckQunoS(const QString& printer, const QString& checkNo, const QString& changeMsg = QString(),
                     const QString& rePrintFlag = QString());
bool PrintCheckBarCode(const QString& printer, const QString& checkNo, const QString& changeMsg = QString(),
                       const QString& rePrintFlag = QString());
bool PrintCheck58mm(const QString& printer, const QString& checkNo, const QString& changeMsg = QString(),
                    const QString& rePrintFlag = QString());

// The layout of a policy row on a given form, by its transport.
bool printEscPosCheck(OrderPrintForm& form, const EscPosCheckPolicy& policy, const QString& printer, const QString& checkNo,
                      const QString& rePrintFlag = QString());

// Reads check `checkNo` and writes its pieces to `send` (opening first):
// False when the check has no row (only the opening written). Raises
// QdxError when reading or a write fails; `marker` is told each step.
bool writeEscPosCheck(const EscPosCheckPolicy& policy, const QString& checkNo, const QString& rePrintFlag,
                      const std::function<void(QByteArrayView)>& send, const std::function<void(const char*)>& marker = {});
// The same into a channel (a capture channel in tests, a port).
bool writeEscPosCheck(Channel& channel, const EscPosCheckPolicy& policy, const QString& checkNo, const QString& rePrintFlag = QString(),
                      const std::function<void(const char*)>& marker = {});

} // namespace qdx
