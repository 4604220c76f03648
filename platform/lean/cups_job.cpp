#include "platform/lean/cups_job.h"

#include <cups/cups.h>

namespace qdx::lean {

bool CupsJob::refused() {
    const char* text = cupsLastErrorString();
    message_ = text ? text : "";
    return false;
}

bool CupsJob::start(const std::string& title, const std::string& format) {
    int job = 0;
    if (cupsCreateDestJob(http_, dest_, info_, &job, title.c_str(), 0, nullptr) != IPP_STATUS_OK || job <= 0) return refused();
    id_ = job;
    const char* as = format.empty() ? CUPS_FORMAT_RAW : format.c_str();
    if (cupsStartDestDocument(http_, dest_, info_, id_, title.c_str(), as, 0, nullptr, 1) != HTTP_STATUS_CONTINUE) {
        refused();
        cupsCancelDestJob(http_, dest_, id_);
        id_ = 0;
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
    id_ = 0;
    return ok;
}

void CupsJob::cancel() {
    if (!documentOpen_) return;
    documentOpen_ = false;
    // The job is cancelled before its document ends: ended first, the
    // document would be whole and the scheduler could print the part sent
    // so far before the cancel reached it. The job's connection is busy with
    // the document, so the cancel goes on one of its own; the document that
    // ends after it belongs to a cancelled job and is thrown away.
    http_t* own = http_ ? cupsConnectDest(dest_, CUPS_DEST_FLAGS_NONE, 5000, nullptr, nullptr, 0, nullptr, nullptr)
                        : httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 5000, nullptr);
    bool cancelled = false;
    if (own) {
        cancelled = cupsCancelDestJob(own, dest_, id_) == IPP_STATUS_OK;
        httpClose(own);
    }
    cupsFinishDestDocument(http_, dest_, info_);
    // A cancel that could not go first can only follow the end.
    if (!cancelled) cupsCancelDestJob(http_, dest_, id_);
    id_ = 0;
}

} // namespace qdx::lean
