#include "platform/lean/job_signals.h"

#include "core/lean/stop_signals.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace qdx::lean {
namespace {

// Process-wide and never destroyed: the watcher may still run while the
// process ends.
struct Watch {
    std::recursive_mutex mutex;
    std::vector<std::function<void()>*> cancels;
    std::vector<const std::string*> printers;
    StoppedJobNote note;
    TakenStopSignals taken;
    bool watching = false;
    int slipRuns = 0;         // SlipRunSignals held
    bool completed = false;   // a job of the slip run is complete
};

Watch& watch() {
    static Watch* w = new Watch;
    return *w;
}

int g_pipe[2] = {-1, -1};
// The first signal the handler saw: the process ends by it, whichever of
// the watcher and the slip run gets there first.
volatile std::sig_atomic_t g_noted = 0;

extern "C" void noteSignal(int signal) {
    const int saved = errno;
    if (g_noted == 0) g_noted = signal;
    const unsigned char byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

// The signal's own end: its default action, from this thread.
[[noreturn]] void endBy(int signal) {
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    ::sigemptyset(&dfl.sa_mask);
    ::sigaction(signal, &dfl, nullptr);
    sigset_t one;
    ::sigemptyset(&one);
    ::sigaddset(&one, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
    ::raise(signal);
    ::_exit(128 + signal);
}

void watcher() {
    for (;;) {
        unsigned char byte = 0;
        const ssize_t n = ::read(g_pipe[0], &byte, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n != 1) return;
        const int signal = byte;
        Watch& w = watch();
        // Held to the end: no job of this process completes or opens now.
        w.mutex.lock();
        if (w.cancels.empty() && w.slipRuns > 0 && w.completed) {
            // The slip printed: it is moved first, then the slip run ends
            // the process by the signal it noted.
            w.mutex.unlock();
            continue;
        }
        for (std::size_t i = 0; i < w.cancels.size(); ++i) {
            (*w.cancels[i])();
            if (w.note) w.note(signal, *w.printers[i]);
        }
        endBy(signal);
    }
}

bool startWatching() {
    Watch& w = watch();
    if (w.watching) return true;
    if (::pipe2(g_pipe, O_CLOEXEC) != 0) return false;
    try {
        std::thread(watcher).detach();
    } catch (...) {
        ::close(g_pipe[0]);
        ::close(g_pipe[1]);
        g_pipe[0] = g_pipe[1] = -1;
        return false;
    }
    w.watching = true;
    return true;
}

// The handler goes in for the signals left at their default action.
void takeSignals() {
    Watch& w = watch();
    if (!startWatching()) return;
    // The job's own calls go on; the watcher acts.
    sigset_t none;
    ::sigemptyset(&none);
    w.taken.take(noteSignal, none);
}

void giveSignalsBack() { watch().taken.giveBack(); }

} // namespace

StoppedJobNote setStoppedJobNote(StoppedJobNote note) {
    Watch& w = watch();
    std::lock_guard<std::recursive_mutex> lock(w.mutex);
    std::swap(w.note, note);
    return note;
}

std::string signalName(int signal) {
    switch (signal) {
    case SIGTERM: return "SIGTERM";
    case SIGINT: return "SIGINT";
    case SIGHUP: return "SIGHUP";
    case SIGQUIT: return "SIGQUIT";
    default: return "signal " + std::to_string(signal);
    }
}

JobSignalGuard::JobSignalGuard(std::string printer, std::function<void()> cancel)
    : printer_(std::move(printer)), cancel_(std::move(cancel)) {
    Watch& w = watch();
    std::lock_guard<std::recursive_mutex> lock(w.mutex);
    if (w.cancels.empty()) takeSignals();
    w.cancels.push_back(&cancel_);
    w.printers.push_back(&printer_);
}

JobSignalGuard::~JobSignalGuard() {
    Watch& w = watch();
    std::lock_guard<std::recursive_mutex> lock(w.mutex);
    const auto at = std::find(w.cancels.begin(), w.cancels.end(), &cancel_);
    if (at != w.cancels.end()) {
        w.printers.erase(w.printers.begin() + (at - w.cancels.begin()));
        w.cancels.erase(at);
    }
    // A signal noted before this still reaches the watcher, which then
    // finds no open job and ends the process as the default action would
    // (or, in a slip run whose job is complete, once the slip is moved).
    if (w.cancels.empty() && w.slipRuns == 0) giveSignalsBack();
}

void JobSignalGuard::jobCompleted() {
    Watch& w = watch();
    std::lock_guard<std::recursive_mutex> lock(w.mutex);
    if (w.slipRuns > 0) w.completed = true;
}

SlipRunSignals::SlipRunSignals() {
    Watch& w = watch();
    std::lock_guard<std::recursive_mutex> lock(w.mutex);
    ++w.slipRuns;
}

SlipRunSignals::~SlipRunSignals() {
    Watch& w = watch();
    std::lock_guard<std::recursive_mutex> lock(w.mutex);
    if (--w.slipRuns > 0) return;
    w.completed = false;
    if (w.cancels.empty()) giveSignalsBack();
    // Whether or not the watcher has read it yet.
    if (const int signal = g_noted) endBy(signal);
}

std::unique_lock<std::recursive_mutex> JobSignalGuard::holdSignals() {
    return std::unique_lock<std::recursive_mutex>(watch().mutex);
}

} // namespace qdx::lean
