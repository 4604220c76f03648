// Our own PDF writer for documents of shaped text: the same pages Qt's PDF
// engine draws for them (page boxes, text operators and numbers, white text
// on its black box, synthesized bold as Qt draws it, fonts embedded as
// TrueType subsets under Identity-H Type0 fonts), written straight from the
// glyph runs the layout shaped, without the engine's per-token writes or
// its scan of a face's whole character map. renderPdf uses it where it can
// and Qt's QPdfWriter everywhere else.
#pragma once

#include "platform/print_document.h"

#include <QByteArray>

namespace qdx {

// Whether every item of the pages asked (`firstPage`/`lastPage` as for
// renderPdf) is one this writer draws: text items that carry their glyph
// runs (or draw nothing), in faces without synthesized italics, without
// underline, and raw blocks (which draw nothing).
bool textPdfCanDraw(const PrintModel& doc, int firstPage = 0, int lastPage = 0);

// The PDF of those pages; empty when a face of the document cannot be
// embedded (the caller then draws the document with Qt).
QByteArray writeTextPdf(const PrintModel& doc, int firstPage = 0, int lastPage = 0);

} // namespace qdx
