/*
 * Writes rows of the application log xxAPLOG, each value trimmed by trimSpaces and the FileDate
 * taken from the database time spliced into the SQL as SQLNow. Both writers run under
 * trappedLogged, so a failed insert is only logged and the caller goes on.
 */
#include "data/ap_log.h"

#include "common/files.h"
#include "common/globals.h"
#include "core/log.h"
#include "core/run_error.h"
#include "common/strings.h"
#include "core/trap.h"
#include "data/dialect.h"
#include "platform/program_paths.h"
#include "platform/settings_store.h"

namespace qdx {

QString programId() { return GetFileNameNoExt(programFileName()); }

void WriteAPLog(const QString& progId, const QString& actionId, const QString& logMsg, const std::optional<QString>& remark) {
    trappedLogged(QStringLiteral("WriteAPLog"), [&] {
        QString sql = QStringLiteral("INSERT INTO xxAPLOG ( UserID, LoginWS, ProgID, ActionID, LogMsg, ");
        // The Remark column and its placeholder are added under the same test, so columns and
        // bound values stay equal in number.
        if (remark) sql += QStringLiteral("Remark, ");
        sql += QStringLiteral("FileDate ) VALUES ( ?, ?, ?, ?, ?, ");
        if (remark) sql += QStringLiteral("?, ");
        sql += SQLNow + QStringLiteral(") ");
        QVariantList values{trimSpaces(CurUserID), trimSpaces(ComputerName), trimSpaces(progId), trimSpaces(actionId),
                            trimSpaces(logMsg)};
        if (remark) values.append(trimSpaces(*remark));
        requireConnection().execute(sql, values);
    });
}

void WriteIDMenuLog(const QString& progId, const QString& action, const QString& remark, DbConnection& conn) {
    trappedLogged(QStringLiteral("WriteIDMenuLog"), [&] {
        // The POSID setting names the station; when it is empty the computer name is used.
        QString station = GetSetting(QStringLiteral("QDX6"), QStringLiteral("SYS"), QStringLiteral("POSID"));
        if (station.isEmpty()) station = ComputerName;
        // This row fills the Action column, not ActionID, and goes to the connection the caller
        // passes in.
        conn.execute(QStringLiteral("INSERT INTO xxAPLOG ( UserID, LoginWS, ProgID, Action, Remark, FileDate ) VALUES ( ?, ?, ?, ?, ?, ") +
                         SQLNow + QStringLiteral(") "),
                     {trimSpaces(CurUserID), trimSpaces(station), trimSpaces(progId), trimSpaces(action), trimSpaces(remark)});
    });
}

} // namespace qdx
