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

void TakenStopSignals::take(void (*handler)(int), const sigset_t& mask) {
    for (int i = 0; i < kStopSignalCount; ++i) {
        struct sigaction now {};
        if (::sigaction(kStopSignals[i], nullptr, &now) != 0 || (now.sa_flags & SA_SIGINFO) || now.sa_handler != SIG_DFL) continue;
        struct sigaction act {};
        act.sa_handler = handler;
        act.sa_mask = mask;
        act.sa_flags = SA_RESTART;   // the calls it comes in go on
        taken_[i] = ::sigaction(kStopSignals[i], &act, &before_[i]) == 0;
    }
}

void TakenStopSignals::giveBack() {
    for (int i = 0; i < kStopSignalCount; ++i)
        if (taken_[i]) {
            ::sigaction(kStopSignals[i], &before_[i], nullptr);
            taken_[i] = false;
        }
}

StopSignalHold::StopSignalHold() {
    const sigset_t set = stopSignalSet();
    ::pthread_sigmask(SIG_BLOCK, &set, &before_);
    g_noted = 0;
    taken_.take(noteStopSignal, set);
    g_hold = this;
}

StopSignalHold::~StopSignalHold() {
    g_hold = nullptr;
    taken_.giveBack();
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
