// Drawing a printing-control document with Qt: a PDF for the spooler and for
// files, PNG pages for previews, and ESC/POS raster images for receipt
// printers. Needs the application object (ensureApplication()).
#pragma once

#include "platform/print_document.h"

#include <QByteArray>
#include <QImage>
#include <QString>

class QPainter;

namespace qdx {

// The document as PDF bytes, one PDF page per page (at least one).
// `firstPage`/`lastPage` (1-based, 0 = all) choose a range.
// Documents made only of shaped text go through our own writer
// (pdf_text_writer.h), everything else through Qt's QPdfWriter.
QByteArray renderPdf(const PrintModel& doc, int firstPage = 0, int lastPage = 0);
// The same document always drawn by Qt's QPdfWriter.
QByteArray renderPdfWithQt(const PrintModel& doc, int firstPage = 0, int lastPage = 0);

// One page as an image at `dpi` dots per inch on white.
QImage renderPageImage(const PrintModel& doc, int page, double dpi = 150);

// Writes every page as PNG: `stem` + "-<page>.png"; returns the paths.
QStringList writePngPages(const PrintModel& doc, const QString& stem, double dpi = 150);

// Draws one item; the painter works in twips.
void drawPrintItem(QPainter& p, const PrintItem& it);

// Receipt-printer form of a document: raw blocks as they are, and every run
// of drawn items between them as an ESC/POS raster image (GS v 0) from the
// page's left edge, `dots` wide at 203 dpi: when 0, the document's roll
// (PrintModel::rasterDots), else 576 dots (72 mm of an 80-mm roll). A
// document drawn wider than that is shrunk uniformly to the raster's width
// (rules that reach the print edge still end there), so nothing is cut off;
// the document itself is not changed.
QByteArray renderEscPos(const PrintModel& doc, int dots = 0);

} // namespace qdx
