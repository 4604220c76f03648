#include "core/lean/stop_signals.h"

#include <pthread.h>

namespace qdx {
namespace {

volatile std::sig_atomic_t g_noted = 0;
const StopSignalHold* g_hold = nullptr;

extern "C" void noteStopSignal(int signal) {
    if (g_noted == 0) g_noted = signal;
}

sigset_t stopSignalSet() {
    sigset_t set;
    ::sigemptyset(&set);
    for (int s : kStopSignals) ::sigaddset(&set, s);
    return set;
}

} // namespace

StopSignalHold::StopSignalHold() {
    const sigset_t set = stopSignalSet();
    ::pthread_sigmask(SIG_BLOCK, &set, &before_);
    g_noted = 0;
    // Only a signal left at its default action is taken: one the process
    // ignores stays ignored, and a handler of its own keeps acting.
    for (int i = 0; i < kStopSignalCount; ++i) {
        struct sigaction now {};
        if (::sigaction(kStopSignals[i], nullptr, &now) != 0 || (now.sa_flags & SA_SIGINFO) || now.sa_handler != SIG_DFL) continue;
        struct sigaction act {};
        act.sa_handler = noteStopSignal;
        act.sa_mask = set;
        act.sa_flags = SA_RESTART;
        took_[i] = ::sigaction(kStopSignals[i], &act, &taken_[i]) == 0;
    }
    g_hold = this;
}

StopSignalHold::~StopSignalHold() {
    g_hold = nullptr;
    for (int i = 0; i < kStopSignalCount; ++i)
        if (took_[i]) ::sigaction(kStopSignals[i], &taken_[i], nullptr);
    // Noted by another thread: raised here, where it is still blocked, so
    // that it acts as the mask opens, as one sent to this thread would.
    if (const int signal = g_noted) ::raise(signal);
    g_noted = 0;
    ::pthread_sigmask(SIG_SETMASK, &before_, nullptr);
}

bool StopSignalHold::maskOutsideHold(sigset_t* mask) {
    if (!g_hold) return false;
    *mask = g_hold->before_;
    return true;
}

} // namespace qdx
