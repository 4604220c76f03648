// The slip file on a system printer (a CUPS destination), drawn by the
// printing control.
#pragma once

#include "app/slip_file.h"

#include <QString>

namespace qdx {

// True when the name is one of the system printers, compared exactly.
bool IsPrinterInstalled(const QString& printer);

SlipOutcome PrintOrder(const QString& path, const QString& printer);

} // namespace qdx
