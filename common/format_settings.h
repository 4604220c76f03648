// The INI display settings that dates and money amounts are written with.
// InitGlobal loads them from DAT/IDPARAM.INI (section PARAM); until it runs
// they keep their empty initial values, as on the slip printer's own road.
#pragma once

#include <QString>

namespace qdx {

extern QString Calendar;   // date format code: "YYYY/MM/DD", or "CC/MM/DD" for ROC years
extern QString DateSep;    // date separator, "/" by default
extern QString AmtFmt;     // money format, "#,##0" by default

// The defaults InitGlobal applies to a missing or empty key.
inline constexpr const char* kDefaultCalendar = "YYYY/MM/DD";
inline constexpr const char* kDefaultDateSep = "/";
inline constexpr const char* kDefaultAmtFmt = "#,##0";

} // namespace qdx
