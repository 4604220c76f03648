/*
 * Loads the workstation's customer display type and port from the QDX6 CD settings, makes them a
 * matched pair, and opens and sets up a COM port before returning them.
 */
#include "common/customer_display.h"

#include "common/port_routines.h"
#include "core/log.h"
#include "platform/settings_store.h"

namespace qdx {

CustomerDisplaySetting loadCustomerDisplaySetting() {
    const QString app = QStringLiteral("QDX6"), section = QStringLiteral("CD");
    CustomerDisplaySetting s{GetSetting(app, section, QStringLiteral("CDtype")).trimmed(),
                             GetSetting(app, section, QStringLiteral("CDport")).trimmed()};
    // The port is set first so that a SCREEN type is not cleared by the empty-port check below.
    if (s.type.startsWith(QLatin1String("SCREEN"))) s.port = QStringLiteral("SCREEN");
    // Together with the next line this leaves both fields empty whenever either one is empty.
    if (s.port.isEmpty()) s.type.clear();
    if (s.type.isEmpty()) s.port.clear();
    if (s.port.startsWith(QLatin1String("COM"))) {
        if (!PortReady(s.port))
            WriteLog(QStringLiteral("CD連接埠:") + s.port + QStringLiteral("無法開啟"));
        else
            ResetComPort(s.port, s.type == QLatin1String("LED8N") ? QStringLiteral("2400") : QString());
    }
    return s;
}

} // namespace qdx
