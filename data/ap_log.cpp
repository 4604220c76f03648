#include "data/ap_log.h"

#include "common/globals.h"
#include "common/log.h"
#include "common/run_error.h"
#include "data/dialect.h"
#include "data/params_p.h"
#include "platform/settings_store.h"

namespace qdx {

void WriteAPLog(const QString& progId, const QString& actionId, const QString& logMsg, const std::optional<QString>& remark) {
    try {
        QString sql = QStringLiteral("INSERT INTO xxAPLOG ( UserID, LoginWS, ProgID, ActionID, LogMsg, ");
        if (remark) sql += QStringLiteral("Remark, ");
        sql += QStringLiteral("FileDate ) VALUES ( ?, ?, ?, ?, ?, ");
        if (remark) sql += QStringLiteral("?, ");
        sql += SQLNow + QStringLiteral(") ");
        QVariantList values{sqlTextValue(CurUserID), sqlTextValue(ComputerName), sqlTextValue(progId), sqlTextValue(actionId),
                            sqlTextValue(logMsg)};
        if (remark) values.append(sqlTextValue(*remark));
        sharedDb().execute(sql, values);
    } catch (const QdxError& e) {
        LogError(QStringLiteral("WriteAPLog"), e.error());
    }
}

void WriteIDMenuLog(const QString& progId, const QString& action, const QString& remark, DbConnection& conn) {
    try {
        QString station = GetSetting(QStringLiteral("QDX6"), QStringLiteral("SYS"), QStringLiteral("POSID"));
        if (station.isEmpty()) station = ComputerName;
        conn.execute(QStringLiteral("INSERT INTO xxAPLOG ( UserID, LoginWS, ProgID, Action, Remark, FileDate ) VALUES ( ?, ?, ?, ?, ?, ") +
                         SQLNow + QStringLiteral(") "),
                     {sqlTextValue(CurUserID), sqlTextValue(station), sqlTextValue(progId), sqlTextValue(action), sqlTextValue(remark)});
    } catch (const QdxError& e) {
        LogError(QStringLiteral("WriteIDMenuLog"), e.error());
    }
}

} // namespace qdx
