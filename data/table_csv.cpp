/*
 * Writes recordsets to text files in the SQL-literal CSV form that sql_literal_reader reads back,
 * and dumps whole tables as tab-separated text. Each column gets a ValueClass, taken from the
 * schema where the table and column are known and otherwise from each value; sqlLiteral formats a
 * value by that class. writeCsvRows goes through the rows, and writeTextLine encodes each line to
 * CP950 and ends it with CR LF. The Save functions and DumpTable run inside trapped, so errors
 * become false, and those that open a file commit it only after the last row.
 */
#include "data/table_csv.h"

#include "core/cp950.h"
#include "common/date_value.h"
#include "common/format.h"
#include "core/log.h"
#include "core/run_error.h"
#include "core/trap.h"
#include "common/strings.h"
#include "common/conn_string.h"
#include "data/connection.h"
#include "data/recordset.h"
#include "data/schema.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <optional>
#include <utility>
#include <cmath>

namespace qdx {
namespace {

// Only integer and floating types count; a bool is not a number here, so classOfValue puts it
// under Other.
bool isNumberType(int id) {
    switch (id) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Double: case QMetaType::Float:
    case QMetaType::Long: case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

bool isNull(const QVariant& v) { return !v.isValid() || v.isNull(); }

double numberOf(const QVariant& v) {
    // Other values must read as a finite number from their trimmed text: " 12.50" gives 12.5,
    // while a text that does not parse, or parses to infinity or NaN, throws error 13.
    if (isNumberType(v.typeId())) return v.toDouble();
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(d))
        throw QdxError(13, QStringLiteral("Type mismatch: \"%1\" is not a number").arg(v.toString()));
    return d;
}

// The date and time a value names, without local-time conversions (a day's
// back-up formats thousands of them): the texts SQLite keeps, QDate and
// QDateTime directly, other date forms through dateValueOf.
std::optional<std::pair<QDate, QTime>> dateAndTime(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::QDate: return std::make_pair(v.toDate(), QTime(0, 0));
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        return std::make_pair(dt.date(), dt.time());
    }
    case QMetaType::QString: {
        const QString t = v.toString();
        // Fast path for the texts SQLite keeps. The text must be exactly 10 or 19 characters, with
        // the same "-" or "/" at places 4 and 7 and, when a time follows, a space at place 10, as
        // in "2024-01-05 13:04:09". Anything else, or an invalid date or time, goes to
        // dateValueOf.
        if ((t.size() == 10 || t.size() == 19) && t.at(4) == t.at(7) && (t.at(4) == QLatin1Char('-') || t.at(4) == QLatin1Char('/'))) {
            const QDate d(QStringView(t).mid(0, 4).toInt(), QStringView(t).mid(5, 2).toInt(), QStringView(t).mid(8, 2).toInt());
            const QTime tm = t.size() == 10 ? QTime(0, 0) : QTime::fromString(t.mid(11), QStringLiteral("HH:mm:ss"));
            if (d.isValid() && tm.isValid() && (t.size() == 10 || t.at(10) == QLatin1Char(' '))) return std::make_pair(d, tm);
        }
        break;
    }
    default: break;
    }
    const std::optional<QDateTime> dt = dateValueOf(v);
    if (!dt) return std::nullopt;
    return std::make_pair(dt->date(), dt->time());
}

QString dateText(const QDate& d, const QTime& t) {
    // Always writes the time, midnight included: 2024/01/05 00:00:00.
    return d.toString(QStringLiteral("yyyy/MM/dd")) + QLatin1Char(' ') + t.toString(QStringLiteral("HH:mm:ss"));
}

// The write error of a device, errno mapped when the system gave one.
QdxError writeError(const QIODevice& out) {
    // errno is read before fileNameOf or errorString can change it; a zero errno (writeTextLine
    // clears it before writing) is reported as EIO.
    const int e = errno;
    const QString name = fileNameOf(out);
    const QString what = name.isEmpty() ? out.errorString() : name;
    return errnoError(e ? e : EIO, what);
}

} // namespace

