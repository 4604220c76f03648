// Item strips ("菜條"): one small numbered ticket per order line, drawn as
// one document on the kitchen form's printing control. One engine draws
// every strip layout; a policy row holds what differs (head and red mode,
// title, time line, item row, add-ons, footer, table line, job name, log).
//
// Record set contract: a strip stands on its line in `rs`, may read the
// add-on lines ("A1", "T1", "AN", "TN") that follow, marks them with the
// number as handed to it (never a reprint number beginning "補") and
// leaves `rs` on the last add-on it read, or on the line.
//
// A strip returns False when its print job was refused (with an error
// record under its own name); a failing statement inside is recorded and
// the strip goes on.
#pragma once

#include "data/recordset.h"

#include <QString>

namespace qdx {

// The arguments every strip of the family takes.
struct StripArgs {
    QString printSNo;     // as printed: "0007", "-C07", "", "補0007"
    int splitCount = 0;   // unit index, 0 for a whole line
    QString custTotal;
    QString kpName;       // department; "菜口" is the pass station
};

// The default strip and dispatcher (80 mm, or 58 mm with `pv58mm` "Y").
bool PrintKPortShortSize(RecordSet& rs, const StripArgs& a, const QString& pv58mm = QString());
bool PrintKPortRed(RecordSet& rs, const StripArgs& a);
bool PrintKPortItem_A1PS(RecordSet& rs, const StripArgs& a);
bool PrintKPortItem_2018(RecordSet& rs, const StripArgs& a);
bool PrintKPortItem_VQ(RecordSet& rs, const StripArgs& a);
bool PrintKPortItem_FOQ(RecordSet& rs, const StripArgs& a);
bool PrintKPortTKSlip(RecordSet& rs, const StripArgs& a);
// The long strips with item counters: the line's position and the total.
bool PrintKPortItem(RecordSet& rs, const QString& printSNo, int itemSeq, qint64 itemTotal, const QString& servID);
bool PrintSortItem(RecordSet& rs, const QString& printSNo, int itemSeq, qint64 itemTotal, const QString& servID);
// The serve-later strip on a printer of the caller's; add-ons get `markOK`.
// False (nothing printed) for a printer that is not installed.
bool PrintItem_Wait20m(const QString& printer, RecordSet& rs, const QString& kpName, const QString& markOK);

// Add-on line types that fold into the strip of the line before them.
bool isStripAddOnType(const QString& itemType);

} // namespace qdx
