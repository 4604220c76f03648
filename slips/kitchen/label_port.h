// The label prints of a kitchen port whose printer is a label printer:
// frmL90.PrintKPort (the bell, one drawn label per unit of each line of the
// round, numbered and marked, a second print being a reprint) and the
// 35-mm stamp PrintP35 with its add-on collector GetA1items.
#pragma once

#include "data/recordset.h"
#include "slips/kitchen/label_reader.h"

#include <QString>

namespace qdx {

struct LabelPortArgs {
    QString orderPID;
    QString orderTime;
    QString kport;
    QString printer;     // CUPS destination of the label printer
    QString kpMark;      // list mark the caller holds for the round, or ""
    QString kportType;   // "WINL35", "WINP35", "L90P35", "WINP40", "RIMB40", ...
    // True keeps the document in the control instead of sending it (the
    // benchmark); callers of the form leave it false.
    bool preview = false;
};

// frmL90.PrintKPort. True when the document was printed or the round has
// no label lines; False for a missing order or printer, a failing line
// query or a refused job. The list number is left in
// labelForm().KPortSlipNo.
bool LabelPrintKPort(const LabelPortArgs& args);

// frmL90.PrintP35: stamps the round's new lines (and their add-ons) "0909",
// logs marked lines as label reprints, and sends one empty job named after
// the list number.
bool PrintP35(const QString& orderPID, const QString& orderTime, const QString& kport, const QString& printer);

// frmL90.GetA1items: the add-on lines after the item as "/name*qty-remark"
// each, stamped with `printSNo` unless it begins "補". The record set is
// left on the last add-on read (on the item when there is none).
QString GetA1items(RecordSet& rs, const QString& printSNo);

class PrintView;

// Begins a label document: the printer, the job name, all four margins 0.
void beginLabelDocument(PrintView& pv, const QString& printer, const QString& jobName, bool preview = false);

} // namespace qdx
