// Drawing a printing-control document with Qt: a PDF for the spooler and for
// files, PNG pages for previews, and ESC/POS raster images for receipt
// printers. Needs the application object (ensureApplication()).
#pragma once

#include "platform/print_document.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QString>

#include <functional>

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

// Takes the receipt-printer form as it is made, in order; false stops the
// rendering (a write to the printer failed).
using EscPosSink = std::function<bool(QByteArrayView)>;

// The same bytes handed to `sink` piece by piece: a run of drawn items is
// drawn in strips of whole GS v 0 slices, each strip's slices handed on
// before the next is drawn, so memory does not grow with the document's
// length. False when the sink refused.
bool renderEscPos(const PrintModel& doc, int dots, const EscPosSink& sink);

// How a document's pages become raster: the width in dots, the factor the
// drawing is shrunk by to fit it, and (labels) the page height every page
// keeps. escPosRasterForm gives those of a whole document.
struct EscPosRasterForm {
    int dots = 576;
    double fit = 1;
    bool pagesKeepHeight = false;
    double pageHeight = 0;
};
EscPosRasterForm escPosRasterForm(const PrintModel& doc, int dots = 0);

// One page of a document in that form (renderEscPos is every page in turn):
// a document printed page by page as it is drawn gives the same bytes.
bool renderEscPosPage(const PrintPage& page, const EscPosRasterForm& form, const EscPosSink& sink);

// How far right an item reaches for the shrink to the roll, in twips; NaN
// for what does not count (raw blocks, the printer's bell, rules, which end
// at the print edge). The factor for a drawing that reaches `right` on a
// raster `dots` wide: 1 when it fits.
double escPosReach(const PrintItem& item);
double escPosFit(double right, int dots);

} // namespace qdx
