// The application log xxAPLOG: business events (voids and their reversal,
// loads, numbering failures, reprints) with the user and the station. A
// failed log row is filed in the error file and never stops the caller.
#pragma once

#include "data/connection.h"

#include <QString>
#include <optional>

namespace qdx {

// The running program's file name without extension: the program id of
// application-log rows.
QString programId();

// One row on the shared connection: UserID = CurUserID, LoginWS =
// ComputerName, ProgID, ActionID, LogMsg, Remark (only when given) and
// FileDate = the database's time.
void WriteAPLog(const QString& progId, const QString& actionId, const QString& logMsg,
                const std::optional<QString>& remark = std::nullopt);

// One row of the menu program's log on the given connection: LoginWS is the
// station id (QDX6/SYS/POSID), else ComputerName.
void WriteIDMenuLog(const QString& progId, const QString& action, const QString& remark, DbConnection& conn);

} // namespace qdx
