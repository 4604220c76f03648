// The Qt program's report of a failure a plain slip program (the serial one,
// or the drawn one) met after it had begun (logged, sent bytes or a job):
// the same error record, message box and texts as the Qt program's own road,
// written by the code that writes them there.
#pragma once

#include <QByteArray>
#include <QList>

namespace qdx {

// The word that asks for a report: `qdxprintslip-qt --serial-report FOLDER
// KIND ARG...`, FOLDER the program folder the run used.
inline constexpr char kSerialReportFlag[] = "--serial-report";

// Writes the report the words describe; false when they describe none.
bool reportSerialFailure(const QList<QByteArray>& words);

} // namespace qdx
