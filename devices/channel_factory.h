// Where the device routines get their channels: a port word becomes a
// PortChannel, a printer a CupsRawChannel. Tests put other channels in their
// place (a capture, a faulty one) to see every road without hardware.
#pragma once

#include "platform/channel.h"

#include <functional>
#include <memory>

namespace qdx {

using PortChannelFactory = std::function<std::unique_ptr<Channel>(const QString& port)>;
using JobChannelFactory = std::function<std::unique_ptr<Channel>(const QString& printer, const QString& jobName)>;

// A channel, not yet opened, for a port word (COM1, LPT1, ...).
std::unique_ptr<Channel> makePortChannel(const QString& port);
// A port word through ports.ini as makePortChannel does; any other text is
// a file path (FileChannel). An installed port factory gets both.
std::unique_ptr<Channel> makePortOrFileChannel(const QString& target);
// A channel, not yet opened, for one raw job on a printer.
std::unique_ptr<Channel> makeRawJobChannel(const QString& printer, const QString& jobName);

// Installs a factory and returns the one it replaces; an empty function
// restores the real channels.
PortChannelFactory setPortChannelFactory(PortChannelFactory factory);
JobChannelFactory setJobChannelFactory(JobChannelFactory factory);

} // namespace qdx
