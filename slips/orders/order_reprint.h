// Reprint of an order of any business day on the order printer: every line
// summed by item (" 點單彙總"), or every line as taken, optionally only
// those whose remark equals a split remark (" 轉入點單"). It takes no slip
// number, writes nothing and never previews.
#pragma once

#include "slips/orders/print_form.h"

#include <QString>
#include <optional>

namespace qdx {

// `itemSum` absent or anything but "N": the summed form. `splitRemark` not
// empty: in the single form only the lines with that remark. True when the
// slip was printed.
bool RePrintOrder(OrderPrintForm& form, const QString& orderPID, const QString& orderDate,
                  const std::optional<QString>& itemSum = std::nullopt, const std::optional<QString>& splitRemark = std::nullopt);

} // namespace qdx
