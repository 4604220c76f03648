// A CUPS destination as both drawn roads ask about it, in plain C++ on
// libcups: found by its exact name, whether it takes jobs, whether it takes
// raw bytes only, and the paper its driver uses by default. The printing
// control (platform/cups_destinations, platform/print_job) and the plain
// drawn program read a queue through these, so both decide alike.
#pragma once

#include <string>

struct cups_dest_s;
struct _cups_dinfo_s;

namespace qdx::lean {

enum class CupsQueueState { Usable, NotAccepting, Stopped };

class CupsQueue {
public:
    // Looks the destination up by name (the service matches names in any
    // letter case; exactlyNamed tells). Nothing is looked up for an empty
    // name.
    explicit CupsQueue(const std::string& name);
    // Takes a destination found elsewhere (freed with this object).
    explicit CupsQueue(cups_dest_s* dest) : dest_(dest) {}
    ~CupsQueue();
    CupsQueue(const CupsQueue&) = delete;
    CupsQueue& operator=(const CupsQueue&) = delete;

    bool found() const { return dest_ != nullptr; }
    cups_dest_s* dest() const { return dest_; }
    // What CUPS says the destination supports (cupsCopyDestInfo), asked
    // once; null when it gives nothing.
    _cups_dinfo_s* info();

    // The destination itself, not an instance of it, under exactly that
    // name (case and blanks count).
    bool exactlyNamed(const std::string& name) const;
    // Stopped, or not accepting jobs, as the queue's options say.
    CupsQueueState state() const;
    // A queue with no driver: its make and model is "Local Raw Printer", or
    // it names only byte streams among its document formats.
    bool takesRawBytesOnly();
    // The driver's default media (media-col-default) in twips, portrait;
    // false for a raw queue (its "default" would be the server's) and when
    // CUPS names none.
    bool defaultPaper(double* widthTwips, double* heightTwips);

private:
    bool localRaw() const;
    cups_dest_s* dest_ = nullptr;
    _cups_dinfo_s* info_ = nullptr;
    bool infoAsked_ = false;
};

// Whether the print service answers at its address; `address` gets the
// server as CUPS names it (a host with its port, or a socket path).
bool cupsServiceReachable(std::string* address = nullptr);

} // namespace qdx::lean
