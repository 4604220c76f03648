// Kitchen-display strips: one numbered strip for one item of a kitchen port
// over a range of order lines (open, not yet stripped, never changed, with
// a quantity), grouped by their attributes; the lines then carry the strip
// number as their KSMark, so a second call prints nothing.
#pragma once

#include <QString>

namespace qdx {

// frmTMSlip.PrintKDSitem. False for an empty or unknown printer, a range
// bound that is not a whole number, or a strip job that failed (nothing is
// marked then). `ksMark` gets the strip number when a strip printed and is
// left as it was otherwise.
bool PrintKDSitem(const QString& itemName, const QString& beginRNo, const QString& endRNo, const QString& kport,
                  const QString& printer, const QString& printList, const QString& printItem, QString& ksMark);

} // namespace qdx
