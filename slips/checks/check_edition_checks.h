// The drawn guest checks of the customer editions VQ and UZ: the 80-mm
// check with the rules of their layout rows (check_layouts.h), each a
// public procedure of the print form that the edition choice of
// PrintCheckS1 hands a check to, and that a caller may use directly (the
// same layout then, whatever CustApp holds).
//
// Both check the printer (names compared exactly; "沒有安裝印表機:" and the
// name in a box, False), read the check (no row: False, nothing shown),
// draw it and end the document; no QR code goes in front. A failure writes
// and shows the error record "frmTM88II_PrintCheck_VQ" (…_UZ), discards
// the begun document (no job, no half check) and gives False.
//
// PrintCheck_VQ previews with `preview` as PrintCheckS1 does: the status
// text "結帳單印表完成.." and the modal preview (headless nothing waits).
// PrintCheck_UZ always prints. The change message is accepted and not
// printed; the reprint mark follows the pay label of a settled check.
#pragma once

#include <QString>

namespace qdx {

class OrderPrintForm;

bool PrintCheck_VQ(const QString& printer, const QString& checkNo, bool preview, const QString& changeMsg = QString(),
                   const QString& rePrintFlag = QString());
bool PrintCheck_UZ(const QString& printer, const QString& checkNo, const QString& changeMsg = QString(),
                   const QString& rePrintFlag = QString());
// The same on a given form.
bool PrintCheck_VQ(OrderPrintForm& form, const QString& printer, const QString& checkNo, bool preview,
                   const QString& changeMsg = QString(), const QString& rePrintFlag = QString());
bool PrintCheck_UZ(OrderPrintForm& form, const QString& printer, const QString& checkNo, const QString& changeMsg = QString(),
                   const QString& rePrintFlag = QString());

} // namespace qdx
