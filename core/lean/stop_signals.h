// The signals that stop a run: a till's or a service manager's SIGTERM, the
// terminal's SIGHUP, and the keyboard's SIGINT and SIGQUIT (Ctrl-C, Ctrl-\).
// Each is taken alike wherever a run holds them.
#pragma once

#include <csignal>

namespace qdx {

inline constexpr int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};
inline constexpr int kStopSignalCount = sizeof kStopSignals / sizeof kStopSignals[0];

// A handler put in for the stop signals left at their default action: one
// the process ignores stays ignored, and a handler of its own keeps acting.
// giveBack() puts back what each taken signal had before.
struct TakenStopSignals {
    void take(void (*handler)(int), const sigset_t& mask);
    void giveBack();

private:
    struct sigaction before_[kStopSignalCount] {};
    bool taken_[kStopSignalCount] = {};
};

// Holds the stop signals off from its making to its end: the slip road's
// last moments, from the last byte sent until the printed slip is in BAK,
// are never cut short, so a printed slip is never left to print again. A
// signal that comes meanwhile ends the process, by that signal, as the hold
// ends; one the process ignores stays ignored. In this thread the signals
// are blocked (a wait on the port is not cut short by them); a signal
// another thread would take is noted by a handler and raised at the end.
// One hold at a time.
class StopSignalHold {
public:
    StopSignalHold();
    ~StopSignalHold();
    StopSignalHold(const StopSignalHold&) = delete;
    StopSignalHold& operator=(const StopSignalHold&) = delete;

    // The signal mask a program started during a hold should get (the one
    // from before it): false when no hold is on.
    static bool maskOutsideHold(sigset_t* mask);

private:
    sigset_t before_;
    TakenStopSignals taken_;
};

} // namespace qdx
