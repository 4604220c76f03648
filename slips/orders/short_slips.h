// The short slips of the order print form, each a few large lines: the
// take-away number slip, the seating note and the calling-number slip of a
// guest check. Each is True when its document was ended.
#pragma once

#include "slips/orders/print_form.h"

#include <QString>

namespace qdx {

// On ToGoPrinter: "<號碼單>", the table sequence (unless HideTimeMark is
// "P"), the table name and the business day. `preview` is accepted and not
// used.
bool PrintToGo(OrderPrintForm& form, const QString& tblName, const QString& tblSeq, const QString& orderTime, bool preview);

// On OPrinter: "<入座單>" with the table, member, card number and card kind.
// False, after a message, when no order printer is set.
bool PrintSeatNote(OrderPrintForm& form, const QString& tblName, const QString& tblSeq, const QString& orderTime,
                   const QString& vipNo, const QString& vipName, const QString& custMark);

// On the given printer: the order id of the check's first order, or with
// HideTimeMark "Y" its table name and two-digit calling number.
bool PrintCallNo(OrderPrintForm& form, const QString& printer, const QString& checkNo);

// The calling number of an order id: its last two characters, "-" read as "0".
QString callNumberOf(const QString& orderPID);

} // namespace qdx
