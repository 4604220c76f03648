// Kitchen slips as ESC/POS through the printer driver (KPPrintESC "Y"):
// the round's list slip and one item strip per line, each one document of
// the kitchen form's printing control that holds only passthrough blocks,
// so each reaches the printer as one raw job. The route draws the list
// number and writes nothing to the database; it rings no bell.
#pragma once

#include "data/recordset.h"
#include "slips/kitchen/kitchen_port.h"
#include "slips/kitchen/kitchen_strips.h"

#include <QString>

namespace qdx {

// frmTMSlip.ESCKPort. True when the jobs ran or there was nothing to print;
// False for a missing or unknown printer, no open order header, or a print
// job the printer refused (error record "ESCKPort").
bool ESCKPort(const KitchenPortArgs& args);

// frmTMSlip.ESCKPortItem: the strip of the line `rs` stands on (not moved),
// on the printer the form's control has selected. printSNo and kpName go
// into the job name only. False only when the printer refused the job
// (error record "ESCKPortItem").
bool ESCKPortItem(RecordSet& rs, const StripArgs& args);

// frmTMSlip.EscText / EscTextLF: one passthrough block of the text (and LF)
// into the running document `deviceContext`; a failure is shown under the
// form's names and that text is not sent.
void kitchenEscText(qint64 deviceContext, const QString& text);
void kitchenEscTextLF(qint64 deviceContext, const QString& text);

// The item text of a list row or a strip: set parts, add-ons, the price
// caption and the quantity ("[退] ... 份!" for a returned line on a strip).
QString escItemText(const QString& name, const QString& itemType, const QString& priceCap, double qty, bool strip);

} // namespace qdx
