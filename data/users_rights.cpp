#include "data/users_rights.h"

#include "common/bytes.h"
#include "core/clock.h"
#include "common/files.h"
#include "common/globals.h"
#include "core/flag.h"
#include "core/log.h"
#include "common/processes.h"
#include "core/run_error.h"
#include "common/strings.h"
#include "core/ui.h"
#include "common/conn_string.h"
#include "core/trap.h"
#include "data/connection.h"
#include "common/credentials.h"
#include "data/dialect.h"
#include "data/local_msg.h"
#include "platform/settings_store.h"

#include <QDateTime>

#include <sodium.h>

namespace qdx {

QString CurGrpID;
QString MenuDBConnStr;
QString CurUserPwd;
QString CurAFlag, CurDFlag, CurUFlag, CurPFlag;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

struct HandOver {
    QString user, group, menuDb;
};

// The identity the menu handed over, taken once: the child's private
// environment first, else the older per-user settings, which are blanked.
HandOver takeHandOver() {
    if (const std::optional<IdentityHandOver> id = takeIdentityHandOver())
        return {id->userId, id->groupId, id->menuConnection};
    const QString app = QStringLiteral("SYS"), sec = QStringLiteral("ID");
    HandOver h{GetSetting(app, sec, QStringLiteral("UserID")), GetSetting(app, sec, QStringLiteral("GrpID")),
               GetSetting(app, sec, QStringLiteral("IDMENUCNTSTR"))};
    for (const char* key : {"IDMENUCNTSTR", "GrpID", "UserID"}) SaveSetting(app, sec, QLatin1String(key), QString());
    return h;
}

// The menu database string with this program's own password for it (the
// hand-over never carries one): the credentials file's entry "IDMENU", when
// there is one; PostgreSQL also reads libpq's ~/.pgpass.
QString menuConnString(const QString& handed) {
    if (hasPasswordItem(handed)) return handed;
    const std::optional<QString> pwd = storedDbPassword(QStringLiteral("IDMENU"));
    if (!pwd) return handed;
    QString s = handed;
    if (!s.isEmpty() && !s.endsWith(QLatin1Char(';'))) s += QLatin1Char(';');
    return s + QStringLiteral("Password=") + connValueText(*pwd) + QLatin1Char(';');
}

// The ID_Right row of group, this application and program (the start-up
// check of SetRight).
RecordSet rightRow(DbConnection& db, const QString& grpId, const QString& progId) {
    return db.query(QStringLiteral("Select * from ID_Right Where GrpID = ? And APID = ? And ProgID = ?"),
                    {trimSpaces(grpId), trimSpaces(CurAPID), trimSpaces(progId)});
}

// The ID_Right row of group and program whatever the application: the
// single rights questions of a menu ask about programs of any application,
// and are answered with no application id set.
RecordSet groupProgramRow(DbConnection& db, const QString& grpId, const QString& progId) {
    return db.query(QStringLiteral("Select * from ID_Right Where GrpID = ? And ProgID = ?"), {trimSpaces(grpId), trimSpaces(progId)});
}

bool sodiumReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

} // namespace

bool isUserFrozen(const QString& freezeDate) {
    const QString t = freezeDate.trimmed();
    if (t.isEmpty()) return false;
    QDateTime at = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!at.isValid()) at = QDateTime(QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
    // A date that cannot be read freezes: the row says the user is stopped.
    if (!at.isValid()) return true;
    return at <= Now();
}

bool SetRight(const QString& progId, QString& message, WindowControls* window) {
    message.clear();
    return trapped(QStringLiteral("SetRight"), [&] {
        const HandOver h = takeHandOver();
        MenuDBConnStr = h.menuDb;
        // No user handed over (a second call, or a start without the menu):
        // there is no user row to find.
        const QString user = trimSpaces(h.user), group = trimSpaces(h.group);
        if (user.isEmpty()) {
            message = LocalMsg(QStringLiteral("ErrorNoUserRec"));
            return false;
        }
        DbConnPtr menu;
        if (!ConnectADO(menuConnString(MenuDBConnStr), menu)) {
            MsgBox(IDMSG(QStringLiteral("Connect_IDMENU_Fail")) + kCrLf + HidePassword(MenuDBConnStr), vbCritical);
            return false;
        }
        RecordSet rs = menu->query(QStringLiteral("Select * from ID_User Where UserID = ?"), {user});
        if (rs.eof()) {
            message = LocalMsg(QStringLiteral("ErrorNoUserRec"));
            return false;
        }
        if (isUserFrozen(rs.text(QStringLiteral("FreezeDate")))) {
            message = LocalMsg(QStringLiteral("ErrorUserFrozen"));
            return false;
        }
        // A hand-over that names a group the user is not in is forged.
        if (group.isEmpty() || trimSpaces(rs.text(QStringLiteral("GrpID"))) != group) {
            message = LocalMsg(QStringLiteral("ErrorUserGroup"));
            return false;
        }
        const QString storedPwd = rs.text(QStringLiteral("UserPwd"));
        rs.close();

        RecordSet r = rightRow(*menu, group, progId.toUpper());
        if (r.eof()) {
            message = LocalMsg(QStringLiteral("ErrorNoRightRec"));
            return false;
        }
        if (!flagOnAnyCase(r.text(QStringLiteral("RFlag")).trimmed())) {
            message = LocalMsg(QStringLiteral("ErrorNoRunRight"));
            return false;
        }
        auto flag = [&r](const char* column) { return r.text(QLatin1String(column)).trimmed().toUpper(); };
        const QString a = flag("AFlag"), d = flag("DFlag"), u = flag("UFlag"), q = flag("QFlag"), p = flag("PFlag");
        CurUserID = user;
        CurGrpID = group;
        CurUserPwd = storedPwd;
        CurAFlag = a;
        CurDFlag = d;
        CurUFlag = u;
        CurPFlag = p;
        if (window) {
            const auto hideUnless = [window](const char* button, bool granted) {
                if (!granted) window->hideControl(QLatin1String(button));
            };
            hideUnless("cmdAddnew", flagOn(a));
            hideUnless("cmdQuery", flagOn(q));
            hideUnless("cmdBrowse", flagOn(q));
            hideUnless("cmdUpdate", flagOn(u));
            hideUnless("cmdDelete", flagOn(d));
            hideUnless("cmdPrint", flagOn(p));
        }
        return true;
    }, false);
}

