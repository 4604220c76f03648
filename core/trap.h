// The error trap of a public procedure. A procedure runs its body through
// trapped() (the record is written and shown, ShowError) or trappedLogged()
// (the record is only written, LogError) under its error name, such as
// "fdQDX6_getShiftName"; a failure inside leaves the procedure with its
// result on error, and nothing reaches the caller.
//
//   bool getShiftName(const QString& id, QString& name) {
//       return trapped("getShiftName", [&] {
//           ...
//           return true;
//       }, false);
//   }
#pragma once

#include "core/log.h"
#include "core/run_error.h"

#include <exception>
#include <new>
#include <type_traits>
#include <utility>

namespace qdx {
namespace trap_detail {

enum class Record { Shown, Logged };

inline void record(Record how, const QString& errorName, const RunError& err) {
    if (how == Record::Shown) ShowError(errorName, err);
    else LogError(errorName, err);
}

// A failure of the runtime rather than of the procedure's own work.
inline RunError runtimeError(const std::exception& e) {
    if (dynamic_cast<const std::bad_alloc*>(&e)) return {7, QStringLiteral("Out of memory")};
    return {ErrInvalidArgument, QString::fromLocal8Bit(e.what())};
}

template <class F, class... OnError>
auto run(Record how, const QString& errorName, F& body, OnError&&... onError) -> std::invoke_result_t<F&> {
    try {
        return body();
    } catch (const QdxError& e) {
        record(how, errorName, e.error());
    } catch (const std::exception& e) {
        record(how, errorName, runtimeError(e));
    }
    if constexpr (sizeof...(OnError) > 0) return (std::forward<OnError>(onError), ...);
}

} // namespace trap_detail

// A body that returns nothing.
template <class F>
    requires std::is_void_v<std::invoke_result_t<F&>>
void trapped(const QString& errorName, F&& body) {
    trap_detail::run(trap_detail::Record::Shown, errorName, body);
}
template <class F>
    requires std::is_void_v<std::invoke_result_t<F&>>
void trappedLogged(const QString& errorName, F&& body) {
    trap_detail::run(trap_detail::Record::Logged, errorName, body);
}

// A body that returns a result: `onError` (by default an empty one) when it fails.
template <class F, class R = std::invoke_result_t<F&>>
    requires(!std::is_void_v<R>)
R trapped(const QString& errorName, F&& body, std::type_identity_t<R> onError = R{}) {
    return trap_detail::run(trap_detail::Record::Shown, errorName, body, std::move(onError));
}
template <class F, class R = std::invoke_result_t<F&>>
    requires(!std::is_void_v<R>)
R trappedLogged(const QString& errorName, F&& body, std::type_identity_t<R> onError = R{}) {
    return trap_detail::run(trap_detail::Record::Logged, errorName, body, std::move(onError));
}

} // namespace qdx
