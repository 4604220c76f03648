/*
 * Looks up an edition code with an exact, case-sensitive match against a fixed table. The first
 * matching row is returned, and a code with no row gets kPlain, whose flags are all off.
 */
#include "slips/orders/order_editions.h"

namespace qdx {
namespace {

const OrderEdition kPlain = {};

const OrderEdition kEditions[] = {
    {.custApp = "VESKA", .copyToSecondPrinter = true},
    {.custApp = "GAX", .noCountLine = true},
    {.custApp = "K75", .roundNeedsLines = true},
    {.custApp = "PIM", .wideAmountColumns = true},
    {.custApp = "VQ", .slipHandsToVQ = true},
    {.custApp = "Q7", .strawLine = true},
    {.custApp = "DASK", .noPackAmountRow = true},
};

} // namespace

const OrderEdition& orderEdition(const QString& custApp) {
    for (const OrderEdition& e : kEditions)
        if (custApp == QLatin1String(e.custApp)) return e;
    return kPlain;
}

} // namespace qdx
