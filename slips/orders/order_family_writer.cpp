/*
 * Draws the order-slip family's next numbers through getXXNo. Order numbers and kitchen rounds are
 * issued by OPDateNoBy, and vouchers by the given issuer. A failed draw becomes an empty optional,
 * while the order-slip number comes from nextOrderSlipNumber.
 */
#include "slips/orders/order_family_writer.h"

#include "data/numbering.h"
#include "data/qdx6_settings.h"

namespace qdx {
namespace {

std::optional<qint64> take(const QString& series, const QString& issuer) {
    qint64 number = 0;
    QString text;
    // The text form that getXXNo also fills is dropped, and only the number is kept.
    if (getXXNo(series, issuer, number, text)) return number;
    return std::nullopt;
}

} // namespace

std::optional<qint64> takeOrderNumber() { return take(QStringLiteral("O"), OPDateNoBy); }
qint64 takeOrderSlipNumber() { return nextOrderSlipNumber(); }
std::optional<qint64> takeKitchenRoundNumber(const QString& kport) { return take(kport, OPDateNoBy); }
std::optional<qint64> takeVoucherNumber(const QString& issuer) { return take(QStringLiteral("TK"), issuer); }

} // namespace qdx
