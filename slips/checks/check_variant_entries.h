// The further drawn guest checks of the print form, each a public entry of
// its own (no edition choice, no barcode screen, no QR code):
//
//   PrintCheck58S1     58-mm paper; error text with the step marker
//   PrintCheckS1INV    invoice-style: InvHead0-3 under the table line, a short
//                      bill number, SlipRemark1-4 at the foot
//   PrintCheckS1INV_S  compact: bill number first, small print, no free list
//   PrintCheckS1_NF    always printed (no preview): Qunorath brand line for
//                      QUNO, item count from the database, amount barcode
//
// Each checks the printer ("沒有安裝印表機:" and the name), gives False for a
// missing check without a message, and on any failure writes and shows the
// error record and discards the begun document (no job, no half check).
#pragma once

#include <QString>

namespace qdx {

class OrderPrintForm;

bool PrintCheck58S1(OrderPrintForm& form, const QString& printer, const QString& checkNo, bool preview,
                    const QString& changeMsg = QString(), const QString& rePrintFlag = QString());
bool PrintCheckS1INV(OrderPrintForm& form, const QString& printer, const QString& checkNo, bool preview,
                     const QString& changeMsg = QString(), const QString& rePrintFlag = QString());
bool PrintCheckS1INV_S(OrderPrintForm& form, const QString& printer, const QString& checkNo, bool preview,
                       const QString& changeMsg = QString(), const QString& rePrintFlag = QString());
bool PrintCheckS1_NF(OrderPrintForm& form, const QString& printer, const QString& checkNo, const QString& changeMsg = QString(),
                     const QString& rePrintFlag = QString());

} // namespace qdx