// "D" is a plain day and "DT" a date with time; an unknown kind gives Other.
ValueClass classOfSchemaKind(const QString& kind) {
    if (kind == QLatin1String("T") || kind == QLatin1String("M")) return ValueClass::Text;
    if (kind == QLatin1String("D")) return ValueClass::Day;
    if (kind == QLatin1String("DT")) return ValueClass::Date;
    if (kind == QLatin1String("N") || kind == QLatin1String("I")) return ValueClass::Number;
    return ValueClass::Other;
}

ValueClass classOfValue(const QVariant& v) {
    if (isNull(v)) return ValueClass::Other;
    const int id = v.typeId();
    if (isNumberType(id)) return ValueClass::Number;
    // A QDate value counts as a Date, not a Day, so its literal carries 00:00:00.
    if (id == QMetaType::QDate || id == QMetaType::QDateTime) return ValueClass::Date;
    if (id == QMetaType::QString || id == QMetaType::QChar) return ValueClass::Text;
    return ValueClass::Other;
}

QString sqlLiteral(const QVariant& v, ValueClass cls) {
    switch (cls) {
    case ValueClass::ByValue:
        return sqlLiteral(v, classOfValue(v));
    case ValueClass::Text:
        // A NULL text column is written as an empty quoted text, not as NULL.
        return QuotVar(isNull(v) ? QVariant(QString()) : QVariant(RecordSet::textOf(v)));
    case ValueClass::Date:
    case ValueClass::Day: {
        if (isNull(v)) return QStringLiteral("NULL");
        const auto dt = dateAndTime(v);
        // A text that names no date is kept as it stands, as a date format
        // leaves such a text alone.
        if (!dt) return QuotStr(RecordSet::textOf(v));
        // A Day column drops the time: "2024-01-05 13:04:09" becomes 2024/01/05 00:00:00, quoted
        // by QuotStr.
        return QuotStr(dateText(dt->first, cls == ValueClass::Day ? QTime(0, 0) : dt->second));
    }
    case ValueClass::Number:
        // A NULL number is written as 0; a value that is not a number throws through numberOf.
        return isNull(v) ? QStringLiteral("0") : plainNumber(numberOf(v));
    case ValueClass::Other:
        break;
    }
    // Other writes the value's text as it stands, and a NULL as an empty piece, which the reader
    // takes as NULL.
    return isNull(v) ? QString() : RecordSet::textOf(v);
}

QString tableOfSelect(const QString& sql) {
    // Takes the name after the first whole word FROM, with one optional qualifier: "SELECT a FROM
    // dbo.T1 WHERE x=1" gives "dbo.T1", and no match gives an empty name.
    static const QRegularExpression re(QStringLiteral("\\bFROM\\s+([A-Za-z_][A-Za-z0-9_]*(?:\\.[A-Za-z_][A-Za-z0-9_]*)?)"),
                                       QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(sql);
    return m.hasMatch() ? m.captured(1) : QString();
}

namespace {

// `text` split at the commas that stand outside brackets and quotes.
QStringList splitTopLevel(const QString& text) {
    QStringList out;
    int depth = 0;
    QChar quote;
    qsizetype start = 0;
    // A quote ends only at the same character, and inside it commas and brackets do not count; a
    // doubled quote closes and reopens, which leaves the state as it was. "a, f(b,c), 'x,y'" gives
    // three items.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
        } else if (c == u'\'' || c == u'"' || c == u'`') {
            quote = c;
        } else if (c == u'(' || c == u'[') {
            ++depth;
        } else if (c == u')' || c == u']') {
            --depth;
        } else if (c == u',' && depth == 0) {
            out << text.mid(start, i - start);
            start = i + 1;
        }
    }
    out << text.mid(start);
    return out;
}

QString unquotedName(QString n) {
    n = n.trimmed();
    if (n.size() >= 2 && ((n.front() == u'"' && n.back() == u'"') || (n.front() == u'[' && n.back() == u']') ||
                          (n.front() == u'`' && n.back() == u'`')))
        n = n.mid(1, n.size() - 2);
    return n;
}

