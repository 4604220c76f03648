// Slips of a settled check drawn on a receipt printer: the redemption slip
// of an item added automatically (after the loyalty platform's QR slip of
// the check's order), and the charge-account bill a customer signs.
#pragma once

#include <QString>

namespace qdx {

class OrderPrintForm;

// False with nothing printed when the item is unknown or the check holds no
// open units of it.
bool PrintAutoItem(OrderPrintForm& form, const QString& pvCPrinter, const QString& pvCheckNo, const QString& pvAutoItemCode);
// False after a message when no CPrinter is set; an unknown check prints a
// bill with empty values.
bool PrintSignBill_PIM(OrderPrintForm& form, const QString& pvCheckNo, const QString& pvType);

} // namespace qdx
