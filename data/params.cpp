#include "data/params.h"

#include "core/log.h"
#include "core/run_error.h"
#include "common/strings.h"
#include "data/connection.h"
#include "data/dialect.h"

namespace qdx {

namespace {

bool isPg() { return DBType == QLatin1String("PG_SQL"); }

} // namespace

bool getParamValue(const QString& id, QString& value) {
    try {
        const bool pg = isPg();
        RecordSet rs = requireConnection().query(pg ? QStringLiteral("Select * from xxPARAM WHERE upper(ParamID) = ?")
                                           : QStringLiteral("Select * from xxPARAM WHERE ParamID = ?"),
                                        {pg ? trimSpaces(id).toUpper() : trimSpaces(id)});
        if (rs.eof()) return false;
        value = rs.text(QStringLiteral("ParamValue"));
        return !value.isEmpty();
    } catch (const QdxError& e) {
        LogError(QStringLiteral("getParamValue"), e.error());
        return false;
    }
}

QString ParamValue(const QString& id) {
    try {
        RecordSet rs = requireConnection().query(QStringLiteral("Select * from xxPARAM WHERE ParamID = ?"), {trimSpaces(id)});
        return rs.eof() ? QString() : rs.text(QStringLiteral("ParamValue"));
    } catch (const QdxError& e) {
        ShowError(QStringLiteral("ParamValue"), e.error());
        return {};
    }
}

bool SetParamValue(const QString& id, const QString& value) {
    try {
        DbConnection& db = requireConnection();
        const QString k = trimSpaces(id), v = trimSpaces(value);
        if (db.execute(QStringLiteral("Update xxPARAM Set ParamValue = ? , UpdDate = ") + SQLNow + QStringLiteral(" WHERE ParamID = ?"),
                       {v, k}) > 0)
            return true;
        return db.execute(QStringLiteral("INSERT INTO xxPARAM (ParamID, ParamValue, FileDate) VALUES ( ? , ? , ") + SQLNow +
                              QStringLiteral(")"),
                          {k, v}) > 0;
    } catch (const QdxError& e) {
        ShowError(QStringLiteral("SetParamValue"), e.error());
        return false;
    }
}

bool SetXXParam(const QString& id, const QString& value, const QString& remark) {
    try {
        DbConnection& db = requireConnection();
        const QString k = trimSpaces(id), v = trimSpaces(value), r = trimSpaces(remark);
        if (db.execute(QStringLiteral("Update xxPARAM Set ParamValue = ? , Remark = ? , UpdDate = ") + SQLNow +
                           QStringLiteral(" WHERE ParamID = ?"),
                       {v, r, k}) > 0)
            return true;
        return db.execute(QStringLiteral("INSERT INTO xxPARAM (ParamID, ParamValue, Remark, FileDate) VALUES ( ? , ? , ? , ") +
                              SQLNow + QStringLiteral(")"),
                          {k, v, r}) > 0;
    } catch (const QdxError& e) {
        LogError(QStringLiteral("SetXXParam"), e.error());
        return false;
    }
}

bool getCodeDscp(const QString& codeType, const QString& code, QString& dscp, QString* remark) {
    try {
        const bool pg = isPg();
        RecordSet rs = requireConnection().query(pg ? QStringLiteral("Select * from xxCODE WHERE upper(CodeType) = ? AND Code = ?")
                                           : QStringLiteral("Select * from xxCODE WHERE CodeType = ? AND Code = ?"),
                                        {pg ? trimSpaces(codeType).toUpper() : trimSpaces(codeType), trimSpaces(code)});
        if (rs.eof()) return false;
        dscp = rs.text(QStringLiteral("Dscp"));
        if (remark) *remark = rs.text(QStringLiteral("Remark"));
        return true;
    } catch (const QdxError& e) {
        ShowError(QStringLiteral("getCodeDscp"), e.error());
        return false;
    }
}

QString getCodeRemark(const QString& codeType, const QString& code) {
    try {
        RecordSet rs = requireConnection().query(QStringLiteral("Select * from xxCODE WHERE CodeType = ? AND Code = ?"),
                                        {trimSpaces(codeType), trimSpaces(code)});
        return rs.eof() ? QString() : rs.text(QStringLiteral("Remark"));
    } catch (const QdxError& e) {
        ShowError(QStringLiteral("getCodeRemark"), e.error());
        return {};
    }
}

bool SetXXCode(const QString& codeType, const QString& code, const QString& dscp, const QString& remarkOrKeyword) {
    try {
        DbConnection& db = requireConnection();
        const QString t = trimSpaces(codeType), c = trimSpaces(code), d = trimSpaces(dscp);
        const QString insert = QStringLiteral("INSERT INTO xxCODE (CodeType, Code, Dscp, Remark , FileDate) VALUES ( ? , ? , ? , ? , ") +
                               SQLNow + QStringLiteral(")");
        if (remarkOrKeyword == QLatin1String("XXX")) {
            db.execute(QStringLiteral("Delete From xxCODE WHERE CodeType = ? And Code = ? And Dscp = ?"), {t, c, d});
            return true;
        }
        if (remarkOrKeyword == QLatin1String("ADD")) return db.execute(insert, {t, c, d, QString()}) > 0;
        const QString r = trimSpaces(remarkOrKeyword);
        if (db.execute(QStringLiteral("Update xxCode Set Dscp = ? , Remark = ? , UpdDate = ") + SQLNow +
                           QStringLiteral(" WHERE CodeType = ? And Code = ?"),
                       {d, r, t, c}) > 0)
            return true;
        return db.execute(insert, {t, c, d, r}) > 0;
    } catch (const QdxError& e) {
        LogError(QStringLiteral("SetXXCode"), e.error());
        return false;
    }
}

} // namespace qdx
