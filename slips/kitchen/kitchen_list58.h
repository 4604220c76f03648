// The stand-alone 58-mm list slip (frmTMSlip.PrintList58): the numbered list
// of one round's lines for one kitchen port on 58-mm paper, with its own
// title words, table line, orderer line and sort modes. It prints no strips,
// holds nothing back and marks no line; a round whose first line carries a
// KPMark prints as a reprint.
#pragma once

#include "slips/kitchen/kitchen_port.h"

namespace qdx {

// False for a missing or uninstalled printer, no open order header, a
// failed query or a refused job (error record "PrintList58"); True when
// printed, when the round has no line for the port, or for a take-away
// order left out by KPNoTakeOut. printList and printItem are not read.
bool PrintList58(const KitchenPortArgs& args);

} // namespace qdx
