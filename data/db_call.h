// qdxcall registrations of procedures that work on the shared connection.
#pragma once

#include "core/calls.h"

namespace qdx {

// Registers a procedure whose body runs on the shared connection: the
// connection is opened from GCNT first when it is not open yet. One that
// cannot be opened is left for the procedure to report, as it does when a
// program calls it without a connection.
void registerDbCall(const QString& name, const QString& usage, ArgLimit most, CallFn fn);

} // namespace qdx
