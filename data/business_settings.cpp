/*
 * Keeps the process-wide business settings in one function-local static, handing out copies and
 * replacing them whole. It also reads one parameter-table value on the shared connection and shows
 * an OK/Cancel box. The read needs an open shared connection; without one, the failure is logged
 * and the value counts as not found.
 */
#include "data/business_settings.h"

#include "common/log.h"
#include "common/run_error.h"
#include "common/ui.h"
#include "data/connection.h"
#include "data/dialect.h"

namespace qdx {

namespace {
BusinessSettings& held() {
    static BusinessSettings s;
    return s;
}
} // namespace

BusinessSettings businessSettings() { return held(); }

void setBusinessSettings(const BusinessSettings& s) { held() = s; }

std::optional<QString> businessParam(const QString& key) {
    try {
        DbConnection& conn = requireConnection();
        const bool pg = conn.dbType() == QLatin1String("PG_SQL");
        // On PostgreSQL both the stored ID and the key are upper-cased, so a row is found whatever
        // the case of either.
        RecordSet rs = conn.query(pg ? QStringLiteral("SELECT ParamValue FROM xxPARAM WHERE upper(ParamID) = ?")
                                        : QStringLiteral("SELECT ParamValue FROM xxPARAM WHERE ParamID = ?"),
                                     {pg ? key.toUpper() : key});
        if (rs.eof()) return std::nullopt;
        const QString value = rs.text(QStringLiteral("ParamValue"));
        if (value.isEmpty()) return std::nullopt;
        return value;
    } catch (const QdxError& e) {
        // A failed connection or query is logged under getParamValue and reported like a missing
        // row.
        LogError(QStringLiteral("getParamValue"), e.error());
    }
    return std::nullopt;
}

void showConfirmation(const QString& text) { MsgBox(text, vbOKCancel, QString()); }

} // namespace qdx
