/*
 * Builds unopened channels for the device routines. A factory that a test installed in the static
 * slots takes over; otherwise the real type is chosen: a CUPS raw job for printers and for ports
 * mapped to a CUPS queue, and a port or file channel otherwise.
 */
#include "devices/channel_factory.h"

#include "platform/cups_raw_channel.h"
#include "platform/file_channel.h"
#include "platform/port_channel.h"

namespace qdx {
namespace {

PortChannelFactory& portFactory() {
    static PortChannelFactory f;
    return f;
}

JobChannelFactory& jobFactory() {
    static JobChannelFactory f;
    return f;
}

} // namespace

std::unique_ptr<Channel> makePortChannel(const QString& port) {
    // An installed factory takes every port, even one that ports.ini maps to a queue.
    if (portFactory()) return portFactory()(port);
    // A port mapped to a CUPS queue: its bytes go out as one raw job named
    // after the port.
    const auto target = resolvePort(port);
    if (target && target->kind == PortTarget::Kind::CupsQueue)
        return std::make_unique<CupsRawChannel>(target->path, normalisePortName(port).value_or(port));
    return std::make_unique<PortChannel>(port);
}

std::unique_ptr<Channel> makePortOrFileChannel(const QString& target) {
    if (portFactory() || normalisePortName(target)) return makePortChannel(target);
    return std::make_unique<FileChannel>(target);
}

std::unique_ptr<Channel> makeRawJobChannel(const QString& printer, const QString& jobName) {
    if (jobFactory()) return jobFactory()(printer, jobName);
    return std::make_unique<CupsRawChannel>(printer, jobName);
}

PortChannelFactory setPortChannelFactory(PortChannelFactory factory) {
    // std::exchange returns the factory it replaces, so a test can put it back.
    return std::exchange(portFactory(), std::move(factory));
}

JobChannelFactory setJobChannelFactory(JobChannelFactory factory) {
    return std::exchange(jobFactory(), std::move(factory));
}

} // namespace qdx
