// The older paged slips of one ordering round on the order print form:
// the order slip (PrintOrder, numbered "點菜單號 - 0000", a copy under the
// last title) and the kitchen-bar slip (PrintKB, the round's lines for one
// kitchen port, numbered in that port's own series). Both repeat their page
// head on every page and close each page with the order slips' foot.
#pragma once

#include "data/order_records.h"
#include "slips/orders/print_form.h"

#include <QString>
#include <optional>

namespace qdx {

// True when the document was ended; False after the box or error record
// that says why.
bool PrintOrder(OrderPrintForm& form, const QString& orderPID, const QString& orderTime, bool preview,
                const std::optional<QString>& copy = std::nullopt);

// `kport` "PB" prints on the bar printer (BPrinter), any other port on the
// kitchen printer (KPrinter). True also when the round has no line for the
// port: then nothing is printed and no number is taken.
bool PrintKB(OrderPrintForm& form, const QString& orderPID, const QString& orderTime, const QString& kport, bool preview);

// The kitchen-bar slip's page head: its title, the order id and page
// number, the order date and round time, and the column heads.
void KB_Head(OrderPrintForm& form, const OrderHRec& order);

} // namespace qdx
