/*
 * Turns numbers, dates, booleans and texts into display text under format codes of the suite's
 * Format: up to four sections split at ";", named formats such as "Standard", digit and text
 * placeholders, and date letters. Numbers are first rewritten as decimal digit strings of 15
 * significant digits and rounded on those digits, so neither rounding nor digit placement ever
 * sees binary noise. Format chooses the path by the value's type; FormatNumber picks a section by
 * sign and zero and hands it to applyNumberSection; FormatDate and formatNumberValue cross between
 * dates and day serials counted from zeroDate. Date codes are cut into tokens on every call, with
 * "m" turned into minutes next to hours or seconds.
 */
#include "common/format.h"

#include "common/date_value.h"
#include "common/format_settings.h"
#include "core/val.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace qdx {
namespace {

// ---------------------------------------------------------------- decimals

// A magnitude as decimal digits, taken to 15 significant digits so that
// binary noise (1.005 is 1.00499999...) never decides a rounding.
struct Decimal {
    QByteArray whole;  // no leading zeros; empty for 0
    QByteArray frac;   // no trailing zeros
};

// Expects a non-negative magnitude, since a sign would sit where the first digit is taken. "%.14e"
// gives one digit, the point and 14 more. Example: 1234.5 prints as 1.23450000000000e+03, exponent
// 3, so whole "1234" and frac "5"; 0.0123 has exponent -2, so frac "0" + "123000..." trimmed to
// "0123". Zero, infinities and NaN give both parts empty.
Decimal toDecimal(double magnitude) {
    Decimal d;
    if (magnitude == 0.0 || !std::isfinite(magnitude)) return d;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", magnitude);
    const QByteArray s(buf);
    const qsizetype ePos = s.indexOf('e');
    QByteArray digits = s.left(ePos);
    digits.remove(1, 1);  // the point after the first digit
    const int exp = s.mid(ePos + 1).toInt();
    if (exp >= 0) {
        while (digits.size() < exp + 1) digits.append('0');
        d.whole = digits.left(exp + 1);
        d.frac = digits.mid(exp + 1);
    } else {
        d.frac = QByteArray(-exp - 1, '0') + digits;
    }
    while (!d.whole.isEmpty() && d.whole.front() == '0') d.whole.remove(0, 1);
    while (!d.frac.isEmpty() && d.frac.back() == '0') d.frac.chop(1);
    return d;
}

// Rounds half away from zero to `places` fraction digits; the fraction comes
// back with exactly `places` digits.
void roundDecimal(Decimal& d, int places) {
    // The one digit after the last kept place decides, half away from zero. Example: whole "9",
    // frac "995", two places: the third digit is 5, the kept "999" carries to "1000", giving whole
    // "10" and frac "00". With 0 places and 0.5, whole and kept fraction are empty, so the carry
    // prepends "1" and the result is 1.
    if (d.frac.size() > places) {
        const bool up = d.frac.at(places) >= '5';
        d.frac.truncate(places);
        if (up) {
            QByteArray all = d.whole + d.frac;
            qsizetype i = all.size() - 1;
            while (i >= 0 && all[i] == '9') { all[i] = '0'; --i; }
            if (i >= 0) all[i] = static_cast<char>(all[i] + 1);
            else all.prepend('1');
            d.whole = all.left(all.size() - places);
            d.frac = all.right(places);
        }
    }
    while (d.frac.size() < places) d.frac.append('0');
    while (!d.whole.isEmpty() && d.whole.front() == '0') d.whole.remove(0, 1);
}

// An empty fraction counts as zero, so a value rounded to nothing is zero here.
bool isZero(const Decimal& d) {
    return d.whole.isEmpty() && std::all_of(d.frac.begin(), d.frac.end(), [](char c) { return c == '0'; });
}

// ------------------------------------------------------------------ tokens

// Splits a code into its sections at ";" outside quotes and escapes.
QStringList splitSections(const QString& code) {
    // The result always holds at least one section, possibly empty, and FormatNumber relies on
    // that. A backslash keeps both itself and the next character in the section. Example:
    // "#,##0;(#,##0);\"none\"" gives three sections.
    QStringList out;
    QString cur;
    bool quoted = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == u'"') quoted = !quoted;
        if (c == u'\\' && !quoted && i + 1 < code.size()) { cur.append(c).append(code[++i]); continue; }
        if (c == u';' && !quoted) { out.append(cur); cur.clear(); continue; }
        cur.append(c);
    }
    out.append(cur);
    return out;
}

