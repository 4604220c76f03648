// The guest check without preview argument drawn on the print form: the
// QUNO brand line, the short bill number, fixed item columns, the item
// count of the database, a smaller totals block, the check amount as a
// Code 39 picture (0 to 999 only) and the SlipRemark1-4 lines.
#pragma once

#include "slips/checks/check_content.h"

namespace qdx {

class OrderPrintForm;

// Draws the read check into the form's begun document and ends it. False
// when the control failed to print; raises QdxError when a step fails.
bool drawCheckNoPreview(OrderPrintForm& form, const GuestCheck& check, const QString& checkNo, const QString& rePrintFlag);

// The caption of the discount row of this check: "折扣:" with the switch or
// without a remark, "(" remark ")" for a remark shorter than 3 characters,
// else "折扣(" remark ")".
QString noPreviewDiscountCaption(const QString& remark, bool noDiscountNote);

// The barcode data of a check amount: three digits at least, for 0 to 999;
// empty (no barcode) for any other amount.
QString amountBarcodeData(double amount);

} // namespace qdx
