// What a qdxcall run of a database routine needs first: the shared
// connection, and the parameter-table settings (store code, edition) when
// no earlier call of the session loaded them.
#pragma once

namespace qdx {

void ensureCallSettings();

} // namespace qdx
