/*
 * Brings up the globals, the shared database connection and the QDX6 settings before a guest-check
 * call, each only when its marker value is still empty, and reads a script's preview argument as a
 * flag.
 */
#include "slips/checks/check_call_settings.h"

#include "common/globals.h"
#include "data/connection.h"
#include "data/qdx6_settings.h"

namespace qdx {

void ensureCheckCallSettings() {
    if (IniFilePath.isEmpty()) InitGlobal();
    EnsureDBConn();
    if (CurOPDate.isEmpty()) InitQDX6();
}

bool previewArg(const QString& arg) {
    const QString t = arg.trimmed();
    return t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || t == QLatin1String("-1") || t == QLatin1String("1");
}

} // namespace qdx
