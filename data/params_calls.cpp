// qdxcall registrations of the parameters, codes, local messages, numbering,
// row locks, users and rights, application log and the settings loader.
// Each opens the shared connection from GCNT the first time it is needed.
#include "core/calls.h"
#include "common/date_value.h"
#include "common/processes.h"
#include "data/ap_log.h"
#include "data/connection.h"
#include "data/db_call.h"
#include "data/local_msg.h"
#include "data/numbering.h"
#include "data/params.h"
#include "data/qdx6_settings.h"
#include "data/row_locks.h"
#include "data/users_rights.h"

namespace qdx {
namespace {

// Tells an absent argument from an empty one: absent gives nullopt, while a given empty text gives
// an empty string.
std::optional<QString> optArg(const CallArgs& a, qsizetype i) {
    return a.has(i) ? std::optional<QString>(a.str(i)) : std::nullopt;
}

// A drawn number as the by-reference values number= and text=.
CallResult numberResult(CallArgs& a, bool ok, qint64 number, const QString& text) {
    // Both values are printed whatever ok is, so a failed draw shows the number and text as the
    // draw left them, 0 and empty when it set neither.
    a.setRef(QStringLiteral("number"), QString::number(number));
    a.setRef(QStringLiteral("text"), text);
    return ok;
}

} // namespace

QDX_REGISTER_CALLS {
    registerDbCall("getParamValue", "id [value]", 2, [](CallArgs& a) -> CallResult {
        // The optional second argument is the default; getParamValue keeps it only when no row
        // exists, and value= then echoes it back.
        QString v = a.str(1);
        const bool found = getParamValue(a.str(0), v);
        a.setRef(QStringLiteral("value"), v);
        // value= is printed whether or not the parameter was found; the result alone tells the two
        // apart.
        return found;
    });
    registerDbCall("ParamValue", "id", 1, [](CallArgs& a) -> CallResult { return ParamValue(a.str(0)); });
    registerDbCall("SetParamValue", "id value", 2, [](CallArgs& a) -> CallResult { return SetParamValue(a.str(0), a.str(1)); });
    registerDbCall("SetXXParam", "id value remark", 3, [](CallArgs& a) -> CallResult {
        return SetXXParam(a.str(0), a.str(1), a.str(2));
    });
    registerDbCall("getCodeDscp", "codeType code [dscp] [remark]", 4, [](CallArgs& a) -> CallResult {
        // The given dscp and remark are defaults, overwritten only when the code exists.
        QString d = a.str(2), r = a.str(3);
        const bool found = getCodeDscp(a.str(0), a.str(1), d, &r);
        a.setRef(QStringLiteral("dscp"), d);
        a.setRef(QStringLiteral("remark"), r);
        return found;
    });
    registerDbCall("getCodeRemark", "codeType code", 2, [](CallArgs& a) -> CallResult { return getCodeRemark(a.str(0), a.str(1)); });
    registerDbCall("SetXXCode", "codeType code dscp remark|ADD|XXX", 4, [](CallArgs& a) -> CallResult {
        // The fourth argument is passed untrimmed, as SetXXCode compares it to ADD and XXX before
        // any trimming.
        return SetXXCode(a.str(0), a.str(1), a.str(2), a.str(3));
    });

    registerCall("InitMsgDB", "", 0, [](CallArgs&) -> CallResult { return InitMsgDB(); });
    registerCall("LocalMsg", "msgId [t1] [t2] [t3]", 4, [](CallArgs& a) -> CallResult {
        // Absent message texts pass as nullopt, not as empty texts, and IDMSG below does the same.
        return LocalMsg(a.str(0), optArg(a, 1), optArg(a, 2), optArg(a, 3));
    });
    registerCall("IDMSG", "msgId [t1] [t2] [t3]", 4, [](CallArgs& a) -> CallResult {
        return IDMSG(a.str(0), optArg(a, 1), optArg(a, 2), optArg(a, 3));
    });

    registerDbCall("getXXNo", "noCode noBy", 2, [](CallArgs& a) -> CallResult {
        // Each numbering call starts from number 0 and an empty text and prints both through
        // numberResult.
        qint64 n = 0;
        QString t;
        const bool ok = getXXNo(a.str(0), a.str(1), n, t);
        return numberResult(a, ok, n, t);
    });
    registerDbCall("getNoMDB", "noCode noBy", 2, [](CallArgs& a) -> CallResult {
        qint64 n = 0;
        QString t;
        const bool ok = getNoMDB(a.str(0), a.str(1), n, &t);
        return numberResult(a, ok, n, t);
    });
    registerDbCall("getNextNo", "noType noCode noBy", 3, [](CallArgs& a) -> CallResult {
        qint64 n = 0;
        QString t;
        const bool ok = getNextNo(a.str(0), a.str(1), a.str(2), n, &t);
        return numberResult(a, ok, n, t);
    });
    registerDbCall("getNoNext", "noCode noBy", 2, [](CallArgs& a) -> CallResult {
        qint64 n = 0;
        QString t;
        // getNoNext takes the text first and the number by pointer, the reverse of getNoMDB and
        // getNextNo.
        const bool ok = getNoNext(a.str(0), a.str(1), t, &n);
        return numberResult(a, ok, n, t);
    });

    registerDbCall("TXChkLock", "table rno", 2, [](CallArgs& a) -> CallResult { return TXChkLock(a.str(0), a.str(1)); });
    registerDbCall("TXUnLock", "table rno", 2, [](CallArgs& a) -> CallResult { return TXUnLock(a.str(0), a.str(1)); });
    registerDbCall("TXChkLockByKey", "table Column=Value", 2, [](CallArgs& a) -> CallResult {
        return TXChkLockByKey(a.str(0), a.str(1));
    });
    registerDbCall("TXUnLockByKEY", "table Column=Value", 2, [](CallArgs& a) -> CallResult {
        return TXUnLockByKEY(a.str(0), a.str(1));
    });

    registerDbCall("SetRight", "progId", 1, [](CallArgs& a) -> CallResult {
        QString message;
        const bool ok = SetRight(a.str(0), message);
        a.setRef(QStringLiteral("message"), message);
        // CurGrpID and the flags are read after SetRight ran, so they show what it left; flags
        // joins the four texts in the order A, D, U, P.
        a.setRef(QStringLiteral("CurGrpID"), CurGrpID);
        a.setRef(QStringLiteral("flags"), CurAFlag + CurDFlag + CurUFlag + CurPFlag);
        return ok;
    });
    registerCall("SetIDRun", "commandline [user group [menuconnection]]", 4, [](CallArgs& a) -> CallResult {
        // Without an identity: the logged-in one of this process.
        if (!a.has(1)) return SetIDRun(a.str(0));
        // With a user given, all three identity fields are passed, and an absent group or menu
        // connection passes as empty text.
        return SetIDRun(a.str(0), IdentityHandOver{a.str(1), a.str(2), a.str(3)});
    });
    registerDbCall("ChkRight", "grpId progId", 2, [](CallArgs& a) -> CallResult { return ChkRight(a.str(0), a.str(1)); });
    registerCall("ChkRightADUQP", "grpId progId letter", 3, [](CallArgs& a) -> CallResult {
        return ChkRightADUQP(a.str(0), a.str(1), a.str(2));
    });
    registerDbCall("UpdUserPwd", "newPassword userId", 2, [](CallArgs& a) -> CallResult {
        return UpdUserPwd(a.str(0), a.str(1));
    });
    registerDbCall("VerifyUserPwd", "userId password", 2, [](CallArgs& a) -> CallResult {
        return VerifyUserPwd(a.str(0), a.str(1));
    });
    registerDbCall("WriteAPLog", "progId actionId logMsg [remark]", 4, [](CallArgs& a) -> CallResult {
        WriteAPLog(a.str(0), a.str(1), a.str(2), optArg(a, 3));
        // Returns an empty result, since the log write reports no outcome.
        return {};
    });
    registerCall("WriteIDMenuLog", "progId action remark", 3, [](CallArgs& a) -> CallResult {
        // This call is registered with registerCall, so it opens DBConn itself; when no connection
        // can be had it writes nothing and still returns an empty result.
        if (EnsureDBConn()) WriteIDMenuLog(a.str(0), a.str(1), a.str(2), *DBConn);
        return {};
    });

    // Prints every setting as name=value; the passwords among them as "***".
    registerDbCall("InitQDX6", "", 0, [](CallArgs& a) -> CallResult {
        InitQDX6();
        // Prints one name=value per setting, in the order qdx6SettingList gives them.
        for (const Qdx6SettingValue& s : qdx6SettingList()) a.setRef(s.name, s.value);
        return {};
    });
    registerDbCall("AutoUpdOPDate", "newDate newText", 2, [](CallArgs& a) -> CallResult {
        QString message;
        // A first argument that dateValueOf cannot read reaches AutoUpdOPDate as an invalid QDate.
        const std::optional<QDateTime> d = dateValueOf(QVariant(a.str(0)));
        const bool ok = AutoUpdOPDate(d ? d->date() : QDate(), a.str(1), message);
        a.setRef(QStringLiteral("message"), message);
        return ok;
    });
    registerDbCall("DBTableExists", "table", 1, [](CallArgs& a) -> CallResult {
        // DBTableExists receives the raw pointer held by DBConn.
        return DBTableExists(DBConn.get(), a.str(0));
    });
    registerCall("ChkTimeFmt", "time length", 2, [](CallArgs& a) -> CallResult {
        // The length argument is read as a whole number.
        return ChkTimeFmt(a.str(0), a.whole(1));
    });
    registerCall("FieldCheck", "a b", 2, [](CallArgs& a) -> CallResult { return FieldCheck(a.str(0), a.str(1)); });
}

} // namespace qdx