// Calls f(char) for every character outside quotes and escapes.
template <typename F>
void forEachCodeChar(const QString& code, F f) {
    // A backslash skips itself and the character after it; text between quotes is skipped whole,
    // so the letters of quoted words never count as code.
    bool quoted = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == u'"') { quoted = !quoted; continue; }
        if (quoted) continue;
        if (c == u'\\') { ++i; continue; }
        f(c);
    }
}

// Any 0 or # outside quotes makes a number code, whatever other letters it holds.
bool isNumberCode(const QString& code) {
    bool yes = false;
    forEachCodeChar(code, [&](QChar c) { if (c == u'0' || c == u'#') yes = true; });
    return yes;
}

bool isStringCode(const QString& code) {
    bool yes = false;
    forEachCodeChar(code, [&](QChar c) { if (c == u'@' || c == u'&') yes = true; });
    return yes && !isNumberCode(code);
}

// Any of the letters y, m, d, h, n, s, w, q, c or t in any case counts, so unquoted literal words
// holding one of them also make a date code.
bool isDateCode(const QString& code) {
    if (isNumberCode(code) || isStringCode(code)) return false;
    bool yes = false;
    forEachCodeChar(code, [&](QChar c) {
        switch (c.toLower().unicode()) {
        case 'y': case 'm': case 'd': case 'h': case 'n': case 's':
        case 'w': case 'q': case 'c': case 't':
            yes = true;
            break;
        default:
            break;
        }
    });
    return yes;
}

// Named formats of the suite's Format.
QString namedCode(const QString& code) {
    // Names are matched trimmed and without case; an unknown code comes back exactly as given,
    // untrimmed.
    const QString k = code.trimmed().toLower();
    if (k == u"fixed") return QStringLiteral("0.00");
    if (k == u"standard") return QStringLiteral("#,##0.00");
    if (k == u"percent") return QStringLiteral("0.00%");
    if (k == u"short date") return QStringLiteral("yyyy/mm/dd");
    if (k == u"long date") return QStringLiteral("yyyy\"年\"m\"月\"d\"日\"");
    if (k == u"short time") return QStringLiteral("hh:nn");
    if (k == u"long time") return QStringLiteral("hh:nn:ss");
    return code;
}

bool isGeneralName(const QString& code, const char* name) {
    return code.trimmed().compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// ------------------------------------------------------------------ numbers

enum class NTok { Lit, Zero, Hash, Point, Comma, Percent };
// text is filled only for literals and the percent sign.
struct NumToken { NTok kind; QString text; };

// Only the first "." is the decimal point; later ones are literals. An unclosed quote takes the
// rest of the section as literal, and a backslash at the very end is dropped.
QList<NumToken> numberTokens(const QString& section) {
    QList<NumToken> toks;
    bool point = false;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (c == u'\\') {
            if (i + 1 < section.size()) toks.append({NTok::Lit, QString(section[++i])});
        } else if (c == u'"') {
            const qsizetype end = section.indexOf(u'"', i + 1);
            const qsizetype stop = end < 0 ? section.size() : end;
            toks.append({NTok::Lit, section.mid(i + 1, stop - i - 1)});
            i = stop;
        } else if (c == u'0') {
            toks.append({NTok::Zero, {}});
        } else if (c == u'#') {
            toks.append({NTok::Hash, {}});
        } else if (c == u'.' && !point) {
            toks.append({NTok::Point, {}});
            point = true;
        } else if (c == u',') {
            toks.append({NTok::Comma, {}});
        } else if (c == u'%') {
            toks.append({NTok::Percent, QStringLiteral("%")});
        } else {
            toks.append({NTok::Lit, QString(c)});
        }
    }
    return toks;
}

bool isDigitTok(const NumToken& t) { return t.kind == NTok::Zero || t.kind == NTok::Hash; }

