// frmL90.printlabel: the cup and item labels of one order round on the
// workstation's label printer (QDX6/KP/txtLabelPrinter), one label per unit
// of every label line, in the layout the caller names, as one document.
#pragma once

#include <QString>

namespace qdx {

// True when the document was printed or the round has no label lines (an
// unknown layout prints an empty document); false, with a log or error
// record, for a missing printer or order, a failing query or a refused job.
bool printlabel(const QString& tblName, const QString& tblSeq, const QString& orderTime, const QString& labelPrintType);

} // namespace qdx
