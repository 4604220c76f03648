// The run errors of a CUPS request that failed, as the printing control
// reports them and as the plain drawn program has the Qt program report
// them (app/serial_report): one text for both.
#pragma once

#include "core/run_error.h"

#include <QString>

namespace qdx {

// "Device I/O error (WHAT: MESSAGE)", MESSAGE being CUPS's text of the
// refusal.
QdxError cupsRequestError(const QString& what, const QString& message);

} // namespace qdx