// One section applied to a magnitude; the caller decides the sign.
QString applyNumberSection(const QString& section, double magnitude, bool& shownZero) {
    const QList<NumToken> toks = numberTokens(section);
    qsizetype pointIdx = -1;
    for (qsizetype i = 0; i < toks.size(); ++i)
        if (toks[i].kind == NTok::Point) { pointIdx = i; break; }
    const qsizetype intEnd = pointIdx >= 0 ? pointIdx : toks.size();

    int nInt = 0, nFrac = 0, firstZero = -1, percents = 0;
    qsizetype firstIntDigit = -1, lastIntDigit = -1;
    QList<NTok> fracKinds;
    for (qsizetype i = 0; i < toks.size(); ++i) {
        const NumToken& t = toks[i];
        if (t.kind == NTok::Percent) ++percents;
        if (!isDigitTok(t)) continue;
        if (i < intEnd) {
            // firstZero is the position of the first 0 among the integer placeholders; the
            // placeholders from there on always show a digit.
            if (t.kind == NTok::Zero && firstZero < 0) firstZero = nInt;
            if (firstIntDigit < 0) firstIntDigit = i;
            lastIntDigit = i;
            ++nInt;
        } else {
            fracKinds.append(t.kind);
            ++nFrac;
        }
    }
    // A comma between integer digits groups thousands; commas after the last
    // integer digit scale by a thousand each; a comma before any digit is text.
    bool grouping = false;
    int scaling = 0;
    for (qsizetype i = 0; i < intEnd; ++i) {
        if (toks[i].kind != NTok::Comma || firstIntDigit < 0 || i < firstIntDigit) continue;
        if (i < lastIntDigit) grouping = true;
        else ++scaling;
    }

    // Each % multiplies by 100 and each scaling comma divides by 1000, before rounding. Example:
    // 0.1234 under "0.0%" becomes 12.34, rounded to one place "12.3", printed as "12.3%"; "0,,"
    // divides by 1000000.
    double scaled = magnitude * std::pow(100.0, percents) / std::pow(1000.0, scaling);
    Decimal d = toDecimal(scaled);
    roundDecimal(d, nFrac);
    shownZero = isZero(d);

    QByteArray S = d.whole;
    // Example: 5 under "000" has minInt 3 and shows "005"; under "#,##0" minInt is 1, so 0 still
    // shows "0".
    const int minInt = firstZero >= 0 ? nInt - firstZero : 0;
    while (S.size() < minInt) S.prepend('0');
    const qsizetype L = S.size();

    QString out;
    // A comma follows a digit when the number of digits to its right is a positive multiple of
    // three, so "1234567" is printed 1,234,567.
    auto emitDigit = [&](qsizetype j) {
        out.append(QChar::fromLatin1(S[j]));
        const qsizetype r = L - 1 - j;
        if (grouping && r > 0 && r % 3 == 0) out.append(u',');
    };

    // Trailing # places whose digit is 0 are dropped, stopping at a 0 place or a non-zero digit.
    // Example: 1.5 under "0.0#" rounds to frac "50" and prints "1.5". The fraction was rounded to
    // exactly nFrac digits, so every index read here exists.
    int keep = nFrac;
    while (keep > 0 && fracKinds[keep - 1] == NTok::Hash && d.frac[keep - 1] == '0') --keep;

    int intPh = 0, fracPh = 0;
    for (qsizetype i = 0; i < toks.size(); ++i) {
        const NumToken& t = toks[i];
        switch (t.kind) {
        case NTok::Lit:
        case NTok::Percent:
            out.append(t.text);
            break;
        case NTok::Comma:
            // Commas before the first digit placeholder print as text; grouping commas come from
            // emitDigit and scaling commas print nothing.
            if (firstIntDigit < 0 || i < firstIntDigit) out.append(u',');
            break;
        case NTok::Point:
            // With no integer placeholder, as in ".00", the integer digits go before the point;
            // for 0.5 they are empty, giving ".50".
            if (nInt == 0)
                for (qsizetype j = 0; j < L; ++j) emitDigit(j);
            out.append(u'.');
            break;
        case NTok::Zero:
        case NTok::Hash:
            if (i < intEnd) {
                const int ph = intPh++;
                if (ph == 0) {
                    // The first placeholder takes every digit the later ones cannot hold. Example:
                    // S "12345" under "000" gives "123" here and then "4" and "5"; when S is
                    // shorter than the placeholders, the early ones emit nothing.
                    for (qsizetype j = 0; j < L - nInt + 1; ++j) emitDigit(j);
                } else {
                    const qsizetype j = L - nInt + ph;
                    if (j >= 0) emitDigit(j);
                }
            } else {
                const int ph = fracPh++;
                if (ph < keep) out.append(QChar::fromLatin1(d.frac[ph]));
            }
            break;
        }
    }
    return out;
}

