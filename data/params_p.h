// Helpers shared by the parameter, numbering, lock, rights and log modules.
#pragma once

#include "data/connection.h"

#include <QString>

namespace qdx {

// The shared connection; raises the classic "object closed" error when no
// connection is open, so each routine's own handler logs it.
DbConnection& sharedDb();

// A text value as the suite's SQL literals carried it: blanks trimmed from
// both ends (tabs and other white space are kept), a null value empty.
QString sqlTextValue(const QString& text);

// The running program's file name without extension: the program id of
// application-log rows.
QString programId();

} // namespace qdx
