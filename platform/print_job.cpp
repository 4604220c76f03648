#include "platform/print_job.h"

#include "platform/cups_raw_channel.h"
#include "platform/print_render.h"

#include <cups/cups.h>

namespace qdx {
namespace {

RunError failure(int number, const QString& text) {
    RunError e;
    e.number = number;
    e.description = text;
    return e;
}

// cupsGetNamedDest reports a missing printer and a missing server alike:
// ask the server itself.
bool cupsServerDown() {
    http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 5000, nullptr);
    if (!http) return true;
    httpClose(http);
    return false;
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

bool sendPrintJob(const PrintModel& doc, const QString& destination, const QString& jobName, RunError* error,
                  int firstPage, int lastPage) {
    auto fail = [&](const RunError& why) {
        if (error) *error = why;
        return false;
    };
    if (destination.isEmpty()) return fail(failure(ErrDeviceUnavailable, QStringLiteral("No printer chosen for the document")));
    QString why;
    if (!cupsDestinationUsable(destination, &why)) {
        if (cupsServerDown())
            return fail(failure(ErrDeviceUnavailable, QStringLiteral("The print service (CUPS) is not running at ") +
                                                          QString::fromUtf8(cupsServer())));
        return fail(failure(ErrDeviceUnavailable, QStringLiteral("Printer not available: ") + why));
    }
    QString format;
    const QByteArray bytes = jobBytes(doc, &format, firstPage, lastPage);
    CupsRawChannel job(destination, jobName, format);
    if (!job.open()) return fail(job.lastError());
    if (!job.write(QByteArrayView(bytes))) {
        const RunError w = job.lastError();
        job.close();
        return fail(w);
    }
    if (!job.finish()) return fail(job.lastError());
    return true;
}

} // namespace qdx