// ------------------------------------------------------------------ texts

QString applyStringCode(const QString& code, const QString& value) {
    struct STok { bool placeholder; bool blank; QString text; };
    QList<STok> toks;
    bool leftToRight = false, lower = false, upper = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == u'@') toks.append({true, true, {}});
        else if (c == u'&') toks.append({true, false, {}});
        else if (c == u'!') leftToRight = true;
        else if (c == u'<') lower = true;
        else if (c == u'>') upper = true;
        else if (c == u'\\' && i + 1 < code.size()) toks.append({false, false, QString(code[++i])});
        else if (c == u'"') {
            const qsizetype end = code.indexOf(u'"', i + 1);
            const qsizetype stop = end < 0 ? code.size() : end;
            toks.append({false, false, code.mid(i + 1, stop - i - 1)});
            i = stop;
        } else toks.append({false, false, QString(c)});
    }
    QString text = value;
    if (lower) text = text.toLower();
    if (upper) text = text.toUpper();
    qsizetype n = 0;
    for (const STok& t : toks) n += t.placeholder ? 1 : 0;

    QString out;
    qsizetype ph = 0;
    const qsizetype extra = text.size() - n;
    for (const STok& t : toks) {
        if (!t.placeholder) { out.append(t.text); continue; }
        const qsizetype k = ph++;
        if (leftToRight) {
            if (k < text.size()) out.append(text[k]);
            else if (t.blank) out.append(u' ');
            if (k == n - 1 && extra > 0) out.append(text.mid(n));
        } else {
            if (k == 0 && extra > 0) out.append(text.left(extra));
            const qsizetype j = extra + k;
            if (j >= 0) out.append(text[j]);
            else if (t.blank) out.append(u' ');
        }
    }
    return out;
}

// ------------------------------------------------------------------ dates

enum class DTok { Lit, Year4, Year2, DayOfYear, Month, Month2, MonthShort, MonthLong, Day, Day2,
                  DayShort, DayLong, ShortDate, LongDate, Hour, Hour2, Minute, Minute2, Second,
                  Second2, AmPm, Weekday, Week, Quarter, RocYear, General, LongTime };
// text is filled for literals and for AM/PM markers, whose spelling decides the marker's case.
struct DateToken { DTok kind; QString text; };

// Counts the characters from i on that equal the letter when lowered.
qsizetype runLength(const QString& code, qsizetype i, QChar lower) {
    qsizetype n = 0;
    while (i + n < code.size() && code[i + n].toLower() == lower) ++n;
    return n;
}