bool ChkRight(const QString& grpId, const QString& progId) {
    return trapped(QStringLiteral("ChkRight"), [&] {
        RecordSet rs = groupProgramRow(requireConnection(), grpId, progId);
        return !rs.eof() && flagOnAnyCase(rs.text(QStringLiteral("RFlag")).trimmed());
    }, false);
}

QString ChkRightADUQP(const QString& grpId, const QString& progId, const QString& letter) {
    return trapped(QStringLiteral("ChkRightADUQP"), [&]() -> QString {
        DbConnPtr menu;
        if (!ConnectADO(menuConnString(MenuDBConnStr), menu)) return {};
        RecordSet rs = groupProgramRow(*menu, grpId, progId);
        if (rs.eof()) return {};
        const QString l = letter.toUpper();
        if (l != QLatin1String("A") && l != QLatin1String("D") && l != QLatin1String("U") && l != QLatin1String("Q") &&
            l != QLatin1String("P"))
            return {};
        return rs.text(l + QStringLiteral("Flag")).trimmed().toUpper();
    }, {});
}

void EnableMenu(WindowControls* window) {
    if (!window) return;
    const QList<MenuEntry> entries = window->menuEntries();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QString& name = entries[i].name;
        // Qt's own unnamed actions (a sub-menu's entry) are not program entries.
        if (name.isEmpty() || name.startsWith(QLatin1String("menu"))) continue;
        QString prog = entries[i].program;
        if (prog.contains(QLatin1Char('\\')) || prog.contains(QLatin1Char('/'))) prog = GetFileName(prog);
        prog = GetFileNameNoExt(prog);
        if (!ChkRight(CurGrpID, prog)) window->disableMenuEntry(i);
    }
}

QString hashUserPwd(const QString& password) {
    if (!sodiumReady()) return {};
    const QByteArray pwd = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, pwd.constData(), static_cast<unsigned long long>(pwd.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return {};
    return QString::fromLatin1(out);
}

bool isPasswordHash(const QString& stored) { return stored.startsWith(QLatin1String("$argon2")); }

bool UpdUserPwd(const QString& newPassword, const QString& userId) {
    static const QString sql = QStringLiteral("UPDATE ID_User SET UserPwd = ? , PwdUpdDate = %1 WHERE UserID = ?");
    // The statement in the error record holds a placeholder, never the password.
    return trapped(QStringLiteral("UpdUserPwd") + kCrLf + QStringLiteral("SQL: ") + sql.arg(SQLNow), [&] {
        const QString hash = hashUserPwd(newPassword);
        if (hash.isEmpty()) throw QdxError(7, QStringLiteral("Out of memory (password hash)"));
        // No row changed: there is no such user, and nothing was set.
        if (requireConnection().execute(sql.arg(SQLNow), {hash, trimSpaces(userId)}) < 1)
            throw QdxError(ErrInvalidArgument, QStringLiteral("no user ") + trimSpaces(userId) + QStringLiteral(" in ID_User"));
        return true;
    }, false);
}

bool VerifyUserPwd(const QString& userId, const QString& password) {
    return trapped(QStringLiteral("VerifyUserPwd"), [&] {
        DbConnection& db = requireConnection();
        RecordSet rs = db.query(QStringLiteral("Select UserPwd from ID_User Where UserID = ?"), {trimSpaces(userId)});
        if (rs.eof()) return false;
        const QString stored = rs.text(QStringLiteral("UserPwd"));
        rs.close();
        if (isPasswordHash(stored)) {
            if (!sodiumReady()) return false;
            const QByteArray h = stored.toLatin1(), pwd = password.toUtf8();
            return crypto_pwhash_str_verify(h.constData(), pwd.constData(), static_cast<unsigned long long>(pwd.size())) == 0;
        }
        // An old scrambled value: compared once, then replaced by the hash,
        // only if nobody changed it in between.
        const QString scrambled = EncodePwd(password);
        if (scrambled.isEmpty() && !password.isEmpty()) return false;
        if (QString::compare(stored.trimmed(), scrambled, Qt::CaseInsensitive) != 0) return false;
        const QString hash = hashUserPwd(password);
        if (hash.isEmpty()) return false;
        db.execute(QStringLiteral("UPDATE ID_User SET UserPwd = ? WHERE UserID = ? AND UserPwd = ?"), {hash, trimSpaces(userId), stored});
        return true;
    }, false);
}

bool SetIDRun(const QString& commandLine) {
    return SetIDRun(commandLine, IdentityHandOver{CurUserID, CurGrpID, MenuDBConnStr});
}

} // namespace qdx
