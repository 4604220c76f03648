/*
 * Computes an order's amount and service charge. It sums every line's Amt from queryOrderAmounts
 * and keeps apart the lines of exempt item types. Only tables whose name ends with "+S" are
 * charged, and only on the rest; the area and table numbers are not used.
 */
#include "slips/orders/order_service.h"

#include "common/format.h"
#include "core/trap.h"
#include "core/val.h"
#include "slips/orders/order_reader.h"

namespace qdx {
namespace {

const char* const kExemptTypes[] = {"NI", "NS", "SN", "SX", "AN", "TN", "IA"};

bool isExempt(const QString& itemType) {
    for (const char* t : kExemptTypes)
        if (itemType == QLatin1String(t)) return true;
    return false;
}

} // namespace

bool CalcOrderService(const QString& serviceRate, const QString& opDate, const QString& orderPID, const QString&,
                      const QString&, const QString& tblName, double& service, double& orderAmt, double& deductAmt) {
    return trapped(QStringLiteral("frmTM88II_CalcOrderService"), [&] {
        RecordSet rs = queryOrderAmounts(opDate, orderPID);
        double amount = 0, exempt = 0;
        for (; !rs.eof(); rs.moveNext()) {
            const double amt = Val(rs.text(QStringLiteral("Amt")));
            amount += amt;
            if (isExempt(rs.text(QStringLiteral("ItemType")))) exempt += amt;
        }
        double charge = 0;
        // Adding 0.5 before taking the whole part rounds halves up: 1000 total with 145 exempt at
        // rate "10" gives 85.5 + 0.5, so 86.
        if (tblName.endsWith(QLatin1String("+S"))) charge = wholePart((amount - exempt) * Val(serviceRate) / 100 + 0.5);
        service = charge;
        orderAmt = amount;
        deductAmt = 0;
        return true;
    }, false);
}

} // namespace qdx