// Letters repeat into one token: "yyyy" or more is the four-digit year, "yy" the two-digit year,
// "y" the day of the year, and "yyy" both of the last two, so 1 February 2024 under "yyy" gives
// "2432". Runs of d above six stay the long date, "q" and "c" are taken one or two at a time, and
// "t" counts only as "ttttt"; a letter with no rule becomes a literal.
QList<DateToken> dateTokens(const QString& code) {
    QList<DateToken> toks;
    for (qsizetype i = 0; i < code.size();) {
        const QChar c = code[i];
        const QChar lc = c.toLower();
        const QString rest = code.mid(i, 5);
        if (rest.compare(u"am/pm", Qt::CaseInsensitive) == 0) { toks.append({DTok::AmPm, rest}); i += 5; continue; }
        if (code.mid(i, 3).compare(u"a/p", Qt::CaseInsensitive) == 0) { toks.append({DTok::AmPm, code.mid(i, 3)}); i += 3; continue; }
        // "ampm" takes its marker text from the literal AM/PM, so it always prints upper case.
        if (code.mid(i, 4).compare(u"ampm", Qt::CaseInsensitive) == 0) { toks.append({DTok::AmPm, QStringLiteral("AM/PM")}); i += 4; continue; }
        if (c == u'\\') {
            if (i + 1 < code.size()) toks.append({DTok::Lit, QString(code[i + 1])});
            i += 2;
            continue;
        }
        if (c == u'"') {
            const qsizetype end = code.indexOf(u'"', i + 1);
            const qsizetype stop = end < 0 ? code.size() : end;
            toks.append({DTok::Lit, code.mid(i + 1, stop - i - 1)});
            i = stop + 1;
            continue;
        }
        const qsizetype n = runLength(code, i, lc);
        switch (lc.unicode()) {
        case 'y':
            if (n >= 4) toks.append({DTok::Year4, {}});
            else if (n == 3) { toks.append({DTok::Year2, {}}); toks.append({DTok::DayOfYear, {}}); }
            else if (n == 2) toks.append({DTok::Year2, {}});
            else toks.append({DTok::DayOfYear, {}});
            i += n;
            continue;
        case 'm':
            toks.append({n >= 4 ? DTok::MonthLong : n == 3 ? DTok::MonthShort : n == 2 ? DTok::Month2 : DTok::Month, {}});
            i += n;
            continue;
        case 'd': {
            static const DTok kinds[] = {DTok::Day, DTok::Day2, DTok::DayShort, DTok::DayLong, DTok::ShortDate, DTok::LongDate};
            toks.append({kinds[std::min<qsizetype>(n, 6) - 1], {}});
            i += n;
            continue;
        }
        case 'h': toks.append({n >= 2 ? DTok::Hour2 : DTok::Hour, {}}); i += n; continue;
        case 'n': toks.append({n >= 2 ? DTok::Minute2 : DTok::Minute, {}}); i += n; continue;
        case 's': toks.append({n >= 2 ? DTok::Second2 : DTok::Second, {}}); i += n; continue;
        case 'w': toks.append({n >= 2 ? DTok::Week : DTok::Weekday, {}}); i += n; continue;
        case 'q': toks.append({DTok::Quarter, {}}); i += 1; continue;
        case 'c':
            toks.append({n >= 2 ? DTok::RocYear : DTok::General, {}});
            i += n >= 2 ? 2 : 1;
            continue;
        case 't':
            if (n >= 5) { toks.append({DTok::LongTime, {}}); i += 5; continue; }
            break;
        default:
            break;
        }
        toks.append({DTok::Lit, QString(c)});
        ++i;
    }
    // "m" means minutes right after an hour or right before seconds.
    auto isHour = [](DTok k) { return k == DTok::Hour || k == DTok::Hour2; };
    auto isSecond = [](DTok k) { return k == DTok::Second || k == DTok::Second2; };
    for (qsizetype i = 0; i < toks.size(); ++i) {
        if (toks[i].kind != DTok::Month && toks[i].kind != DTok::Month2) continue;
        qsizetype p = i - 1;
        while (p >= 0 && toks[p].kind == DTok::Lit) --p;
        qsizetype q = i + 1;
        while (q < toks.size() && toks[q].kind == DTok::Lit) ++q;
        if ((p >= 0 && isHour(toks[p].kind)) || (q < toks.size() && isSecond(toks[q].kind)))
            toks[i].kind = toks[i].kind == DTok::Month ? DTok::Minute : DTok::Minute2;
    }
    return toks;
}

// A time of exactly midnight shows the date alone; a time on zeroDate itself shows the time alone.
QString generalDate(const QDateTime& dt) {
    const bool hasTime = dt.time() != QTime(0, 0);
    if (dt.date() == zeroDate() && hasTime) return dt.toString(QStringLiteral("HH:mm:ss"));
    QString s = dt.date().toString(QStringLiteral("yyyy/MM/dd"));
    if (hasTime) s += dt.time().toString(QStringLiteral(" HH:mm:ss"));
    return s;
}

