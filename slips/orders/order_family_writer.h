// The numbers the order-slip family writes back when it prints. Each call
// takes the next number of its series for good; whether a slip takes one
// at all (never for a copy or a reprint) stays with the slip.
#pragma once

#include <QString>
#include <optional>

namespace qdx {

// The drawn order slip's series "O" of the business day (OPDateNoBy);
// nothing when no number could be drawn (after the numbering's own log).
std::optional<qint64> takeOrderNumber();
// The port and paged order slips' number of the business day: 0 when none
// could be drawn, the failure left in MsgText and the application log.
qint64 takeOrderSlipNumber();
// The paged kitchen slip's series of its kitchen port (OPDateNoBy).
std::optional<qint64> takeKitchenRoundNumber(const QString& kport);
// A voucher's series "TK" of `issuer`.
std::optional<qint64> takeVoucherNumber(const QString& issuer);

} // namespace qdx
