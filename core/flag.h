// Switches stored as text in settings and parameter rows: "Y" is on. Read a
// switch into a bool once, where its settings are loaded, and test the bool.
#pragma once

#include <QString>

namespace qdx {

// "Y" is on; anything else ("", "N", "y", " Y") is off.
inline bool flagOn(const QString& value) { return value == QLatin1String("Y"); }

// For the switches compared after upper-casing: "y" is on too.
inline bool flagOnAnyCase(const QString& value) { return value.compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0; }

} // namespace qdx
