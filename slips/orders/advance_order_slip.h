// Documents of the order print form that belong to no table's order: the
// advance-order slip (an order detail, a deposit note or a shipping note of
// PO_H and its lines PO_I) and the kitchen pass's table checklist of one
// item.
#pragma once

#include "slips/orders/print_form.h"

#include <QString>

namespace qdx {

// `type` is printed as the second title line and chooses the kind:
// "訂單明細" without the store lines, "付訂明細單" without the contact,
// consignee and payment lines, any other with both. Prints on CPrinter when
// it is installed, else on the control's current device. False (after an
// application-log row "查不到訂單資料:" + number) when the order is missing.
bool Print_PO(OrderPrintForm& form, const QString& orderNo, const QString& type);

// `tblList` holds rows of four cells (order table|quantity|code|time;).
// False after the box "沒有安裝印表機:" + name when the printer is not
// installed.
bool PrintTblList(OrderPrintForm& form, const QString& printer, const QString& itemDscp, const QString& tblList);

} // namespace qdx
