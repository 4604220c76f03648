// What the edition code (CustApp) changes on the drawn order and packing
// slips, one row per edition. An edition without a row reads as the plain
// row: every field off.
#pragma once

#include <QString>

namespace qdx {

struct OrderEdition {
    const char* custApp = "";
    bool copyToSecondPrinter = false;   // a copy of the 80-mm slip goes to QDX6/KP OPrinter2 first
    bool noCountLine = false;           // the "<共n項>" line is left off (the 80-mm slip)
    bool roundNeedsLines = false;       // the round is checked for lines before a number is taken
    bool wideAmountColumns = false;     // the 80-mm column set of edition PIM
    bool slipHandsToVQ = false;         // the 80-mm slip is printed as the VQ slip, never previewed
    bool strawLine = false;             // the grid packing slip counts big and small straws
    bool noPackAmountRow = false;       // the packing slip never prints its amount row
};

// The row of an edition code.
const OrderEdition& orderEdition(const QString& custApp);

} // namespace qdx
