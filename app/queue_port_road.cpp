// A port mapped to a CUPS queue, on the serial road: the slip goes out as
// one raw job on the queue, named after the port, through the channel the
// library procedures use for such a port. Installed as the printing library
// loads.
#include "app/print_by_esc.h"
#include "devices/channel_factory.h"
#include "platform/lean/job_signals.h"

namespace qdx {
namespace {

SlipOutcome queuePortRoad(const SlipPath& path, const QString& port) {
    // A signal while the job is open cancels it: nothing prints and the
    // slip stays. One that comes once the job is complete (it prints) waits
    // until the slip is in BAK, then ends the program: left where it was,
    // the slip would print again on the next run. Made first, gone last.
    const lean::SlipRunSignals slipRun;
    const std::unique_ptr<Channel> job = makePortChannel(port);
    return PrintByESC(path, *job);
}

const bool queuePortRoadInstalled = (setQueuePortRoad(&queuePortRoad), true);

} // namespace
} // namespace qdx
