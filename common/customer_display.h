// The customer display of this workstation, as the settings name it.
#pragma once

#include <QString>

namespace qdx {

// The display model and port of this workstation: registry QDX6\CD\CDtype
// and CDport, trimmed. A type beginning "SCREEN" shows on screen (port
// "SCREEN"); a type without a port, or a port without a type, is no
// display. A COM port is checked and set to 2400 baud for "LED8N", else to
// the default speed. The settings loader keeps the result as CDtype and
// CDport.
struct CustomerDisplaySetting {
    QString type;
    QString port;
};
CustomerDisplaySetting loadCustomerDisplaySetting();

} // namespace qdx