// The select list of a SELECT statement: from after SELECT (and DISTINCT)
// to the first FROM outside brackets and quotes.
QString selectListOf(const QString& sql) {
    // After SELECT, one DISTINCT or ALL and one TOP n are skipped; a statement that does not start
    // with SELECT gives an empty list.
    static const QRegularExpression head(QStringLiteral("^\\s*SELECT\\s+(?:DISTINCT\\s+|ALL\\s+)?(?:TOP\\s+\\d+\\s+)?"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = head.match(sql);
    if (!m.hasMatch()) return {};
    int depth = 0;
    QChar quote;
    // FROM must stand as a whole word outside quotes and brackets, so a FROM inside a subquery or
    // a name such as FROMDATE is passed over. With no such FROM, the rest of the statement is
    // returned.
    for (qsizetype i = m.capturedEnd(); i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
        } else if (c == u'\'' || c == u'"' || c == u'`') {
            quote = c;
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            --depth;
        } else if (depth == 0 && sql.mid(i, 4).compare(QLatin1String("FROM"), Qt::CaseInsensitive) == 0 &&
                   (i == 0 || !sql.at(i - 1).isLetterOrNumber()) && (i + 4 >= sql.size() || !sql.at(i + 4).isLetterOrNumber())) {
            return sql.mid(m.capturedEnd(), i - m.capturedEnd());
        }
    }
    return sql.mid(m.capturedEnd());
}

} // namespace

