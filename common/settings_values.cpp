// Storage of the process-wide settings declared in format_settings.h and
// dialect.h; each starts empty until its loader runs.
#include "common/dialect.h"
#include "common/format_settings.h"

namespace qdx {

QString Calendar;
QString DateSep;
QString AmtFmt;

QString DBType;
QString DateQuote;
QString SQLNow;
QString SQLNewRNo;

} // namespace qdx
