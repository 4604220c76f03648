// The current local time. QDX_NOW="YYYY-MM-DD HH:MM:SS" fixes it (tests,
// scripted runs); otherwise it is the system's local time.
#pragma once

#include <QDateTime>

namespace qdx {

QDateTime Now();
inline QDate Today() { return Now().date(); }

} // namespace qdx