// "expr AS name" gives that name, marked computed; a plain or once-qualified column gives its bare
// name; any other expression gives an empty name. So "SUM(x) AS Tot" gives Tot (computed), "t.Amt"
// gives Amt and "x+1" gives "".
QVector<SelectItem> selectItems(const QString& selectList) {
    static const QRegularExpression alias(QStringLiteral("^(.*\\S)\\s+AS\\s+(\\S+)$"),
                                          QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression column(QStringLiteral("^(?:[A-Za-z_][A-Za-z0-9_]*\\.)?(\"[^\"]+\"|\\[[^\\]]+\\]|[A-Za-z_][A-Za-z0-9_]*)$"));
    QVector<SelectItem> items;
    for (const QString& raw : splitTopLevel(selectList)) {
        const QString item = raw.trimmed();
        SelectItem s;
        const QRegularExpressionMatch a = alias.match(item);
        if (a.hasMatch()) {
            s.name = unquotedName(a.captured(2));
            s.computed = true;
        } else {
            const QRegularExpressionMatch c = column.match(item);
            if (c.hasMatch()) s.name = unquotedName(c.captured(1));
        }
        items << s;
    }
    return items;
}

QStringList statementColumnNames(const RecordSet& rs) {
    // The select list is parsed once; its items are matched to fields by name, not by position.
    const QVector<SelectItem> items = selectItems(selectListOf(rs.statement()));
    const QVector<CsvColumn> bySchema = csvColumnsOf(rs, tableOfSelect(rs.statement()));
    QStringList names;
    for (int i = 0; i < rs.fieldCount(); ++i) {
        // Starts from the schema spelling (the field name when the table is unknown), which a
        // select item of the same name in any case then overrides.
        QString n = bySchema.value(i).name;
        // The identity column every table carries.
        if (n.compare(QLatin1String("RNo"), Qt::CaseInsensitive) == 0) n = QStringLiteral("RNo");
        for (const SelectItem& item : items) {
            if (!item.name.isEmpty() && item.name.compare(rs.fieldName(i), Qt::CaseInsensitive) == 0) {
                n = item.name;
                break;
            }
        }
        names << n;
    }
    return names;
}

QVector<CsvColumn> csvColumnsNamed(const QString& table, const QStringList& names, const QVector<bool>& computed) {
    const SchemaTable* t = schemaTable(table);
    QVector<CsvColumn> out;
    for (qsizetype i = 0; i < names.size(); ++i) {
        // By default the class comes from each value and the password is not hidden.
        CsvColumn c{names.at(i), ValueClass::ByValue, false};
        // A computed column keeps ByValue even when its alias matches a schema column; with an
        // unknown table, every column is ByValue.
        if (t && !(i < computed.size() && computed.at(i))) {
            for (const SchemaColumn& sc : t->columns) {
                if (sc.name.compare(c.name, Qt::CaseInsensitive) == 0) {
                    c.cls = classOfSchemaKind(sc.kind);
                    break;
                }
            }
            // The stamps every table carries.
            if (c.name.compare(QLatin1String("FileDate"), Qt::CaseInsensitive) == 0
                || c.name.compare(QLatin1String("UpdDate"), Qt::CaseInsensitive) == 0)
                c.cls = ValueClass::Date;
        }
        out << c;
    }
    return out;
}

QVector<CsvColumn> csvColumnsOf(const RecordSet& rs, const QString& table) {
    QStringList names;
    const SchemaTable* t = schemaTable(table);
    for (int i = 0; i < rs.fieldCount(); ++i) {
        QString n = rs.fieldName(i);
        if (t) {
            for (const SchemaColumn& sc : t->columns)
                if (sc.name.compare(n, Qt::CaseInsensitive) == 0) n = sc.name;
            if (n.compare(QLatin1String("FileDate"), Qt::CaseInsensitive) == 0) n = QStringLiteral("FileDate");
            if (n.compare(QLatin1String("UpdDate"), Qt::CaseInsensitive) == 0) n = QStringLiteral("UpdDate");
            // The first column keeps its own spelling of RNo; writeCsvRows compares it with RNO in
            // any case.
            if (n.compare(QLatin1String("RNo"), Qt::CaseInsensitive) == 0 && i > 0) n = QStringLiteral("RNo");
        }
        names << n;
    }
    return csvColumnsNamed(table, names, {});
}

void writeTextLine(QIODevice& out, const QString& line) {
    QByteArray bytes = toCp950(line).raw();
    // CR LF follows every line, whatever the platform.
    bytes.append("\r\n", 2);
    errno = 0;
    // A short write throws the device's error instead of returning a count.
    if (out.write(bytes) != bytes.size()) throw writeError(out);
}

qint64 writeCsvRows(QIODevice& out, RecordSet& rs, const QVector<CsvColumn>& columns, bool header, const RowFilter& leaveOut) {
    // Columns are taken by position, so their count must match the recordset's fields exactly.
    if (columns.size() != rs.fieldCount())
        throw QdxError(ErrInvalidArgument, QStringLiteral("%1 column names for %2 columns").arg(columns.size()).arg(rs.fieldCount()));
    // A first column named RNo, in any case, is left out of the header and of every row: fields
    // RNo, Code, Amt give the header "Code,Amt".
    const int first = (!columns.isEmpty() && columns.first().name.compare(QLatin1String("RNO"), Qt::CaseInsensitive) == 0) ? 1 : 0;
    if (header) {
        QStringList names;
        for (int i = first; i < columns.size(); ++i) names << columns.at(i).name;
        writeTextLine(out, names.join(QLatin1Char(',')));
    }
    qint64 rows = 0;
    QStringList values;
    while (!rs.eof()) {
        // Rows that are left out are skipped and not counted in the result.
        if (leaveOut && leaveOut(rs)) {
            rs.moveNext();
            continue;
        }
        values.clear();
        for (int i = first; i < columns.size(); ++i) {
            const CsvColumn& c = columns.at(i);
            QVariant v = rs.value(i);
            // HidePassword applies to the text before the column's class formats it; NULLs stay
            // NULL.
            if (c.hidePassword && !isNull(v)) v = HidePassword(v.toString());
            values << sqlLiteral(v, c.cls);
        }
        writeTextLine(out, values.join(QLatin1Char(',')));
        ++rows;
        rs.moveNext();
    }
    return rows;
}

std::unique_ptr<SafeFileWriter> openTextOut(const QString& path, bool append) {
    auto f = std::make_unique<SafeFileWriter>(path);
    // The callers here call commit only after the last row is written; an error before that leaves
    // commit uncalled.
    f->open(append);
    return f;
}

namespace {

QVector<CsvColumn> columnsFor(const RecordSet& rs, const QString& table, const QVector<CsvColumn>& given) {
    // Given columns win; an empty list derives them from the recordset and the schema.
    return given.isEmpty() ? csvColumnsOf(rs, table) : given;
}

} // namespace

bool SaveRST2CSV(RecordSet& rs, const QString& path, bool append, const QString& table, const QVector<CsvColumn>& columns) {
    // An empty recordset returns false before the file is opened.
    if (rs.eof()) return false;
    return trapped(QStringLiteral("SaveRST2CSV:") + path, [&] {
        const QVector<CsvColumn> cols = columnsFor(rs, table, columns);
        std::unique_ptr<SafeFileWriter> f = openTextOut(path, append);
        // The header line is written in append mode too, so each append adds one.
        writeCsvRows(f->device(), rs, cols, true);
        f->commit();
        return true;
    }, false);
}

bool SaveDDTable(const QString& title, RecordSet& rs, QIODevice& out, const QString& table, const QVector<CsvColumn>& columns) {
    return trapped(QStringLiteral("SaveDDTable"), [&] {
        // The title line goes out even when the recordset is empty; the function then returns
        // false.
        writeTextLine(out, title);
        if (rs.eof()) return false;
        writeCsvRows(out, rs, columnsFor(rs, table, columns), true);
        return true;
    }, false);
}

bool SaveDD_RSTData(RecordSet& rs, QIODevice& out, bool noHeader, const QString& table, const QVector<CsvColumn>& columns) {
    return trapped(QStringLiteral("SaveDD_RSTData"), [&] {
        if (rs.eof()) return false;
        // Writes into a device the caller owns; nothing is committed or closed here.
        writeCsvRows(out, rs, columnsFor(rs, table, columns), !noHeader);
        return true;
    }, false);
}

bool DumpTable(DbConnection* conn, const QString& table, const QString& path, qint64* elapsedMs) {
    return trapped(QStringLiteral("DumpTable"), [&] {
        // The table name is checked before it is pasted into the SELECT statement.
        if (!isSqlName(table)) throw QdxError(ErrInvalidArgument, QStringLiteral("not a table name: ") + table);
        DbConnection& c = requireConnection(conn);
        std::unique_ptr<SafeFileWriter> f = openTextOut(path, false);
        QElapsedTimer timer;
        // The time covers the query and every row but not the commit; elapsedMs is set only when
        // every row has been written.
        timer.start();
        RecordSet rs = c.query(QStringLiteral("SELECT * FROM ") + table);
        const QVector<CsvColumn> cols = csvColumnsOf(rs, table);
        QStringList values;
        // Unlike writeCsvRows, every column is written, RNo included, with no header and no
        // quotes, and with tabs between fields.
        while (!rs.eof()) {
            values.clear();
            for (int i = 0; i < cols.size(); ++i) {
                const QVariant v = rs.value(i);
                // A ByValue column takes its class from each value.
                ValueClass cls = cols.at(i).cls == ValueClass::ByValue ? classOfValue(v) : cols.at(i).cls;
                // A NULL, in the first column too, is an empty field.
                if (isNull(v)) {
                    values << QString();
                    continue;
                }
                const auto dt = (cls == ValueClass::Date || cls == ValueClass::Day) ? dateAndTime(v) : std::nullopt;
                // A Date column gives 2024/01/05 13:04:09, while a Day column gives 2024-01-05. A
                // text that names no date, or a number held as text, is written as its text.
                if (dt && cls == ValueClass::Date)
                    values << dateText(dt->first, dt->second);
                else if (dt)
                    values << dt->first.toString(QStringLiteral("yyyy-MM-dd"));
                else if (cls == ValueClass::Number && isNumberType(v.typeId()))
                    values << plainNumber(v.toDouble());
                else
                    values << RecordSet::textOf(v);
            }
            writeTextLine(f->device(), values.join(QLatin1Char('\t')));
            rs.moveNext();
        }
        if (elapsedMs) *elapsedMs = timer.elapsed();
        f->commit();
        return true;
    }, false);
}

} // namespace qdx
