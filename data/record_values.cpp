/*
 * Turns a record's slot values into values bound to SQL parameters, one helper per SqlForm, with
 * slotValue picking the helper for a column's form. Empty slots become 0 for numbers, empty text
 * for text, and a NULL typed as a string for dates and days. onDayTerm and onDayValues are used
 * together: the term's two placeholders take the day and the next day as a half-open range.
 * statementForLog shows the values as DbConnection::bindable turns them, for logging.
 */
#include "data/record_values.h"

#include "common/date_value.h"
#include "core/run_error.h"
#include "common/strings.h"
#include "core/val.h"
#include "data/connection.h"
#include "data/dialect.h"

#include <QDate>
#include <QDateTime>

#include <cmath>

namespace qdx {

namespace {

// Only an invalid value, a NULL, or a string of blanks counts as empty; an int 0 or a bool false
// is not.
bool isEmptySlot(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return true;
    return v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty();
}

// Whole doubles below 9e15 become qint64, so 12.0 binds as 12 while 12.5 stays a double; the bound
// keeps the cast inside qint64 and below 2^53, where a double still holds every whole number
// exactly.
QVariant wholeOrReal(double d) {
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e15) return QVariant(static_cast<qint64>(d));
    return QVariant(d);
}

} // namespace

QVariant numberValue(const QVariant& v, const QString& column) {
    if (isEmptySlot(v)) return QVariant(qint64(0));
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort:
        return QVariant(v.toLongLong());
    case QMetaType::Double: case QMetaType::Float:
        // NaN and infinities leave the switch and reach the type-mismatch error.
        if (!std::isfinite(v.toDouble())) break;
        return wholeOrReal(v.toDouble());
    case QMetaType::Bool:
        // True gives -1 and false 0.
        return QVariant(qint64(v.toBool() ? -1 : 0));
    default: {
        const QString text = v.toString().trimmed();
        // Text is trimmed first, so " 3.0 " passes IsNumeric, Val reads 3.0, and wholeOrReal gives
        // qint64 3.
        if (IsNumeric(text)) return wholeOrReal(Val(text));
        break;
    }
    }
    // Reached by a non-finite double or a text IsNumeric rejects; the message names the column and
    // quotes the raw value.
    throw QdxError(13, QStringLiteral("Type mismatch: %1 is not a number (\"%2\")").arg(column, v.toString()));
}

QVariant textValue(const QVariant& v) {
    QString text = (v.isValid() && !v.isNull()) ? trimSpaces(v.toString()) : QString();
    if (text.isNull()) text = QStringLiteral("");   // a null text would bind as NULL
    return QVariant(text);
}

QDate dateOf(const QVariant& v) {
    const std::optional<QDateTime> dt = dateValueOf(v);
    return dt ? dt->date() : QDate();
}

QVariant dateValue(const QVariant& v) {
    const std::optional<QDateTime> dt = dateValueOf(v);
    // A null QVariant of string type, so the parameter binds as NULL.
    if (!dt) return QVariant(QMetaType::fromType<QString>());
    return QVariant(*dt);
}

QVariant dayValue(const QVariant& v) {
    const QDate d = dateOf(v);
    if (!d.isValid()) return QVariant(QMetaType::fromType<QString>());
    return QVariant(d);
}

QString onDayTerm(const QString& column) {
    return QStringLiteral("(%1 >= ? AND %1 < ?)").arg(column);
}

QVariantList onDayValues(const QVariant& day) {
    const QDate d = dateOf(day);
    // When the value names no day, both bounds are dayValue's NULL, and a comparison with NULL
    // matches no row.
    if (!d.isValid()) return {dayValue(day), dayValue(day)};
    // For day D the values are D and D+1, so a date-and-time late in D passes ">= D AND < D+1",
    // and so does a date alone.
    return {QVariant(d), QVariant(d.addDays(1))};
}

QVariant slotValue(const QVariant& v, SqlForm form, const QString& column) {
    switch (form) {
    case SqlForm::Number: return numberValue(v, column);
    case SqlForm::Date: return dateValue(v);
    case SqlForm::Day: return dayValue(v);
    case SqlForm::Text: break;
    }
    // Text is also the fallback after the switch.
    return textValue(v);
}

QString sqlNowOf(const DbConnection& conn) {
    // The dialect is looked up from the provider and the connection string together.
    return dialectValues(dialectKey(conn.provider(), conn.connectionString())).sqlNow;
}

QString statementForLog(const QString& sql, const QVariantList& values) {
    QStringList shown;
    shown.reserve(values.size());
    for (const QVariant& v : values) {
        // Each value goes through bindable first, so the log shows what was bound: NULL as NULL,
        // strings quoted by QuotStr, anything else by toString.
        const QVariant b = DbConnection::bindable(v);
        if (b.isNull()) shown << QStringLiteral("NULL");
        else if (b.typeId() == QMetaType::QString) shown << QuotStr(b.toString());
        else shown << b.toString();
    }
    return sql + QStringLiteral(" [") + shown.join(QStringLiteral(", ")) + QLatin1Char(']');
}

} // namespace qdx
