// The slip file on a system printer (a CUPS destination), drawn by the
// printing control.
#pragma once

#include "app/slip_file.h"
#include "platform/print_document.h"

#include <QString>
#include <QStringList>

namespace qdx {

// True when the name is one of the system printers, compared exactly.
bool IsPrinterInstalled(const QString& printer);

SlipOutcome PrintOrder(const QString& path, const QString& printer);
SlipOutcome PrintOrder(const SlipPath& path, const QString& printer);

// The document the slip draws on the system-printer road, without printing
// it: on the paper of `printer` (a receipt roll on a raw queue), or on the
// print form's own paper when no printer is named.
PrintModel slipDocument(const QString& path, const QString& printer = QString());

// Draws the slip as the system-printer road would and writes it as
// `stem`.pdf and `stem`-<page>.png instead of printing; the files written.
QStringList previewSlipFile(const QString& path, const QString& stem);

} // namespace qdx