QString applyDateCode(const QString& code, const QDateTime& dt) {
    static const char* const monthShort[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    static const char* const monthLong[] = {"January", "February", "March", "April", "May", "June", "July",
                                            "August", "September", "October", "November", "December"};
    static const char* const dayShort[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const dayLong[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

    const QList<DateToken> toks = dateTokens(code);
    // Any AM/PM marker anywhere in the code puts every hour token on the 12-hour clock, so 0 shows
    // 12 and 13 shows 1; the marker itself still reads the 24-hour hour.
    bool twelve = false;
    for (const DateToken& t : toks) twelve = twelve || t.kind == DTok::AmPm;
    const QDate d = dt.date();
    const QTime tm = dt.time();
    // Qt numbers Monday 1 to Sunday 7; the remainder makes Sunday 0, which indexes the name tables
    // and gives "w" the values 1 to 7 from Sunday.
    const int dow0 = d.dayOfWeek() % 7;  // 0 = Sunday
    int hour = tm.hour();
    if (twelve) { hour %= 12; if (hour == 0) hour = 12; }

    QString out;
    for (const DateToken& t : toks) {
        switch (t.kind) {
        case DTok::Lit: out += t.text; break;
        case DTok::Year4: out += QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0')); break;
        case DTok::Year2: out += twoDigits(d.year() % 100); break;
        case DTok::DayOfYear: out += QString::number(d.dayOfYear()); break;
        case DTok::Month: out += QString::number(d.month()); break;
        case DTok::Month2: out += twoDigits(d.month()); break;
        case DTok::MonthShort: out += QLatin1String(monthShort[d.month() - 1]); break;
        case DTok::MonthLong: out += QLatin1String(monthLong[d.month() - 1]); break;
        case DTok::Day: out += QString::number(d.day()); break;
        case DTok::Day2: out += twoDigits(d.day()); break;
        case DTok::DayShort: out += QLatin1String(dayShort[dow0]); break;
        case DTok::DayLong: out += QLatin1String(dayLong[dow0]); break;
        case DTok::ShortDate: out += d.toString(QStringLiteral("yyyy/MM/dd")); break;
        case DTok::LongDate: out += QStringLiteral("%1年%2月%3日").arg(d.year()).arg(d.month()).arg(d.day()); break;
        case DTok::Hour: out += QString::number(hour); break;
        case DTok::Hour2: out += twoDigits(hour); break;
        case DTok::Minute: out += QString::number(tm.minute()); break;
        case DTok::Minute2: out += twoDigits(tm.minute()); break;
        case DTok::Second: out += QString::number(tm.second()); break;
        case DTok::Second2: out += twoDigits(tm.second()); break;
        case DTok::AmPm: {
            const bool pm = tm.hour() >= 12;
            const QString& w = t.text;
            // "A/P" shows its first character before noon and its last after; "AM/PM" shows its
            // first two or its fourth and fifth, in the code's own case.
            if (w.size() == 3) out += pm ? w.right(1) : w.left(1);            // A/P
            else out += pm ? w.mid(3, 2) : w.left(2);                          // AM/PM
            break;
        }
        case DTok::Weekday: out += QString::number(dow0 + 1); break;
        case DTok::Week: {
            // Weeks begin on Sunday; the week holding 1 January is week 1.
            const QDate jan1(d.year(), 1, 1);
            // Example: 1 January 2024 is a Monday, so offset is 1; Saturday 6 January gives (5 +
            // 1) / 7 + 1 = 1 and Sunday 7 January gives (6 + 1) / 7 + 1 = 2.
            const int offset = jan1.dayOfWeek() % 7;
            out += QString::number((d.dayOfYear() - 1 + offset) / 7 + 1);
            break;
        }
        case DTok::Quarter: out += QString::number((d.month() - 1) / 3 + 1); break;
        case DTok::RocYear: out += rocYear(d.year()); break;
        case DTok::General: out += generalDate(dt); break;
        case DTok::LongTime: out += tm.toString(QStringLiteral("HH:mm:ss")); break;
        }
    }
    return out;
}

// Days count from zeroDate and the time is a fraction of a day. Before zeroDate the fraction is
// subtracted, so 06:00 on the day before is -1.25; fromOleSerial reads the sign the same way.
double oleSerial(const QDateTime& dt) {
    const double days = static_cast<double>(zeroDate().daysTo(dt.date()));
    const double frac = dt.time().msecsSinceStartOfDay() / 86400000.0;
    return days >= 0 ? days + frac : days - frac;
}

// 100-01-01 and the day after 9999-12-31 as date serials.
constexpr double kFirstOleSerial = -657434.0;
constexpr double kLastOleSerial = 2958466.0;

QDateTime fromOleSerial(double serial) {
    // A serial beyond 2^53 days is on no calendar (and beyond 64 bits could not
    // even be counted): no date, as for other days outside the calendar.
    if (!(std::fabs(serial) < 9007199254740992.0)) return QDateTime();
    // The whole part, cut toward zero, is the day and the size of the remainder is the time, so
    // -1.25 becomes the day before zeroDate at 06:00. A fraction that rounds to a full day gives
    // 00:00 on the same date.
    const double whole = std::trunc(serial);
    const double frac = std::fabs(serial - whole);
    const QDate d = zeroDate().addDays(static_cast<qint64>(whole));
    return QDateTime(d, QTime::fromMSecsSinceStartOfDay(static_cast<int>(std::llround(frac * 86400000.0)) % 86400000));
}

// Bool is not a number type here; Format handles it on its own path.
bool isNumberType(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Long: case QMetaType::ULong: case QMetaType::Char: case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

// Takes a code already resolved by namedCode. A text code formats the plain number text, and a
// date code reads the number as a day serial.
QString formatNumberValue(double v, const QString& code) {
    if (code.isEmpty() || isGeneralName(code, "General Number")) return plainNumber(v);
    if (isStringCode(code)) return applyStringCode(code, plainNumber(v));
    if (isDateCode(code)) {
        // Only serials of the years 100 to 9999 are dates; any other number
        // (1e300, NaN) is given back as its plain text.
        if (!(v >= kFirstOleSerial && v < kLastOleSerial)) return plainNumber(v);
        return applyDateCode(code, fromOleSerial(v));
    }
    return FormatNumber(v, code);
}

} // namespace

// ------------------------------------------------------------------ public

QString plainNumber(double value) {
    // Example: 123.45 gives "123.45"; 1e15 has exponent 15 and gives "1E+15"; 0.00001 has four
    // leading fraction zeros, exponent -5, and gives "1E-05", while 0.0001 stays "0.0001". Zero
    // and -0 give "0".
    if (!std::isfinite(value)) return QString::number(value);
    Decimal d = toDecimal(std::fabs(value));
    if (d.whole.isEmpty() && d.frac.isEmpty()) return QStringLiteral("0");
    const QString sign = value < 0 ? QStringLiteral("-") : QString();
    // Very large or very small numbers in exponent form, as the suite's
    // ordinary number text has it (1E+15, 1E-05).
    int exp = 0;
    QByteArray digits;
    if (!d.whole.isEmpty()) { exp = static_cast<int>(d.whole.size()) - 1; digits = d.whole + d.frac; }
    else {
        qsizetype z = 0;
        while (z < d.frac.size() && d.frac[z] == '0') ++z;
        exp = -static_cast<int>(z) - 1;
        digits = d.frac.mid(z);
    }
    while (digits.size() > 1 && digits.back() == '0') digits.chop(1);
    if (exp >= 15 || exp < -4) {
        QString m = QString::fromLatin1(digits.left(1));
        if (digits.size() > 1) m += u'.' + QString::fromLatin1(digits.mid(1));
        const QString e = QStringLiteral("%1").arg(std::abs(exp), 2, 10, QLatin1Char('0'));
        return sign + m + (exp < 0 ? QStringLiteral("E-") : QStringLiteral("E+")) + e;
    }
    QString s = d.whole.isEmpty() ? QStringLiteral("0") : QString::fromLatin1(d.whole);
    if (!d.frac.isEmpty()) s += u'.' + QString::fromLatin1(d.frac);
    return sign + s;
}

// Dates go through dateValueOf and print in the general form; a date it cannot read gives empty
// text.
QString ordinaryText(const QVariant& value) {
    if (value.isNull() || !value.isValid()) return QString();
    if (isNumberType(value)) return plainNumber(value.toDouble());
    if (value.typeId() == QMetaType::Bool) return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    if (value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime || value.typeId() == QMetaType::QTime) {
        const auto dt = dateValueOf(value);
        return dt ? generalDate(*dt) : QString();
    }
    return value.toString();
}

// A negative value uses a non-empty second section on its magnitude, with no minus sign added;
// zero uses a non-empty third section. Otherwise the first section formats the magnitude and a
// minus sign goes before it unless the rounded result is zero, so -0.04 under "0.0" prints "0.0".
// Example: -1234.5 under "#,##0;(#,##0)" prints "(1,235)". An empty first section gives the plain
// number.
QString FormatNumber(double value, const QString& rawCode) {
    const QString code = namedCode(rawCode);
    if (code.isEmpty() || isGeneralName(code, "General Number")) return plainNumber(value);
    const QStringList sections = splitSections(code);
    const bool negative = value < 0;
    bool shownZero = false;
    if (negative && sections.size() >= 2 && !sections[1].isEmpty())
        return applyNumberSection(sections[1], -value, shownZero);
    if (value == 0 && sections.size() >= 3 && !sections[2].isEmpty())
        return applyNumberSection(sections[2], 0.0, shownZero);
    if (sections[0].isEmpty()) return plainNumber(value);
    const QString body = applyNumberSection(sections[0], std::fabs(value), shownZero);
    return negative && !shownZero ? QStringLiteral("-") + body : body;
}

QString FormatDate(const QDateTime& value, const QString& rawCode) {
    const QString code = namedCode(rawCode);
    if (!value.isValid()) return QString();
    if (code.isEmpty() || isGeneralName(code, "General Date")) return generalDate(value);
    // A number code formats the day serial, so "0.00" shows the days and the fraction of the day.
    if (isNumberCode(code)) return FormatNumber(oleSerial(value), code);
    if (isStringCode(code)) return applyStringCode(code, generalDate(value));
    return applyDateCode(code, value);
}

QString Format(const QVariant& value, const QString& rawCode) {
    const QString code = namedCode(rawCode);
    if (value.isNull() || !value.isValid()) {
        // The fourth section of a number code is the text of a null value.
        const QStringList sections = splitSections(code);
        // With fewer than four sections a null value gives empty text.
        return sections.size() >= 4 ? applyStringCode(sections[3], QString()) : QString();
    }
    if (isNumberType(value)) return formatNumberValue(value.toDouble(), code);
    // True counts as -1 and False as 0.
    if (value.typeId() == QMetaType::Bool) return formatNumberValue(value.toBool() ? -1.0 : 0.0, code);
    // Texts are kept off this path: only a date code, tried below, reads a text as a date.
    if (const auto dt = value.typeId() == QMetaType::QString ? std::nullopt : dateValueOf(value))
        return FormatDate(*dt, code);

    const QString text = value.toString();
    if (text.isEmpty()) return QString();
    // A text that IsNumeric accepts is formatted as the number it holds, after trimming.
    if (IsNumeric(text)) return formatNumberValue(text.trimmed().toDouble(), code);
    if (code.isEmpty()) return text;
    if (isStringCode(code)) return applyStringCode(code, text);
    if (isDateCode(code) || isGeneralName(code, "General Date")) {
        if (const auto dt = dateValueOf(text)) return FormatDate(*dt, code);
    }
    // A text that is neither a number nor a date stays as it is.
    return text;
}

QString FormatAmt(double amount) { return FormatNumber(amount, AmtFmt); }

// Rounds on the 15-digit decimal form, so 2.675, stored as 2.67499..., still becomes 2.68, and
// -2.5 with 0 places becomes -3. A negative decimals count rounds to whole numbers.
double roundHalfAway(double value, int decimals) {
    Decimal d = toDecimal(std::fabs(value));
    roundDecimal(d, std::max(decimals, 0));
    const QByteArray text = (d.whole.isEmpty() ? QByteArray("0") : d.whole) + (decimals > 0 ? "." + d.frac : QByteArray());
    const double m = text.toDouble();
    return value < 0 ? -m : m;
}

// Under the default rounding mode halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4.
double roundHalfEven(double value) { return std::nearbyint(value); }

// Rounds down toward minus infinity, so -2.5 gives -3, not -2.
double wholePart(double value) { return std::floor(value); }

// Only the format exactly "#,##0" changes the total. Mode "2" rounds halves up, so 120.5 gives 121
// and -2.5 gives -2; any other mode floors, so 120.5 gives 120.
double roundSlipTotal(double total, const QString& amtFmt, const QString& calAmtMode) {
    if (amtFmt != QLatin1String("#,##0")) return total;
    return calAmtMode == QLatin1String("2") ? std::floor(total + 0.5) : std::floor(total);
}

} // namespace qdx
