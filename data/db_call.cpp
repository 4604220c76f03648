/*
 * Wraps a procedure body so the shared connection is opened from GCNT before every call.
 */
#include "data/db_call.h"

#include "data/connection.h"

namespace qdx {

void registerDbCall(const QString& name, const QString& usage, ArgLimit most, CallFn fn) {
    registerCall(name, usage, most, [fn = std::move(fn)](CallArgs& a) -> CallResult {
        EnsureDBConn();
        return fn(a);
    });
}

} // namespace qdx
