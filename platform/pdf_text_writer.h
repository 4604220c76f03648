// Our own PDF writer for documents of shaped text: the same pages Qt's PDF
// engine draws for them (page boxes, text operators and numbers, white text
// on its black box, synthesized bold as Qt draws it, fonts embedded as
// TrueType subsets under Identity-H Type0 fonts), written straight from the
// glyph runs the layout shaped, without the engine's per-token writes or
// its scan of a face's whole character map. renderPdf uses it where it can
// and Qt's QPdfWriter everywhere else.
#pragma once

#include "platform/lean/pdf_text_core.h"
#include "platform/print_document.h"

#include <QByteArray>
#include <QRawFont>

namespace qdx {

// Whether every item of the pages asked (`firstPage`/`lastPage` as for
// renderPdf) is one this writer draws: text items that carry their glyph
// runs (or draw nothing), in faces without synthesized italics, without
// underline, and raw blocks (which draw nothing).
bool textPdfCanDraw(const PrintModel& doc, int firstPage = 0, int lastPage = 0);

// The PDF of those pages; empty when a face of the document cannot be
// embedded (the caller then draws the document with Qt).
QByteArray writeTextPdf(const PrintModel& doc, int firstPage = 0, int lastPage = 0);

// A face of Qt's as the writer embeds it: its identity (family, style name
// and the start of its head table), its tables, and its outlines from a
// copy at one pixel a font unit. The drawn-face store records faces through
// it, so the plain program embeds them the same way.
class QtPdfFace final : public lean::PdfFace {
public:
    explicit QtPdfFace(const QRawFont& raw) : raw_(raw) {}

    const QRawFont& raw() const { return raw_; }
    std::string identity() const override;
    std::string table(const char* tag) const override;
    lean::GlyphOutline outline(std::uint32_t glyph) const override;

private:
    QRawFont raw_;
    mutable QRawFont outlines_;
};

} // namespace qdx
