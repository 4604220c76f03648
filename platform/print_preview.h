// The modal preview of a print form: the finished document of its printing
// control in a window, until the user closes it. Without a display nothing
// waits: when QDX_TRACE_DIR is set the preview is written there as
// preview-<pid>-<n>.pdf and its PNG pages, and the paths go to standard error.
#pragma once

#include <QString>
#include <QStringList>

namespace qdx {

class PrintView;

// The files written when headless (empty with a display or without
// QDX_TRACE_DIR).
QStringList showPrintPreview(PrintView& view, const QString& caption);

// A new file stem "<QDX_TRACE_DIR>/<prefix>-<pid>-<nnnn>" whose file with
// `suffix` does not exist yet (the folder is made); empty without
// QDX_TRACE_DIR. For windows that leave their picture there when headless.
QString newTraceFileStem(const QString& prefix, const QString& suffix);

} // namespace qdx
