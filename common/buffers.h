// The shared buffers of the suite's routines besides MsgText (log.h): each is
// used inside one operation at a time, and nothing relies on its content
// across a call.
#pragma once

#include "core/log.h"

#include <QString>

namespace qdx {

extern QString SQLText;       // the statement being built and run
extern QString TmpValue;      // a scratch value, e.g. the number text of getXXNo
extern qint64 RecsAffected;   // rows changed by the last statement

} // namespace qdx
