/*
 * Reads and writes rows of the xxPARAM and xxCODE tables on the connection from requireConnection,
 * one statement at a time. Look-ups bind the trimmed key. On PostgreSQL (DBType "PG_SQL"),
 * getParamValue and getCodeDscp also upper-case the key and the column, while ParamValue and
 * getCodeRemark compare as written. The setters try an UPDATE first and INSERT only when it
 * changed no row, with the database clock spliced in as text. isSecretParamId and fieldsForLog
 * decide which parameter values may appear in a log.
 */
#include "data/params.h"

#include "core/log.h"
#include "core/run_error.h"
#include "common/conn_string.h"
#include "common/strings.h"
#include "core/trap.h"
#include "data/connection.h"
#include "data/dialect.h"

namespace qdx {

namespace {

// Compares exactly, so any other spelling of DBType takes the non-PostgreSQL path.
bool isPg() { return DBType == QLatin1String("PG_SQL"); }

} // namespace

bool getParamValue(const QString& id, QString& value) {
    return trappedLogged(QStringLiteral("getParamValue"), [&] {
        // For example, id " dbPwd " is sent as "DBPWD" on PostgreSQL and matches a row stored as
        // "DbPwd"; elsewhere it is sent as "dbPwd".
        const bool pg = isPg();
        RecordSet rs = requireConnection().query(pg ? QStringLiteral("Select * from xxPARAM WHERE upper(ParamID) = ?")
                                           : QStringLiteral("Select * from xxPARAM WHERE ParamID = ?"),
                                        {pg ? trimSpaces(id).toUpper() : trimSpaces(id)});
        if (rs.eof()) return false;
        // An existing row overwrites value even when its ParamValue is empty, and the result is
        // then false; only a missing row leaves the caller's value.
        value = rs.text(QStringLiteral("ParamValue"));
        return !value.isEmpty();
    }, false);
}

QString ParamValue(const QString& id) {
    return trapped(QStringLiteral("ParamValue"), [&] {
        RecordSet rs = requireConnection().query(QStringLiteral("Select * from xxPARAM WHERE ParamID = ?"), {trimSpaces(id)});
        return rs.eof() ? QString() : rs.text(QStringLiteral("ParamValue"));
    }, {});
}

bool SetParamValue(const QString& id, const QString& value) {
    return trapped(QStringLiteral("SetParamValue"), [&] {
        DbConnection& db = requireConnection();
        const QString k = trimSpaces(id), v = trimSpaces(value);
        // Zero changed rows means no row has that id, so the insert adds one, stamping FileDate
        // instead of UpdDate.
        if (db.execute(QStringLiteral("Update xxPARAM Set ParamValue = ? , UpdDate = ") + SQLNow + QStringLiteral(" WHERE ParamID = ?"),
                       {v, k}) > 0)
            return true;
        return db.execute(QStringLiteral("INSERT INTO xxPARAM (ParamID, ParamValue, FileDate) VALUES ( ? , ? , ") + SQLNow +
                              QStringLiteral(")"),
                          {k, v}) > 0;
    }, false);
}

bool SetXXParam(const QString& id, const QString& value, const QString& remark) {
    return trappedLogged(QStringLiteral("SetXXParam"), [&] {
        DbConnection& db = requireConnection();
        const QString k = trimSpaces(id), v = trimSpaces(value), r = trimSpaces(remark);
        // Uses the same upsert as SetParamValue, with the trimmed remark written by both the
        // update and the insert.
        if (db.execute(QStringLiteral("Update xxPARAM Set ParamValue = ? , Remark = ? , UpdDate = ") + SQLNow +
                           QStringLiteral(" WHERE ParamID = ?"),
                       {v, r, k}) > 0)
            return true;
        return db.execute(QStringLiteral("INSERT INTO xxPARAM (ParamID, ParamValue, Remark, FileDate) VALUES ( ? , ? , ? , ") +
                              SQLNow + QStringLiteral(")"),
                          {k, v, r}) > 0;
    }, false);
}

// For example, "dbPwd" and " PASSWORD " are secret, while "PwdHint" is not, since only the end of
// the id counts.
bool isSecretParamId(const QString& id) {
    const QString t = id.trimmed();
    return t.endsWith(QLatin1String("Pwd"), Qt::CaseInsensitive) || t.endsWith(QLatin1String("Password"), Qt::CaseInsensitive);
}

QStringList fieldsForLog(const QStringList& fields) {
    qsizetype named = -1;
    // The loop stops at the first secret field; a later one is masked like any other field.
    for (qsizetype i = 0; i < fields.size() && named < 0; ++i) {
        QString t = fields.at(i).trimmed();
        // One leading and one trailing quote are dropped before the test, so "'DBPwd'" counts as
        // the id DBPwd.
        if (t.startsWith(QLatin1Char('\''))) t.remove(0, 1);
        if (t.endsWith(QLatin1Char('\''))) t.chop(1);
        if (isSecretParamId(t)) named = i;
    }
    QStringList out;
    out.reserve(fields.size());
    for (qsizetype i = 0; i < fields.size(); ++i)
        out << (named < 0 ? HidePassword(fields.at(i)) : i == named ? fields.at(i) : QStringLiteral("***"));
    return out;
}

bool getCodeDscp(const QString& codeType, const QString& code, QString& dscp, QString* remark) {
    return trapped(QStringLiteral("getCodeDscp"), [&] {
        const bool pg = isPg();
        // On PostgreSQL only the code type is upper-cased; Code is always bound trimmed, in its
        // own case.
        RecordSet rs = requireConnection().query(pg ? QStringLiteral("Select * from xxCODE WHERE upper(CodeType) = ? AND Code = ?")
                                           : QStringLiteral("Select * from xxCODE WHERE CodeType = ? AND Code = ?"),
                                        {pg ? trimSpaces(codeType).toUpper() : trimSpaces(codeType), trimSpaces(code)});
        if (rs.eof()) return false;
        dscp = rs.text(QStringLiteral("Dscp"));
        // remark is optional; without it only dscp is written.
        if (remark) *remark = rs.text(QStringLiteral("Remark"));
        return true;
    }, false);
}

QString getCodeRemark(const QString& codeType, const QString& code) {
    return trapped(QStringLiteral("getCodeRemark"), [&] {
        RecordSet rs = requireConnection().query(QStringLiteral("Select * from xxCODE WHERE CodeType = ? AND Code = ?"),
                                        {trimSpaces(codeType), trimSpaces(code)});
        return rs.eof() ? QString() : rs.text(QStringLiteral("Remark"));
    }, {});
}

bool SetXXCode(const QString& codeType, const QString& code, const QString& dscp, const QString& remarkOrKeyword) {
    return trappedLogged(QStringLiteral("SetXXCode"), [&] {
        DbConnection& db = requireConnection();
        const QString t = trimSpaces(codeType), c = trimSpaces(code), d = trimSpaces(dscp);
        const QString insert = QStringLiteral("INSERT INTO xxCODE (CodeType, Code, Dscp, Remark , FileDate) VALUES ( ? , ? , ? , ? , ") +
                               SQLNow + QStringLiteral(")");
        // The keywords are compared untrimmed and in exact case, so " ADD" or "add" is stored as a
        // remark.
        if (remarkOrKeyword == QLatin1String("XXX")) {
            // Deletes only when the description matches too, and returns true whether or not a row
            // was removed.
            db.execute(QStringLiteral("Delete From xxCODE WHERE CodeType = ? And Code = ? And Dscp = ?"), {t, c, d});
            return true;
        }
        if (remarkOrKeyword == QLatin1String("ADD")) return db.execute(insert, {t, c, d, QString()}) > 0;
        const QString r = trimSpaces(remarkOrKeyword);
        if (db.execute(QStringLiteral("Update xxCode Set Dscp = ? , Remark = ? , UpdDate = ") + SQLNow +
                           QStringLiteral(" WHERE CodeType = ? And Code = ?"),
                       {d, r, t, c}) > 0)
            return true;
        // The insert text built above serves both the ADD branch, with an empty remark, and this
        // fallback, with the trimmed remark.
        return db.execute(insert, {t, c, d, r}) > 0;
    }, false);
}

} // namespace qdx
