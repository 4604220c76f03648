// Shared printers named the Windows way ("\\HOST\NAME") resolved to CUPS
// destinations, with no port mapping and no shell: the loopback address,
// "localhost" or this computer's name give the local queue NAME; another
// host gives that host's IPP queue, but only a host listed in the setting
// QDX6 [QRSlip] ShareHosts (names separated by ","); anything else is
// refused.
#pragma once

#include <QString>

#include <optional>

namespace qdx {

// "\\127.0.0.1\" followed by the name: a share of this computer.
QString localShare(const QString& name);
// The CUPS destination of a share; nothing (and `why`) when it is not of
// the form "\\HOST\NAME", names a host that is not allowed, or a queue name
// that CUPS cannot hold.
std::optional<QString> shareDestination(const QString& share, QString* why = nullptr);

} // namespace qdx
