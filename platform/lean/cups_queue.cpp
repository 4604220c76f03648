/*
 * Answers questions about one CUPS destination from the destination record and the
 * supported-options info that libcups returns. The info is fetched lazily and at most once, and
 * the raw and paper checks share it. CupsQueue owns both the destination and the info, and frees
 * them together. cupsServiceReachable stands apart: it checks that a connection to the configured
 * server can be opened.
 */
#include "platform/lean/cups_queue.h"

#include <cups/cups.h>

#include <strings.h>

namespace qdx::lean {

CupsQueue::CupsQueue(const std::string& name) {
    // An empty name leaves dest_ null, so found() is false and every query below takes its
    // no-destination branch.
    if (!name.empty()) dest_ = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.c_str(), nullptr);
}

CupsQueue::~CupsQueue() {
    if (info_) cupsFreeDestInfo(info_);
    if (dest_) cupsFreeDests(1, dest_);
}

cups_dinfo_t* CupsQueue::info() {
    // infoAsked_ is set even when CUPS returns null or there is no destination, so a failed lookup
    // is not repeated on each call.
    if (!infoAsked_ && dest_) info_ = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest_);
    infoAsked_ = true;
    return info_;
}

bool CupsQueue::exactlyNamed(const std::string& name) const {
    // A null instance means the base destination, not a named instance of it.
    return dest_ && !dest_->instance && dest_->name && name == dest_->name;
}

CupsQueueState CupsQueue::state() const {
    if (!dest_) return CupsQueueState::Usable;
    const char* accepting = cupsGetOption("printer-is-accepting-jobs", dest_->num_options, dest_->options);
    const char* state = cupsGetOption("printer-state", dest_->num_options, dest_->options);
    // Accepting is tested first, so a queue that is both refusing jobs and stopped reports
    // NotAccepting.
    if (accepting && std::string(accepting) == "false") return CupsQueueState::NotAccepting;
    // The IPP printer-state value 5 means stopped.
    if (state && std::string(state) == "5") return CupsQueueState::Stopped;
    return CupsQueueState::Usable;
}

bool CupsQueue::localRaw() const {
    const char* model = dest_ ? cupsGetOption("printer-make-and-model", dest_->num_options, dest_->options) : nullptr;
    return model && ::strcasecmp(model, "Local Raw Printer") == 0;
}

bool CupsQueue::takesRawBytesOnly() {
    if (!dest_) return false;
    if (localRaw()) return true;
    bool raw = false;
    if (cups_dinfo_t* formatsInfo = info()) {
        // Only byte streams among the formats: nothing would turn a page
        // description into what the printer speaks.
        if (ipp_attribute_t* formats = cupsFindDestSupported(CUPS_HTTP_DEFAULT, dest_, formatsInfo, "document-format")) {
            // An empty format list leaves raw false. Any one format other than the two byte-stream
            // types also makes it false, so {octet-stream, pdf} gives false.
            raw = ippGetCount(formats) > 0;
            for (int i = 0; i < ippGetCount(formats); ++i) {
                const std::string f = ippGetString(formats, i, nullptr);
                if (f != "application/octet-stream" && f != "application/vnd.cups-raw") raw = false;
            }
        }
    }
    return raw;
}

bool CupsQueue::defaultPaper(double* widthTwips, double* heightTwips) {
    // A raw queue has no driver and so no paper of its own: its "default"
    // would be the server's, not the printer's.
    if (!dest_ || localRaw()) return false;
    cups_dinfo_t* media = info();
    if (!media) return false;
    // media-col-default carries the size in hundredths of a millimetre.
    ipp_attribute_t* col = cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest_, media, "media-col");
    ipp_t* chosen = col ? ippGetCollection(col, 0) : nullptr;
    ipp_attribute_t* sizeAttr = chosen ? ippFindAttribute(chosen, "media-size", IPP_TAG_BEGIN_COLLECTION) : nullptr;
    ipp_t* size = sizeAttr ? ippGetCollection(sizeAttr, 0) : nullptr;
    ipp_attribute_t* x = size ? ippFindAttribute(size, "x-dimension", IPP_TAG_INTEGER) : nullptr;
    ipp_attribute_t* y = size ? ippFindAttribute(size, "y-dimension", IPP_TAG_INTEGER) : nullptr;
    // For A4, 21000 × 29700 hundredths of a millimetre gives about 11905.5 × 16837.8 twips, since
    // an inch is 1440 twips and 2540 hundredths of a millimetre.
    if (!x || !y || ippGetInteger(x, 0) <= 0 || ippGetInteger(y, 0) <= 0) return false;
    *widthTwips = ippGetInteger(x, 0) * 1440.0 / 2540.0;
    *heightTwips = ippGetInteger(y, 0) * 1440.0 / 2540.0;
    return true;
}

bool cupsServiceReachable(std::string* address) {
    const char* server = cupsServer();
    if (address) {
        *address = server ? server : "";
        // A host without a port is served on the IPP port.
        if (address->empty() || ((*address)[0] != '/' && address->find(':') == std::string::npos)) {
            // Examples: "printhost" and "" gain ":" plus the port, while "/run/cups/cups.sock" and
            // "host:631" stay as they are.
            address->push_back(':');
            address->append(std::to_string(ippPort()));
        }
    }
    // A connection is opened only to prove the server answers within 5000 ms, and it is closed at
    // once.
    http_t* http = httpConnect2(server, ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 5000, nullptr);
    if (!http) return false;
    httpClose(http);
    return true;
}

} // namespace qdx::lean
