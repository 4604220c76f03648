// Named system parameters (table xxPARAM) and code descriptions (table
// xxCODE), read on the shared connection with one query per call and no
// cache, so a change made on another station is seen at the next call.
//
// Found / not found: getParamValue is True only for a row whose value is not
// empty; a row with an empty value empties the caller's value, a missing row
// leaves the caller's default in place. The look-ups never raise: a failed
// query goes to the error file and gives the not-found result.
#pragma once

#include <QString>

namespace qdx {

// The value of parameter `id` into `value` (see above). On PostgreSQL the id
// is compared upper-cased on both sides.
bool getParamValue(const QString& id, QString& value);
// The value as text, empty when there is no row (compared as written).
QString ParamValue(const QString& id);
// Updates the value, or inserts the row when none changed.
bool SetParamValue(const QString& id, const QString& value);
// Upsert with a remark (the source mark of loaders and restores).
bool SetXXParam(const QString& id, const QString& value, const QString& remark);

// True for a parameter id that names a secret (it ends in "Pwd" or
// "Password", any letter case, blanks around it aside): its value is never
// logged, never written to a back-up or transfer file, and a load of such a
// file never empties it. INI keys and sections are judged by the same rule.
bool isSecretParamId(const QString& id);
// The fields of a row (the texts of a file line split at ",", or a row's
// values) as a log may show them: when a field names a secret parameter
// (isSecretParamId, its quotes and blanks aside), the first such field stays
// and every other field becomes "***"; otherwise a field that is a connection
// string loses its password items.
QStringList fieldsForLog(const QStringList& fields);

// The description (and, when asked for, the remark) of a code; True when the
// code exists, also for an empty description. On PostgreSQL the code type is
// compared upper-cased; the code never is.
bool getCodeDscp(const QString& codeType, const QString& code, QString& dscp, QString* remark = nullptr);
QString getCodeRemark(const QString& codeType, const QString& code);
// By the fourth argument: "XXX" deletes the code (True once the statement
// ran), "ADD" inserts it with an empty remark (True when a row was added),
// anything else updates description and remark or inserts the row.
bool SetXXCode(const QString& codeType, const QString& code, const QString& dscp, const QString& remarkOrKeyword);

} // namespace qdx
