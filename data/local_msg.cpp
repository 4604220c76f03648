#include "data/local_msg.h"

#include "common/files.h"
#include "common/globals.h"
#include "core/ini_file.h"
#include "core/log.h"
#include "core/run_error.h"
#include "core/ui.h"
#include "common/conn_string.h"
#include "core/trap.h"
#include "data/connection.h"
#include "platform/program_paths.h"

namespace qdx {

namespace {

// The message connection (MsgConn of the classic module); the prepared
// look-up lives in the connection's statement cache.
DbConnPtr g_msgConn;

const QString kLookup = QStringLiteral("Select * From Msg Where MsgID = ?");

QString lookUp(const QString& procedure, const QString& msgId, const std::optional<QString>& t1,
               const std::optional<QString>& t2, const std::optional<QString>& t3) {
    return trappedLogged(procedure, [&] {
        if (!g_msgConn || !g_msgConn->isOpen()) return msgId;
        RecordSet rs = g_msgConn->query(kLookup, {msgId});
        if (rs.eof()) return msgId;
        QString text = rs.text(QStringLiteral("MsgText"));
        if (t1) {
            text.replace(QStringLiteral("%%1"), *t1);
            if (t2) {
                text.replace(QStringLiteral("%%2"), *t2);
                if (t3) text.replace(QStringLiteral("%%3"), *t3);
            }
        }
        return text;
    }, {});
}

} // namespace

QString msgDbPath() {
    // The INI of the common initialisation, else DAT/IDPARAM.INI.
    const QString ini = IniFilePath.isEmpty() ? gcntIniPath() : IniFilePath;
    // An INI that cannot be read throws: the default file is only for a
    // shop without IDMSG.
    QString name = readIniValueOrThrow(ini, QStringLiteral("PARAM"), QStringLiteral("IDMSG")).value_or(QString());
    if (name.isEmpty()) name = QStringLiteral("IDMSG.MDB");
    return programFolder() + QLatin1Char('/') + name;
}

bool InitMsgDB() {
    return trapped(QStringLiteral("InitMsgDB"), [&] {
        const QString path = msgDbPath();
        if (!FileExists(path)) {
            MsgText = QStringLiteral("Error Open MSGDB:") + path;
            MsgBox(MsgText, vbInformation);
            return false;
        }
        CloseMsgDB();
        DbConnPtr conn = newConnection();
        conn->open(QStringLiteral("Provider=SQLite3;Data Source=") + connValueText(path) + QLatin1Char(';'), 5, 5);
        // Reading once proves that the file is a message database.
        conn->query(kLookup, {QString()});
        g_msgConn = std::move(conn);
        return true;
    }, false);
}

void CloseMsgDB() {
    if (g_msgConn) g_msgConn->close();
    g_msgConn.reset();
}

QString LocalMsg(const QString& msgId, const std::optional<QString>& t1, const std::optional<QString>& t2,
                 const std::optional<QString>& t3) {
    return lookUp(QStringLiteral("LocalMsg"), msgId, t1, t2, t3);
}

QString IDMSG(const QString& msgId, const std::optional<QString>& t1, const std::optional<QString>& t2,
              const std::optional<QString>& t3) {
    return lookUp(QStringLiteral("IDMSG"), msgId, t1, t2, t3);
}

} // namespace qdx
