// What a label print writes back: the numbers it takes, the marks it writes
// into ORDERI, and the application-log rows of reprints. The label layouts
// go through these; the series and the SQL behind them are the kitchen
// numbers' (kitchen_numbers.h).
#pragma once

#include <QString>

namespace qdx {

struct LabelLine;

// The strip number of a port label line: a new number of the label-strip
// series, written into the line's KSMark (a failed write is recorded under
// `errorName` and the number still printed), or, for a marked line, "補" +
// its old mark after the reprint row.
QString stampLabelStrip(const LabelLine& line, const QString& kport, const QString& errorName);

// The list number of a port's labels: the round's own mark, else the
// caller's, else a new number of the label-list series.
qint64 labelListNumber(const QString& roundMark, const QString& callerMark, const QString& kport);

// Writes an add-on's (or a stamped line's) mark, whatever it held.
void markLabelAddOn(qint64 rno, const QString& mark);

// The application-log row of a reprinted label ("補印標籤").
void logLabelReprint(const LabelLine& line);

} // namespace qdx
