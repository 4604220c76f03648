// A print job cut short by SIGTERM, SIGINT, SIGHUP or SIGQUIT
// (core/lean/stop_signals.h). Ended at once, the
// process would leave its open CUPS job held and incoming (the printer then
// reads as paused) until CUPS gives up on it. While a job is open its owner
// holds a JobSignalGuard: the handler then only writes the signal down a
// pipe (all a handler may safely do), and a watcher thread cancels every
// open job on a connection of its own, has the program note it (its log
// line) and ends the process by the same signal, so a caller sees the
// signal's own end. A signal that comes while no job is open, and one the
// process ignores (nohup), are left as they were; but a slip road holds a
// SlipRunSignals from before its job until its slip is moved, and a signal
// that comes once its job is complete waits for the move, so a printed slip
// is never left behind to print again.
#pragma once

#include <functional>
#include <mutex>
#include <string>

namespace qdx::lean {

// What the program notes when a signal cancelled an open job: on the
// watcher thread, once per job, just before the process ends.
using StoppedJobNote = std::function<void(int signal, const std::string& printer)>;
// Replaces the note (none at first); the previous one is returned.
StoppedJobNote setStoppedJobNote(StoppedJobNote note);

// "SIGTERM", "SIGINT", "SIGHUP", "SIGQUIT", else "signal N".
std::string signalName(int signal);

class JobSignalGuard {
public:
    // `cancel` withdraws the open job; it runs on the watcher thread, so it
    // must not use the connection the job's data goes through.
    JobSignalGuard(std::string printer, std::function<void()> cancel);
    ~JobSignalGuard();
    JobSignalGuard(const JobSignalGuard&) = delete;
    JobSignalGuard& operator=(const JobSignalGuard&) = delete;

    // Held while the job's document is ended: a signal then waits, and the
    // job it finds is complete, never cancelled half way to the printer.
    static std::unique_lock<std::recursive_mutex> holdSignals();
    // The job is complete: under a SlipRunSignals, a signal now waits for
    // the slip to be moved.
    static void jobCompleted();

private:
    std::string printer_;
    std::function<void()> cancel_;
};

// A slip road's run, from before its job until its slip is moved (or left
// where it was). When it goes, a signal that waited for it ends the process.
class SlipRunSignals {
public:
    SlipRunSignals();
    ~SlipRunSignals();
    SlipRunSignals(const SlipRunSignals&) = delete;
    SlipRunSignals& operator=(const SlipRunSignals&) = delete;
};

} // namespace qdx::lean
