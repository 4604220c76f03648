#include "platform/lean/cups_job.h"

#include "platform/lean/job_signals.h"

#include <cups/cups.h>

namespace qdx::lean {

CupsJob::~CupsJob() { cancel(); }

bool CupsJob::refused() {
    const char* text = cupsLastErrorString();
    message_ = text ? text : "";
    return false;
}

bool CupsJob::start(const std::string& title, const std::string& format) {
    const char* name = dest_ && dest_->name ? dest_->name : "";
    guard_ = std::make_unique<JobSignalGuard>(name, [this] { withdraw(); });
    // A signal waits until the job has its number, so that it is withdrawn.
    auto hold = JobSignalGuard::holdSignals();
    int job = 0;
    if (cupsCreateDestJob(http_, dest_, info_, &job, title.c_str(), 0, nullptr) != IPP_STATUS_OK || job <= 0) {
        guard_.reset();
        return refused();
    }
    id_ = job;
    const char* as = format.empty() ? CUPS_FORMAT_RAW : format.c_str();
    if (cupsStartDestDocument(http_, dest_, info_, id_, title.c_str(), as, 0, nullptr, 1) != HTTP_STATUS_CONTINUE) {
        refused();
        cupsCancelDestJob(http_, dest_, id_);
        id_ = 0;
        guard_.reset();
        return false;
    }
    documentOpen_ = true;
    return true;
}

bool CupsJob::write(const char* data, std::size_t size) {
    if (size == 0) return true;
    if (cupsWriteRequestData(http_, data, size) != HTTP_STATUS_CONTINUE) return refused();
    written_ += static_cast<long long>(size);
    return true;
}

bool CupsJob::finish() {
    if (!documentOpen_) return true;
    // Once the document ends the job may print: a signal now waits for it.
    auto hold = JobSignalGuard::holdSignals();
    documentOpen_ = false;
    bool ok = true;
    if (written_ == 0) {
        // A job of no bytes has printed all it holds; CUPS refuses a document
        // without data, so the empty job is withdrawn instead of failing.
        cupsFinishDestDocument(http_, dest_, info_);
        cupsCancelDestJob(http_, dest_, id_);
    } else if (cupsFinishDestDocument(http_, dest_, info_) != IPP_STATUS_OK) {
        ok = refused();
        cupsCancelDestJob(http_, dest_, id_);
    }
    if (ok) JobSignalGuard::jobCompleted();
    id_ = 0;
    guard_.reset();
    return ok;
}

bool CupsJob::withdraw() {
    if (id_ <= 0) return false;
    http_t* own = cupsConnectDest(dest_, CUPS_DEST_FLAGS_NONE, 5000, nullptr, nullptr, 0, nullptr, nullptr);
    if (!own) return false;
    // By the queue's name: asked from another thread, the destination's
    // own cancel does not find the job.
    const bool done = cupsCancelJob2(own, dest_->name, id_, 0) == IPP_STATUS_OK;
    httpClose(own);
    return done;
}

void CupsJob::cancel() {
    if (!documentOpen_) return;
    auto hold = JobSignalGuard::holdSignals();
    documentOpen_ = false;
    // Withdrawn while its data still arrives, the job never starts; ended
    // first, CUPS may hand what it holds to the printer before the cancel
    // reaches it. Only when no second connection can be had is it ended
    // and then cancelled.
    const bool withdrawn = withdraw();
    cupsFinishDestDocument(http_, dest_, info_);
    if (!withdrawn) cupsCancelDestJob(http_, dest_, id_);
    id_ = 0;
    guard_.reset();
}

} // namespace qdx::lean
