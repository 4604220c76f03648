/*
 * Turns a QVariant into an optional QDateTime. Valid QDateTime, QDate and QTime values pass
 * through, and text is parsed against fixed date-time, date and time forms, in that order. A date
 * alone gets midnight, a time alone gets zeroDate(), and anything else gives nothing. Also writes
 * two-digit numbers and ROC years.
 */
#include "common/date_value.h"

#include <QRegularExpression>
#include <QStringList>

namespace qdx {
namespace {

// Forms accepted for texts; Qt validates the day against the month.
const QStringList& dateTimeForms() {
    static const QStringList forms = {
        QStringLiteral("yyyy/M/d H:m:s"), QStringLiteral("yyyy-M-d H:m:s"), QStringLiteral("yyyy-M-dTH:m:s"),
        QStringLiteral("yyyy/M/d H:m"),   QStringLiteral("yyyy-M-d H:m"),
    };
    return forms;
}
const QStringList& dateForms() {
    static const QStringList forms = {QStringLiteral("yyyy/M/d"), QStringLiteral("yyyy-M-d")};
    return forms;
}
const QStringList& timeForms() {
    static const QStringList forms = {QStringLiteral("H:m:s"), QStringLiteral("H:m")};
    return forms;
}

std::optional<QDateTime> parseText(const QString& raw) {
    QString t = raw.trimmed();
    // Fractions of a second (database time stamps as text) are dropped.
    static const QRegularExpression fraction(QStringLiteral("(:\\d{1,2})\\.\\d+$"));
    // For example "2023-06-13 14:05:09.123" becomes "2023-06-13 14:05:09". The capture group puts
    // the seconds back.
    t.replace(fraction, QStringLiteral("\\1"));
    // Texts that are empty or longer than 40 characters are rejected before any form is tried.
    if (t.isEmpty() || t.size() > 40) return std::nullopt;
    // Digits only (or a number) is never a date: "20230613" is a number.
    if (!t.contains(u'/') && !t.contains(u'-') && !t.contains(u':')) return std::nullopt;
    // fromString must match the whole text, so "2023/6/13" fails every date-time form and is then
    // taken by a date form.
    for (const QString& f : dateTimeForms()) {
        const QDateTime dt = QDateTime::fromString(t, f);
        if (dt.isValid()) return dt;
    }
    for (const QString& f : dateForms()) {
        const QDate d = QDate::fromString(t, f);
        if (d.isValid()) return QDateTime(d, QTime(0, 0));
    }
    for (const QString& f : timeForms()) {
        const QTime tm = QTime::fromString(t, f);
        if (tm.isValid()) return QDateTime(zeroDate(), tm);
    }
    return std::nullopt;
}

} // namespace

QString twoDigits(int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

QString rocYear(int year) {
    const int roc = year - 1911;
    // twoDigits pads but never cuts, so 2023 gives "112". Years before 1912 give a minus sign and
    // the size: 1900 gives "-11".
    return roc < 0 ? QStringLiteral("-") + twoDigits(-roc) : twoDigits(roc);
}

std::optional<QDateTime> dateValueOf(const QVariant& value) {
    // Only these four types can be dates. A number is never a date, and an invalid value of a date
    // type gives nothing rather than a zero date.
    switch (value.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        if (dt.isValid()) return dt;
        return std::nullopt;
    }
    case QMetaType::QDate: {
        const QDate d = value.toDate();
        if (d.isValid()) return QDateTime(d, QTime(0, 0));
        return std::nullopt;
    }
    case QMetaType::QTime: {
        const QTime t = value.toTime();
        if (t.isValid()) return QDateTime(zeroDate(), t);
        return std::nullopt;
    }
    case QMetaType::QString:
        return parseText(value.toString());
    default:
        return std::nullopt;
    }
}

} // namespace qdx
