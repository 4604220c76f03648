/*
 * Opens the shared connection on each call; InitQDX6 runs only on the first call, and only when
 * CurStoreID is empty.
 */
#include "data/call_settings.h"

#include "data/connection.h"
#include "data/qdx6_settings.h"

namespace qdx {

void ensureCallSettings() {
    static bool loaded = false;
    EnsureDBConn();
    if (!loaded && CurStoreID.isEmpty()) InitQDX6();
    loaded = true;
}

} // namespace qdx
