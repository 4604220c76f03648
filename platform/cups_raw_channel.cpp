#include "platform/cups_raw_channel.h"

#include "core/log.h"
#include "platform/cups_destinations.h"
#include "platform/cups_errors.h"
#include "platform/lean/cups_job.h"
#include "platform/lean/cups_queue.h"
#include "platform/lean/job_signals.h"

#include <cups/cups.h>

#include <memory>

namespace qdx {

// State is allocated by open and freed only by release. Its job is built from the dest, info and
// http pointers held alongside it.
struct CupsRawChannel::State {
    cups_dest_t* dest = nullptr;
    cups_dinfo_t* info = nullptr;
    http_t* http = CUPS_HTTP_DEFAULT;   // a connection of its own for another server's queue
    std::unique_ptr<lean::CupsJob> job;
};

namespace {

// The message comes from cupsLastErrorString, so this must run right after the failing CUPS call,
// before any other request replaces it.
QdxError cupsFailure(const QString& what) { return cupsRequestError(what, QString::fromUtf8(cupsLastErrorString())); }

// The library's jobs (a raw job of a layout, a drawer kick): the log names
// the printer whose job a signal cancelled. The slip road notes its slip
// instead while it prints.
const bool stoppedJobNoted = (lean::setStoppedJobNote([](int signal, const std::string& printer) {
    // This runs when a signal stops a job and logs the printer name after escapeControls. The
    // comma expression makes the registration happen during static initialisation of this file.
    WriteLog(QStringLiteral("列印工作中斷:") + escapeControls(QString::fromStdString(printer)) + QStringLiteral(" (") +
             QString::fromStdString(lean::signalName(signal)) + QLatin1Char(')'));
}), true);

} // namespace

CupsRawChannel::CupsRawChannel(QString destination, QString jobName, QString format)
    : destination_(std::move(destination)), jobName_(std::move(jobName)), format_(std::move(format)) {}

// Because the destructor goes through close, a channel dropped with a job still open cancels that
// job.
CupsRawChannel::~CupsRawChannel() { close(); }

// The job is destroyed first because it was made from info, dest and http. jobId_ goes back to 0
// with the rest.
void CupsRawChannel::release() {
    if (!state_) return;
    state_->job.reset();
    if (state_->info) cupsFreeDestInfo(state_->info);
    if (state_->dest) cupsFreeDests(1, state_->dest);
    if (state_->http) httpClose(state_->http);
    delete state_;
    state_ = nullptr;
    jobId_ = 0;
}

bool CupsRawChannel::open() {
    // Reopening first cancels and frees any earlier job, so the old handles are never overwritten.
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
    state_->job = std::make_unique<lean::CupsJob>(state_->dest, state_->info, state_->http);
    const QByteArray format = format_.toUtf8();
    // The format's byte size is passed explicitly when building the std::string.
    if (!state_->job->start(jobName_.toStdString(), std::string(format.constData(), size_t(format.size())))) {
        const QdxError e = cupsRequestError(destination_, QString::fromStdString(state_->job->message()));
        release();
        return fail(e);
    }
    // jobId_ stays set until release clears it.
    jobId_ = state_->job->id();
    return true;
}

bool CupsRawChannel::write(QByteArrayView bytes) {
    // Writing with no open job is reported as a bad file number rather than as a device error.
    if (!state_ || !state_->job->documentOpen())
        return fail(QdxError(ErrBadFileName, QStringLiteral("Bad file name or number (no open job on ") + destination_ + QLatin1Char(')')));
    if (!state_->job->write(bytes.data(), static_cast<size_t>(bytes.size())))
        return fail(cupsRequestError(destination_, QString::fromStdString(state_->job->message())));
    return true;
}

// Unlike close, this ends the job without cancelling. release runs whether or not the job's finish
// succeeded, so the channel is closed either way.
bool CupsRawChannel::finish() {
    if (!state_) return fail(QdxError(ErrBadFileName, QStringLiteral("Bad file name or number (no open job on ") + destination_ + QLatin1Char(')')));
    bool ok = true;
    if (!state_->job->finish()) ok = fail(cupsRequestError(destination_, QString::fromStdString(state_->job->message())));
    release();
    return ok;
}

void CupsRawChannel::close() {
    // Closing an unfinished job cancels it, so half a document never prints.
    if (state_ && state_->job) state_->job->cancel();
    release();
}

// why is optional. It gets a reason only when the answer is false: no such printer, not accepting,
// or stopped.
bool cupsDestinationUsable(const QString& destination, QString* why) {
    const lean::CupsQueue queue(cupsFindDestination(destination));
    if (!queue.found()) {
        if (why) *why = QStringLiteral("no printer named ") + destination;
        return false;
    }
    switch (queue.state()) {
    case lean::CupsQueueState::Usable: return true;
    case lean::CupsQueueState::NotAccepting:
        if (why) *why = destination + QStringLiteral(" is not accepting jobs");
        return false;
    case lean::CupsQueueState::Stopped:
        if (why) *why = destination + QStringLiteral(" is stopped");
        return false;
    }
    // This is reached only for a queue state outside the three handled above.
    return false;
}

} // namespace qdx
