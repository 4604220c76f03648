#include "platform/cups_raw_channel.h"

#include "platform/cups_destinations.h"

#include <cups/cups.h>

namespace qdx {

struct CupsRawChannel::State {
    cups_dest_t* dest = nullptr;
    cups_dinfo_t* info = nullptr;
    http_t* http = CUPS_HTTP_DEFAULT;   // a connection of its own for another server's queue
    bool documentOpen = false;
    qint64 written = 0;
};

namespace {

QString cupsLastError() { return QString::fromUtf8(cupsLastErrorString()); }

QdxError cupsFailure(const QString& what) {
    return QdxError(ErrDeviceIO, QStringLiteral("Device I/O error (") + what + QStringLiteral(": ") + cupsLastError() + QLatin1Char(')'));
}

} // namespace

CupsRawChannel::CupsRawChannel(QString destination, QString jobName, QString format)
    : destination_(std::move(destination)), jobName_(std::move(jobName)), format_(std::move(format)) {}

CupsRawChannel::~CupsRawChannel() { close(); }

void CupsRawChannel::release() {
    if (!state_) return;
    if (state_->info) cupsFreeDestInfo(state_->info);
    if (state_->dest) cupsFreeDests(1, state_->dest);
    if (state_->http) httpClose(state_->http);
    delete state_;
    state_ = nullptr;
    jobId_ = 0;
}

bool CupsRawChannel::open() {
    close();
    clearError();
    state_ = new State;
    const QByteArray name = destination_.toUtf8();
    // An IPP address reaches a queue of another print server.
    state_->dest = destination_.startsWith(QLatin1String("ipp://"))
                       ? cupsGetDestWithURI(nullptr, name.constData())
                       : cupsFindDestination(destination_);
    if (!state_->dest || destination_.isEmpty()) {
        release();
        return fail(QdxError(ErrDeviceUnavailable, QStringLiteral("Device unavailable (no printer named ") + destination_ + QLatin1Char(')')));
    }
    if (destination_.startsWith(QLatin1String("ipp://"))) {
        state_->http = cupsConnectDest(state_->dest, CUPS_DEST_FLAGS_NONE, 5000, nullptr, nullptr, 0, nullptr, nullptr);
        if (!state_->http) {
            const QdxError e = cupsFailure(destination_);
            release();
            return fail(e);
        }
    }
    state_->info = cupsCopyDestInfo(state_->http, state_->dest);
    if (!state_->info) {
        release();
        return fail(cupsFailure(destination_));
    }
    const QByteArray title = jobName_.toUtf8();
    int job = 0;
    if (cupsCreateDestJob(state_->http, state_->dest, state_->info, &job, title.constData(), 0, nullptr) != IPP_STATUS_OK || job <= 0) {
        const QdxError e = cupsFailure(destination_);
        release();
        return fail(e);
    }
    jobId_ = job;
    const QByteArray format = format_.isEmpty() ? QByteArray(CUPS_FORMAT_RAW) : format_.toUtf8();
    if (cupsStartDestDocument(state_->http, state_->dest, state_->info, jobId_, title.constData(),
                              format.constData(), 0, nullptr, 1) != HTTP_STATUS_CONTINUE) {
        const QdxError e = cupsFailure(destination_);
        cupsCancelDestJob(state_->http, state_->dest, jobId_);
        release();
        return fail(e);
    }
    state_->documentOpen = true;
    return true;
}

bool CupsRawChannel::write(QByteArrayView bytes) {
    if (!state_ || !state_->documentOpen)
        return fail(QdxError(ErrBadFileName, QStringLiteral("Bad file name or number (no open job on ") + destination_ + QLatin1Char(')')));
    if (bytes.isEmpty()) return true;
    if (cupsWriteRequestData(state_->http, bytes.data(), static_cast<size_t>(bytes.size())) != HTTP_STATUS_CONTINUE)
        return fail(cupsFailure(destination_));
    state_->written += bytes.size();
    return true;
}

bool CupsRawChannel::finish() {
    if (!state_) return fail(QdxError(ErrBadFileName, QStringLiteral("Bad file name or number (no open job on ") + destination_ + QLatin1Char(')')));
    bool ok = true;
    if (state_->documentOpen && state_->written == 0) {
        // A job of no bytes has printed all it holds; CUPS refuses a document
        // without data, so the empty job is withdrawn instead of failing.
        state_->documentOpen = false;
        cupsFinishDestDocument(state_->http, state_->dest, state_->info);
        cupsCancelDestJob(state_->http, state_->dest, jobId_);
    } else if (state_->documentOpen) {
        state_->documentOpen = false;
        if (cupsFinishDestDocument(state_->http, state_->dest, state_->info) != IPP_STATUS_OK) {
            ok = fail(cupsFailure(destination_));
            cupsCancelDestJob(state_->http, state_->dest, jobId_);
        }
    }
    release();
    return ok;
}

void CupsRawChannel::close() {
    if (!state_) return;
    if (state_->documentOpen) {
        // Closing an unfinished job: end the request, then cancel the job so
        // half a document never prints.
        state_->documentOpen = false;
        cupsFinishDestDocument(state_->http, state_->dest, state_->info);
        cupsCancelDestJob(state_->http, state_->dest, jobId_);
    }
    release();
}

bool cupsDestinationUsable(const QString& destination, QString* why) {
    cups_dest_t* dest = cupsFindDestination(destination);
    if (!dest) {
        if (why) *why = QStringLiteral("no printer named ") + destination;
        return false;
    }
    const char* accepting = cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
    const char* state = cupsGetOption("printer-state", dest->num_options, dest->options);
    bool ok = true;
    if (accepting && QByteArray(accepting) == "false") {
        ok = false;
        if (why) *why = destination + QStringLiteral(" is not accepting jobs");
    } else if (state && QByteArray(state) == "5") {
        ok = false;
        if (why) *why = destination + QStringLiteral(" is stopped");
    }
    cupsFreeDests(1, dest);
    return ok;
}

} // namespace qdx
