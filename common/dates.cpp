/*
 * Date routines of the suite. They build SQL date literals by the DateQuote dialect, show and read
 * dates under the Calendar setting, convert between ROC and Gregorian text, and give the Chinese
 * weekday. Every routine first turns its input into a QDateTime with dateValueOf. The ROC routines
 * go through rocDateOf, which shows error 13 under the caller's own name for a non-date and then
 * yields an empty text.
 */
#include "common/dates.h"

#include "core/clock.h"
#include "common/date_value.h"
#include "common/dialect.h"
#include "common/format.h"
#include "common/format_settings.h"
#include "core/log.h"
#include "core/run_error.h"

namespace qdx {
namespace {

bool allDigits(const QString& s) {
    if (s.isEmpty()) return false;
    for (QChar c : s)
        if (c < u'0' || c > u'9') return false;
    return true;
}

// Year, month and day texts made into "YYYY/MM/DD" when they form a valid date.
QString validDateText(int year, const QString& month, const QString& day) {
    // toInt would turn non-digits into 0, so they are rejected first. QDate's validity test then
    // rejects days such as 2/30.
    if (!allDigits(month) || !allDigits(day)) return QString();
    const QDate d(year, month.toInt(), day.toInt());
    return d.isValid() ? d.toString(QStringLiteral("yyyy/MM/dd")) : QString();
}

// The date of a value for the ROC routines; a non-date is a failure that the
// routine reports under its own name.
QDate rocDateOf(const QVariant& value, const char* procedure) {
    const auto dt = dateValueOf(value);
    if (!dt) {
        // The invalid QDate returned here makes every rocDate helper below give "".
        ShowError(QString::fromLatin1(procedure), RunError{13, describeError(13)});
        return QDate();
    }
    return dt->date();
}

// For 13 June 2023, rocYear gives "112" and "MMdd" gives "0613", so the result is "1120613".
QString rocDate6(const QDate& d) { return d.isValid() ? rocYear(d.year()) + d.toString(QStringLiteral("MMdd")) : QString(); }
QString rocDate8(const QDate& d) { return d.isValid() ? rocYear(d.year()) + d.toString(QStringLiteral("/MM/dd")) : QString(); }
QString rocDate12(const QDate& d) {
    return d.isValid() ? rocYear(d.year()) + QStringLiteral("年") + twoDigits(d.month()) + QStringLiteral("月") + twoDigits(d.day()) + QStringLiteral("日")
                       : QString();
}

} // namespace

QString QuotDate(const QVariant& value, const QString& provider) { return QuotDate(value, provider, DateQuote); }

QString QuotDate(const QVariant& value, const QString& provider, const QString& dateQuote) {
    const auto dt = dateValueOf(value);
    if (!dt) return QStringLiteral("NULL");
    const QString slashed = dt->toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    const QString toDate = QStringLiteral("TO_DATE('") + slashed + QStringLiteral("','YYYY/MM/DD HH24:MI:SS')");
    // The TO_DATE form wins over the delimiter argument when the provider is MSDAORA.
    if (provider == QLatin1String("MSDAORA") || dateQuote == QLatin1String("TO_DATE")) return toDate;
    if (dateQuote == QLatin1String("'")) {
        QString iso = dt->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // With "'", a midnight time is dropped: 13 June 2023 at 00:00:00 gives '2023-06-13'. Any
        // other time keeps it.
        if (iso.endsWith(QLatin1String("00:00:00"))) iso = iso.left(10);
        return u'\'' + iso + u'\'';
    }
    // Any other delimiter wraps the slashed form: with "#" the result is #2023/06/13 00:00:00#.
    return dateQuote + slashed + dateQuote;
}

QString DBDateDisp(const QVariant& value, const QString& code) {
    const auto dt = dateValueOf(value);
    if (!dt) return QString();
    const QDate d = dt->date();
    // An empty code falls back to the Calendar setting, and a code not matched below is passed to
    // FormatDate as it is.
    const QString c = code.isEmpty() ? Calendar : code;
    const QString& sep = DateSep;
    if (c == QLatin1String("CCMMDD")) return rocYear(d.year()) + twoDigits(d.month()) + twoDigits(d.day());
    if (c == QLatin1String("YYYY/MM")) return FormatDate(d, QStringLiteral("yyyy/mm"));
    if (c == QLatin1String("YYMMDD")) return FormatDate(d, QStringLiteral("yymmdd"));
    if (c == QLatin1String("CC/MM/DD")) return rocYear(d.year()) + sep + twoDigits(d.month()) + sep + twoDigits(d.day());
    if (c == QLatin1String("YYYY/MM/DD"))
        return QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0')) + sep + twoDigits(d.month()) + sep + twoDigits(d.day());
    if (c == QLatin1String("YY/MM/DD")) return twoDigits(d.year() % 100) + sep + twoDigits(d.month()) + sep + twoDigits(d.day());
    return FormatDate(d, c);
}

QString DBDateSave(const QString& text) {
    const QString t = text.trimmed();
    if (Calendar == QLatin1String("CC/MM/DD")) {
        // This branch takes "YY/MM/DD" with a two-digit ROC year: "99/06/13" gives 99 + 1911 =
        // 2010, so "2010/06/13". The characters at positions 2 and 5 are not checked.
        if (text.size() != 8) return QString();
        if (!allDigits(t.left(2))) return QString();
        return validDateText(t.left(2).toInt() + 1911, t.mid(3, 2), t.right(2));
    }
    if (Calendar == QLatin1String("YYYY/MM/DD") || Calendar == QLatin1String("YYYY-MM-DD") ||
        Calendar == QLatin1String("yyyy-MM-dd") || Calendar == QLatin1String("yyyy-MM-DD")) {
        // Gregorian calendars need exactly ten characters that dateValueOf parses as a date, and
        // the trimmed text is returned unchanged.
        if (text.size() != 10 || !IsDate(t)) return QString();
        return t;
    }
    // Any other calendar takes a two-digit Gregorian year: "23/06/13" becomes "2023/06/13" if it
    // parses as a date, else "".
    const QString full = QStringLiteral("20") + t;
    return IsDate(full) ? full : QString();
}

QString dateAddSep(const QString& digits) {
    if (digits.contains(DateSep)) return digits;
    // Six characters split 2-2-2 and eight split 4-2-2: "20230613" with "/" gives "2023/06/13".
    // The characters are not checked as digits.
    if (digits.size() == 6) return digits.left(2) + DateSep + digits.mid(2, 2) + DateSep + digits.right(2);
    if (digits.size() == 8) return digits.left(4) + DateSep + digits.mid(4, 2) + DateSep + digits.right(2);
    return QString();
}

QString ROCDateToAD(const QString& rocDate) {
    const QString& t = rocDate;
    // Nine characters read as "YYY/MM/DD" ("112/06/13" gives "2023/06/13"), and eight as
    // "YY/MM/DD" ("99/06/13" gives "2010/06/13").
    if (t.size() == 9) {
        if (!allDigits(t.left(3))) return QString();
        return validDateText(t.left(3).toInt() + 1911, t.mid(4, 2), t.right(2));
    }
    if (t.size() == 8) {
        if (!allDigits(t.left(2))) return QString();
        return validDateText(t.left(2).toInt() + 1911, t.mid(3, 2), t.right(2));
    }
    return QString();
}

QString ROCDate6() { return rocDate6(Today()); }
QString ROCDate6(const QVariant& value) { return rocDate6(rocDateOf(value, "ROCDate6")); }
// ROCSDate gives the same text as ROCDate6.
QString ROCSDate() { return rocDate6(Today()); }
QString ROCSDate(const QVariant& value) { return rocDate6(rocDateOf(value, "ROCSDate")); }
QString ROCDate8() { return rocDate8(Today()); }
QString ROCDate8(const QVariant& value) { return rocDate8(rocDateOf(value, "ROCDate8")); }
QString ROCDate12() { return rocDate12(Today()); }
QString ROCDate12(const QVariant& value) {
    // A null or invalid value gets the blank template before rocDateOf, so no error is shown for
    // it.
    if (value.isNull() || !value.isValid()) return QStringLiteral("  年  月  日");
    return rocDate12(rocDateOf(value, "ROCDate12"));
}

QString CWeekDay(const QVariant& value) {
    const auto dt = dateValueOf(value);
    if (!dt) return QString();
    static const char16_t names[] = u"一二三四五六日";
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, so subtracting 1 indexes the seven
    // characters from 0.
    return QString(QChar(names[dt->date().dayOfWeek() - 1]));
}

} // namespace qdx
