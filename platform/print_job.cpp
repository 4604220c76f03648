#include "platform/print_job.h"

#include "core/roll_paper.h"
#include "platform/cups_destinations.h"
#include "platform/cups_raw_channel.h"
#include "platform/lean/cups_queue.h"
#include "platform/print_render.h"
#include "platform/settings_store.h"


namespace qdx {
namespace {

RunError failure(int number, const QString& text) {
    RunError e;
    e.number = number;
    e.description = text;
    return e;
}

} // namespace

PrintJobFormat jobFormatOf(const PrintModel& doc) {
    const bool raw = doc.hasRaw(), drawn = doc.hasDrawn();
    if (raw && drawn) return PrintJobFormat::EscPosMixed;
    if (raw) return PrintJobFormat::Raw;
    return PrintJobFormat::Pdf;
}

QByteArray jobBytes(const PrintModel& doc, QString* cupsFormat, int firstPage, int lastPage) {
    switch (jobFormatOf(doc)) {
    case PrintJobFormat::Raw:
        if (cupsFormat) cupsFormat->clear();
        return doc.rawBytes();
    case PrintJobFormat::EscPosMixed:
        if (cupsFormat) cupsFormat->clear();
        return renderEscPos(doc);
    case PrintJobFormat::Pdf: break;
    }
    if (cupsFormat) *cupsFormat = QStringLiteral("application/pdf");
    return renderPdf(doc, firstPage, lastPage);
}

namespace {

const QByteArray kRasterJobStart("\x1B\x40", 2);                 // initialise
const QByteArray kRasterJobEnd("\x1B\x64\x04\x1B\x69\x01", 6);  // feed four lines and cut

// Initialise, the pages as raster, feed four lines and cut.
bool writeEscPosRasterJob(const PrintModel& doc, int firstPage, int lastPage, int dots, const EscPosSink& sink) {
    PrintModel pages = doc;
    if (firstPage > 0 || lastPage > 0) {
        const int from = qMax(1, firstPage), to = lastPage > 0 ? qMin(lastPage, int(doc.pages.size())) : int(doc.pages.size());
        pages.pages = from <= to ? doc.pages.mid(from - 1, to - from + 1) : QList<PrintPage>{};
    }
    return sink(QByteArrayView(kRasterJobStart)) && renderEscPos(pages, dots, sink) && sink(QByteArrayView(kRasterJobEnd));
}

// What every job checks first: a printer chosen, known to CUPS and taking
// jobs, and CUPS reachable.
bool destinationReady(const QString& destination, RunError* error) {
    auto fail = [&](const RunError& why) {
        if (error) *error = why;
        return false;
    };
    if (destination.isEmpty()) return fail(failure(ErrDeviceUnavailable, QStringLiteral("No printer chosen for the document")));
    QString why;
    if (!cupsDestinationUsable(destination, &why)) {
        QString address;
        if (!cupsReachable(&address))
            return fail(failure(ErrDeviceUnavailable, QStringLiteral("The print service (CUPS) is not running at ") + address));
        return fail(failure(ErrDeviceUnavailable, QStringLiteral("Printer not available: ") + why));
    }
    return true;
}

} // namespace

QByteArray escPosRasterJob(const PrintModel& doc, int firstPage, int lastPage, int dots) {
    QByteArray out;
    writeEscPosRasterJob(doc, firstPage, lastPage, dots, [&](QByteArrayView bytes) {
        out.append(bytes);
        return true;
    });
    return out;
}

bool cupsDefaultPaper(const QString& destination, double* widthTwips, double* heightTwips) {
    lean::CupsQueue queue(destination.toStdString());
    return queue.defaultPaper(widthTwips, heightTwips);
}

DestinationPaper destinationPaper(const QString& destination) {
    DestinationPaper paper;
    paper.name = QStringLiteral("A4");
    if (destination.isEmpty()) return paper;
    if (printerInput(destination) == PrinterInput::EscPos) {
        const QString word = GetSetting(QStringLiteral("QDX6"), QStringLiteral("PRINTERS"), destination);
        auto roll = rollPaperFor(word);
        if (!roll) roll = rollPaperFor(u"ESCPOS");
        if (roll && roll->printableDots > 0) {
            paper.rasterDots = roll->printableDots;
            paper.width = roll->printableTwips();
            paper.labelHeight = roll->labelTwips();
            paper.height = paper.labelHeight;
            paper.name = roll->profile;
            return paper;
        }
    }
    double w = 0, h = 0;
    if (cupsDefaultPaper(destination, &w, &h)) {
        paper.width = w;
        paper.height = h;
        paper.name = QStringLiteral("media");
    }
    return paper;
}

bool sendPrintJob(const PrintModel& doc, const QString& destination, const QString& jobName, RunError* error,
                  int firstPage, int lastPage) {
    auto fail = [&](const RunError& why) {
        if (error) *error = why;
        return false;
    };
    if (!destinationReady(destination, error)) return false;
    // A drawn document for a printer that takes only raw bytes (a receipt
    // printer behind a raw queue) goes as ESC/POS raster: a PDF would print
    // as its text.
    // The raster is as wide as the roll the document was laid out on, or,
    // for one laid out on other paper, the roll of the destination. It goes
    // into the open job as it is drawn, never held whole.
    // Whatever CUPS is asked is asked before the job opens: a request on
    // the connection while the job's document streams would break it.
    const bool raster = jobFormatOf(doc) == PrintJobFormat::Pdf && printerInput(destination) == PrinterInput::EscPos;
    const bool mixed = jobFormatOf(doc) == PrintJobFormat::EscPosMixed;
    const int dots = !raster && !mixed ? 0 : doc.rasterDots > 0 ? doc.rasterDots : destinationPaper(destination).rasterDots;
    QString format;
    QByteArray bytes;
    if (!raster && !mixed) bytes = jobBytes(doc, &format, firstPage, lastPage);
    CupsRawChannel job(destination, jobName, format);
    if (!job.open()) return fail(job.lastError());
    const EscPosSink toJob = [&](QByteArrayView b) { return job.write(b); };
    const bool written = raster ? writeEscPosRasterJob(doc, firstPage, lastPage, dots, toJob)
                         : mixed ? renderEscPos(doc, dots, toJob)
                                 : job.write(QByteArrayView(bytes));
    if (!written) {
        const RunError w = job.lastError();
        job.close();
        return fail(w);
    }
    if (!job.finish()) return fail(job.lastError());
    return true;
}

EscPosPageJob::EscPosPageJob(QString destination, QString jobName)
    : destination_(std::move(destination)), jobName_(std::move(jobName)) {}

EscPosPageJob::~EscPosPageJob() { cancel(); }

bool EscPosPageJob::open(RunError* error) {
    cancel();
    if (!destinationReady(destination_, error)) return false;
    job_ = std::make_unique<CupsRawChannel>(destination_, jobName_);
    if (!job_->open() || !job_->write(QByteArrayView(kRasterJobStart))) return failed(error);
    return true;
}

bool EscPosPageJob::page(const PrintPage& page, const EscPosRasterForm& form, RunError* error) {
    if (!job_) return false;
    if (!renderEscPosPage(page, form, [&](QByteArrayView b) { return job_->write(b); })) return failed(error);
    return true;
}

bool EscPosPageJob::finish(RunError* error) {
    if (!job_) return false;
    if (!job_->write(QByteArrayView(kRasterJobEnd)) || !job_->finish()) return failed(error);
    job_.reset();
    return true;
}

bool EscPosPageJob::failed(RunError* error) {
    if (error) *error = job_->lastError();
    cancel();
    return false;
}

void EscPosPageJob::cancel() {
    if (job_) job_->close();
    job_.reset();
}

} // namespace qdx
