// One CUPS job of one document, in plain C++ on libcups, as both drawn
// roads send it: created under its title, its document started in its
// format (raw when none) with no options, written, and finished; a document
// of no bytes is withdrawn (CUPS refuses one without data), and a job left
// unfinished is cancelled so half a document never prints. While the job is
// open a terminating signal cancels it before the process ends
// (job_signals.h). CupsRawChannel (the printing control's jobs) and the
// plain drawn program both send through it.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

struct cups_dest_s;
struct _cups_dinfo_s;
struct _http_s;

namespace qdx::lean {

class JobSignalGuard;

class CupsJob {
public:
    // `http` null: the default connection.
    CupsJob(cups_dest_s* dest, _cups_dinfo_s* info, _http_s* http = nullptr) : dest_(dest), info_(info), http_(http) {}
    // Cancels a job that was started and not finished.
    ~CupsJob();
    CupsJob(const CupsJob&) = delete;
    CupsJob& operator=(const CupsJob&) = delete;

    // Creates the job and starts its document (`format` empty: raw). False
    // with message() set when CUPS refuses either; a refused document's job
    // is cancelled.
    bool start(const std::string& title, const std::string& format);
    bool write(const char* data, std::size_t size);
    // Ends the document and so the job; false with message() set when CUPS
    // does not accept it (the job is then cancelled).
    bool finish();
    // Cancels the job of an unfinished document, then ends the document
    // (which CUPS throws away).
    void cancel();

    int id() const { return id_; }
    bool documentOpen() const { return documentOpen_; }
    // CUPS's text of the last refusal.
    const std::string& message() const { return message_; }

private:
    bool refused();
    // Cancels the job on a connection of its own, while its data may still
    // be on the way; false when that cannot be done.
    bool withdraw();
    cups_dest_s* dest_;
    _cups_dinfo_s* info_;
    _http_s* http_;
    int id_ = 0;
    bool documentOpen_ = false;
    long long written_ = 0;
    std::string message_;
    std::unique_ptr<JobSignalGuard> guard_;
};

} // namespace qdx::lean
