// A port mapped to a CUPS queue, on the serial road: the channel the library
// procedures use for such a port (one raw job on the queue, named after the
// port), installed as the printing library loads.
#include "app/print_by_esc.h"
#include "devices/channel_factory.h"

namespace qdx {
namespace {

const bool queuePortChannelInstalled = (setQueuePortChannel(&makePortChannel), true);

} // namespace
} // namespace qdx
