// One printing-control document as one CUPS job.
//
// What a document becomes:
// - only raw blocks: one raw job, the blocks' bytes in printing order, byte
//   for byte (passthrough layouts);
// - only drawn items (or nothing at all): one PDF job ("application/pdf"),
//   one PDF page per page;
// - drawn items and raw blocks mixed: one raw job for a receipt printer, each
//   run of drawn items rendered in place as an ESC/POS raster image between
//   the raw blocks (renderEscPos), so the printer gets text and commands in
//   the order the layout made them.
// A printer that takes only raw bytes (printerInput) gets a drawn document
// as ESC/POS raster (escPosRasterJob) instead of PDF. Raster goes into the
// open job as it is drawn, never held whole.
#pragma once

#include "core/run_error.h"
#include "platform/print_document.h"
#include "platform/print_render.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace qdx {

class CupsRawChannel;

enum class PrintJobFormat { Pdf, Raw, EscPosMixed };

PrintJobFormat jobFormatOf(const PrintModel& doc);

// The bytes a job of that document carries, and their CUPS format (empty
// for raw). `firstPage`/`lastPage` as renderPdf (PDF jobs only).
QByteArray jobBytes(const PrintModel& doc, QString* cupsFormat, int firstPage = 0, int lastPage = 0);

// A drawn document as one ESC/POS job for a receipt printer: initialise,
// every page (or the pages chosen) as GS v 0 raster slices as wide as the
// document's roll (`dots` when given), feed and cut.
QByteArray escPosRasterJob(const PrintModel& doc, int firstPage = 0, int lastPage = 0, int dots = 0);

// Sends the document to `destination` as one job named `jobName`. On
// failure fills `error` (number and a clear description: no printer chosen,
// no such printer, printer stopped or not accepting jobs, CUPS not running,
// the job refused) and returns false.
bool sendPrintJob(const PrintModel& doc, const QString& destination, const QString& jobName, RunError* error,
                  int firstPage = 0, int lastPage = 0);

// A drawn document sent to a receipt printer a page at a time while it is
// drawn (PrintView::printSpooled): the job is opened with the first page,
// and the pages with the same EscPosRasterForm make the bytes
// escPosRasterJob gives for the whole document. Each step fills `error` and
// cancels the job when it fails, with the errors sendPrintJob gives; a job
// not finished is cancelled, so half a document never prints.
class EscPosPageJob {
public:
    EscPosPageJob(QString destination, QString jobName);
    ~EscPosPageJob();
    EscPosPageJob(const EscPosPageJob&) = delete;
    EscPosPageJob& operator=(const EscPosPageJob&) = delete;

    // The checks of sendPrintJob, then the job, begun with the initialise.
    bool open(RunError* error);
    bool page(const PrintPage& page, const EscPosRasterForm& form, RunError* error);
    // Feeds, cuts and ends the job.
    bool finish(RunError* error);
    void cancel();

private:
    bool failed(RunError* error);
    QString destination_, jobName_;
    std::unique_ptr<CupsRawChannel> job_;
};

// The default paper of a destination in twips (portrait); false when CUPS
// names none (raw queues).
bool cupsDefaultPaper(const QString& destination, double* widthTwips, double* heightTwips);

// The paper a drawn document takes on a destination:
// - a printer that takes raw bytes (printerInput EscPos: a raw queue, or the
//   setting QDX6/PRINTERS/<name> ESCPOS or ESCPOS58) prints on the receipt
//   roll of that setting, ESCPOS (80 mm) when it names none: the page is the
//   roll's printable width, from the printer's left print edge, and has no
//   fixed length;
// - any other printer (a driver, or the setting PDF): its default media,
//   A4 when CUPS names none.
struct DestinationPaper {
    double width = 11906, height = 16838;   // twips, portrait; A4
    int rasterDots = 0;                     // a roll: its printable width in dots; 0 a sheet
    double labelHeight = 0;                 // a roll: the length of one label cut from it
    QString name;                           // the roll's paper profile ("80mm"), "media" or "A4"
    bool isRoll() const { return rasterDots > 0; }
};
DestinationPaper destinationPaper(const QString& destination);

} // namespace qdx
