#include "data/restore.h"

#include "common/date_value.h"
#include "common/strings.h"
#include "core/cp950.h"
#include "core/log.h"
#include "core/regular_file.h"
#include "core/run_error.h"
#include "core/trap.h"
#include "data/ap_log.h"
#include "data/connection.h"
#include "data/params.h"
#include "data/qdx6_settings.h"
#include "data/record_values.h"
#include "data/schema.h"
#include "data/sql_literal_reader.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <functional>
#include <utility>

namespace qdx {
namespace {

// A file that does not read, with the line it stopped at and the rows of
// its section read before it.
struct LoadFault {
    int line = 0;
    qint64 rec = 0;
    QString why;
};

class LoadFailed : public std::exception {
public:
    explicit LoadFailed(LoadFault f) : fault(std::move(f)) {}
    LoadFault fault;
};

[[noreturn]] void refuse(int line, qint64 rec, const QString& why) { throw LoadFailed({line, rec, why}); }

// Read as every whole-file reader of the suite reads: a regular file, up to
// the common size limit, so a damaged file cannot take all memory.
QByteArray readTextFile(const QString& path) { return readRegularFileOrThrow(path); }

// A rejected row as the log and the error file may show it (fieldsForLog):
// the file line, its bound values, and any message that quotes a part of
// the row, with a secret parameter's value shown as "***".
class LoggedRow {
public:
    explicit LoggedRow(const QString& line, const QVariantList& values = {}) : values_(values) {
        const QStringList fields = line.split(QLatin1Char(','));
        const QStringList shown = fieldsForLog(fields);
        line_ = shown.join(QLatin1Char(','));
        for (qsizetype i = 0; i < fields.size(); ++i) hide(unquoted(fields.at(i)), shown.at(i));
        QStringList texts;
        for (const QVariant& v : values) texts << (v.isNull() ? QString() : v.toString());
        const QStringList shownValues = fieldsForLog(texts);
        for (qsizetype i = 0; i < texts.size(); ++i)
            if (shownValues.at(i) != texts.at(i)) {
                values_[i] = shownValues.at(i);
                hide(texts.at(i), shownValues.at(i));
            }
    }
    const QString& line() const { return line_; }
    QString statement(const QString& sql) const { return statementForLog(sql, values_); }
    QString message(QString text) const {
        for (const auto& [was, shown] : hidden_) text.replace(was, shown);
        return text;
    }

private:
    static QString unquoted(const QString& field) {
        QString t = field.trimmed();
        if (t.startsWith(QLatin1Char('\''))) t.remove(0, 1);
        if (t.endsWith(QLatin1Char('\''))) t.chop(1);
        return t;
    }
    void hide(const QString& was, const QString& shown) {
        if (!was.isEmpty() && was != shown && !unquoted(shown).contains(was)) hidden_.append({was, QStringLiteral("***")});
    }
    QString line_;
    QVariantList values_;
    QList<std::pair<QString, QString>> hidden_;
};

// The columns of a table that a file may fill, as the schema spells them.
struct TargetColumns {
    QString table;
    QStringList names;
    QStringList kinds;
};

TargetColumns resolveTarget(const QString& tableName, const QStringList& header, int line) {
    const SchemaTable* t = schemaTable(tableName.trimmed());
    if (!t) refuse(line, 0, QStringLiteral("unknown table: ") + tableName);
    TargetColumns out;
    out.table = t->name;
    for (const QString& h : header) {
        QString name, kind;
        for (const SchemaColumn& c : t->columns)
            if (c.name.compare(h, Qt::CaseInsensitive) == 0) {
                name = c.name;
                kind = c.kind;
            }
        for (const char* stamp : {"FileDate", "UpdDate"})
            if (h.compare(QLatin1String(stamp), Qt::CaseInsensitive) == 0) {
                name = QLatin1String(stamp);
                kind = QStringLiteral("DT");
            }
        if (name.isEmpty()) refuse(line, 0, QStringLiteral("unknown column of %1: %2").arg(t->name, h));
        if (out.names.contains(name, Qt::CaseInsensitive)) refuse(line, 0, QStringLiteral("column named twice: ") + name);
        out.names << name;
        out.kinds << kind;
    }
    return out;
}

// A date text as the database takes it ("YYYY-MM-DD", or with
// " hh:mm:ss" unless `dayOnly`); empty when it names no date. The forms the
// writers use are read directly (no time-zone look-up per value), any other
// through the suite's date reading.
QString isoDateText(const QString& t, bool dayOnly) {
    const auto digits = [&t](int from, int n, int& v) {
        v = 0;
        for (int i = from; i < from + n; ++i) {
            if (i >= t.size() || t.at(i) < QLatin1Char('0') || t.at(i) > QLatin1Char('9')) return false;
            v = v * 10 + (t.at(i).unicode() - '0');
        }
        return true;
    };
    int y, mo, d, h = 0, mi = 0, sec = 0;
    const bool sepOk = t.size() >= 10 && (t.at(4) == QLatin1Char('/') || t.at(4) == QLatin1Char('-')) && t.at(7) == t.at(4);
    bool ok = sepOk && digits(0, 4, y) && digits(5, 2, mo) && digits(8, 2, d) && QDate::isValid(y, mo, d);
    if (ok && t.size() > 10)
        ok = (t.size() == 19 && t.at(10) == QLatin1Char(' ') && digits(11, 2, h) && t.at(13) == QLatin1Char(':') && digits(14, 2, mi) &&
              t.at(16) == QLatin1Char(':') && digits(17, 2, sec) && h < 24 && mi < 60 && sec < 60);
    if (!ok) {
        const std::optional<QDateTime> dt = dateValueOf(QVariant(t));
        if (!dt) return QString();
        return dt->toString(dayOnly ? QStringLiteral("yyyy-MM-dd") : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    const auto two = [](int v) { return QString::number(v).rightJustified(2, QLatin1Char('0')); };
    QString iso = QString::number(y).rightJustified(4, QLatin1Char('0')) + QLatin1Char('-') + two(mo) + QLatin1Char('-') + two(d);
    if (!dayOnly) iso += QLatin1Char(' ') + two(h) + QLatin1Char(':') + two(mi) + QLatin1Char(':') + two(sec);
    return iso;
}

// One literal as the bound value of a column of `kind`; false with `why`
// when it does not fit the column.
bool boundValue(const Literal& lit, const QString& kind, QVariant& out, QString& why) {
    if (lit.kind == LiteralKind::Null) {
        out = QVariant();
        return true;
    }
    if (kind == QLatin1String("T") || kind == QLatin1String("M")) {
        out = lit.value;
        return true;
    }
    if (kind == QLatin1String("I") || kind == QLatin1String("N")) {
        const QString t = lit.value.trimmed();
        bool ok = false;
        t.toDouble(&ok);
        if ((lit.kind == LiteralKind::Number || lit.kind == LiteralKind::Text) && ok && !t.isEmpty()) {
            out = t;
            return true;
        }
        why = QStringLiteral("not a number: ") + lit.raw;
        return false;
    }
    // Dates: a quoted text or a date literal that names a date; an empty
    // text is no date.
    if (lit.kind == LiteralKind::Number) {
        why = QStringLiteral("not a date: ") + lit.raw;
        return false;
    }
    if (lit.kind == LiteralKind::Text && lit.value.trimmed().isEmpty()) {
        out = QVariant();
        return true;
    }
    const QString iso = isoDateText(lit.value.trimmed(), kind == QLatin1String("D"));
    if (iso.isEmpty()) {
        why = QStringLiteral("not a date: ") + lit.raw;
        return false;
    }
    out = iso;
    return true;
}

QVariantList rowValues(const QVector<Literal>& lits, const TargetColumns& target, int line, qint64 rec) {
    if (lits.size() != target.names.size())
        refuse(line, rec, QStringLiteral("%1 values for %2 columns").arg(lits.size()).arg(target.names.size()));
    QVariantList row;
    row.reserve(lits.size());
    for (qsizetype k = 0; k < lits.size(); ++k) {
        QVariant v;
        QString why;
        if (!boundValue(lits.at(k), target.kinds.at(k), v, why)) refuse(line, rec, target.names.at(k) + QStringLiteral(": ") + why);
        row << v;
    }
    return row;
}

// rowValues for the row of file line `line`: a refusal quotes no secret.
QVariantList checkedValues(const QVector<Literal>& lits, const TargetColumns& target, int lineNo, qint64 rec, const QString& line) {
    try {
        return rowValues(lits, target, lineNo, rec);
    } catch (LoadFailed& f) {
        // The same refusal, its text without a secret value.
        f.fault.why = LoggedRow(line).message(f.fault.why);
        throw;
    }
}

// One section of a file: the table, its columns and rows, read and checked.
struct Section {
    TargetColumns target;
    QList<QVariantList> rows;
    QList<int> rowLines;
    int keyLine = 0;
    bool emptyHeader = false;   // the load ends at this section's header
};

enum class KeyForm { Plain, Colon };

struct FileForm {
    KeyForm key = KeyForm::Plain;
    bool skipDateLines = false;
    bool unquoteHeader = false;
    LiteralRules rules;
    QStringList dropFirstColumn;   // tables whose first column is left out
};

bool isKeyLine(const QString& line, KeyForm form) {
    return form == KeyForm::Colon ? line.startsWith(QLatin1String("TABLECSV:")) : line.startsWith(QLatin1String("TABLECSV"));
}

// Reads a file of table sections whole; raises LoadFailed on the first line
// that does not read.
QVector<Section> readSections(const QByteArray& text, const FileForm& form) {
    QVector<Section> out;
    LineSource src(text);
    // A colon key line read where a header was expected starts the next
    // section (the one before it is empty).
    QString pending;
    int pendingLine = 0;
    while (pendingLine || !src.atEnd()) {
        QString line;
        int lineNo;
        if (pendingLine) {
            line = pending;
            lineNo = pendingLine;
            pendingLine = 0;
        } else {
            line = src.next();
            lineNo = src.lineNo();
        }
        if (form.skipDateLines && line.startsWith(QLatin1String("FILEDATE"))) continue;
        if (isKeyLine(line, form.key)) {
            const QString table = line.mid(9);
            Section s;
            s.keyLine = lineNo;
            if (src.atEnd()) {
                s.target = resolveTarget(table, {}, lineNo);
                s.emptyHeader = true;
                out.push_back(s);
                return out;
            }
            const QString header = src.next();
            const int headerLine = src.lineNo();
            if (form.key == KeyForm::Colon && isKeyLine(header, form.key)) {
                resolveTarget(table, {}, lineNo);
                pending = header;
                pendingLine = headerLine;
                continue;
            }
            if (header.isEmpty()) {
                // No header: the load ends here.
                s.target = resolveTarget(table, {}, lineNo);
                s.emptyHeader = true;
                out.push_back(s);
                return out;
            }
            resolveTarget(table, {}, lineNo);   // an unknown table is named at its key line
            QStringList names = headerNames(header, form.unquoteHeader);
            if (form.dropFirstColumn.contains(table.trimmed(), Qt::CaseInsensitive) && !names.isEmpty()) names.removeFirst();
            s.target = resolveTarget(table, names, headerLine);
            out.push_back(s);
            continue;
        }
        if (out.isEmpty()) refuse(lineNo, 0, QStringLiteral("a row before any table"));
        Section& s = out.last();
        QVector<Literal> lits;
        QString why;
        if (!readRow(line, &src, form.rules, lits, why)) refuse(lineNo, s.rows.size(), LoggedRow(line).message(why));
        if (form.dropFirstColumn.contains(s.target.table, Qt::CaseInsensitive) && !lits.isEmpty()) lits.removeFirst();
        s.rows << checkedValues(lits, s.target, lineNo, s.rows.size(), line);
        s.rowLines << lineNo;
    }
    return out;
}

QString insertStatement(const TargetColumns& t) {
    return QStringLiteral("INSERT INTO ") + t.table + QStringLiteral(" ( ") + t.names.join(QLatin1Char(',')) + QStringLiteral(" ) Values ( ") +
           QStringList(t.names.size(), QStringLiteral("?")).join(QLatin1Char(',')) + QStringLiteral(" )");
}

// Runs `work` in a savepoint of the open transaction: its failure is undone
// alone and reported as false, the transaction goes on (PostgreSQL would
// otherwise refuse every later statement).
bool inSavepoint(DbConnection& conn, const std::function<void()>& work) {
    conn.execute(QStringLiteral("SAVEPOINT qdx_load"));
    try {
        work();
        conn.execute(QStringLiteral("RELEASE SAVEPOINT qdx_load"));
        return true;
    } catch (const QdxError&) {
        // The row is undone to the savepoint and answered false; the transaction goes on.
        conn.execute(QStringLiteral("ROLLBACK TO SAVEPOINT qdx_load"));
        conn.execute(QStringLiteral("RELEASE SAVEPOINT qdx_load"));
        return false;
    }
}

// The tables ClearTxnData empties, by their business-day column.
const char* const kDayTables[][2] = {
    {"M_CHECK", "OPDate"}, {"ORDERI", "OPDate"},   {"ORDERH", "OPDate"},     {"INVOICE", "OPDate"}, {"OCHECK", "OPDate"},
    {"M_SLIP", "SlipDate"}, {"MATRPT", "SCDate"},  {"MATORDER", "OrderDate"}, {"MATIO", "OPDate"},  {"PRODRPT", "ProdDate"},
    {"PRODH", "OPDate"},   {"PRODI", "OPDate"},    {"VCardLog", "TxnDate"},   {"VIPPointI", "TransDate"}};

// The business day of a section's tables, with the tables kept by the
// clearing of a day that are deleted by day before a restore.
QString dayColumnOf(const QString& table) {
    for (const auto& t : kDayTables)
        if (table.compare(QLatin1String(t[0]), Qt::CaseInsensitive) == 0) return QLatin1String(t[1]);
    for (const char* t : {"OSHIFT", "InvE", "UCardLog", "UCardLog2"})
        if (table.compare(QLatin1String(t), Qt::CaseInsensitive) == 0) return QStringLiteral("OPDate");
    return {};
}

// A business-day back-up whose rows belong to another day than the day of
// its name (a file renamed to another day): restoring it would delete the
// day of its name and insert the other day's rows a second time. The first
// such row's day, or an invalid date when every row is of `day`.
QDate foreignDay(const QVector<Section>& sections, const QDate& day) {
    for (const Section& s : sections) {
        const qsizetype col = s.target.names.indexOf(dayColumnOf(s.target.table));
        if (col < 0) continue;
        for (const QVariantList& row : s.rows) {
            const QString text = row.at(col).toString().replace(QLatin1Char('/'), QLatin1Char('-')).left(10);
            const QDate d = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
            if (d.isValid() && d != day) return d;
        }
    }
    return {};
}

// The day's transaction rows, inside the caller's transaction.
void clearDay(DbConnection& conn, const QDate& day, bool ucardLog2) {
    const QVariantList on = onDayValues(day);
    for (const auto& t : kDayTables)
        conn.execute(QStringLiteral("DELETE FROM %1 WHERE ").arg(QLatin1String(t[0])) + onDayTerm(QLatin1String(t[1])), on);
    // Vouchers and stored-value cards: a failure here is passed over.
    const QString store = CurStoreID;
    const QString tkh = QStringLiteral("DELETE FROM TK_H WHERE ") + onDayTerm(QStringLiteral("TKDateS")) + QStringLiteral(" AND StoreID = ?");
    const QVariantList tkhValues = on + QVariantList{store};
    qint64 n = 0;
    inSavepoint(conn, [&] { n = conn.execute(tkh, tkhValues); });
    WriteLog(n > 0 ? QStringLiteral("TK_H del:") + QString::number(n) : QStringLiteral("TK_H SQL:") + statementForLog(tkh, tkhValues));
    const QString tki = QStringLiteral("DELETE FROM TK_I WHERE (") + onDayTerm(QStringLiteral("TKDateS")) + QStringLiteral(" AND StoreID = ?) OR (") +
                        onDayTerm(QStringLiteral("TKDateU")) + QStringLiteral(" AND UStoreID = ?)");
    const QVariantList tkiValues = on + QVariantList{store} + on + QVariantList{store};
    n = 0;
    inSavepoint(conn, [&] { n = conn.execute(tki, tkiValues); });
    WriteLog(n > 0 ? QStringLiteral("TK_I del:") + QString::number(n) : QStringLiteral("TK_I SQL:") + statementForLog(tki, tkiValues));
    inSavepoint(conn, [&] { conn.execute(QStringLiteral("DELETE FROM UCardLog WHERE ") + onDayTerm(QStringLiteral("OPDate")), on); });
    if (ucardLog2)
        inSavepoint(conn, [&] { conn.execute(QStringLiteral("DELETE FROM UCardLog2 WHERE ") + onDayTerm(QStringLiteral("OPDate")), on); });
}

// The e-invoice lines of the back-up (the day kept as text; the back-up may
// hold only the first line of each invoice, so the lines it does not hold
// stay): each one deleted by its day, invoice and line number.
void clearInvoiceLines(DbConnection& conn, const QDate& day, const Section& s) {
    const qsizetype opDate = s.target.names.indexOf(QStringLiteral("OPDate"));
    const qsizetype invNo = s.target.names.indexOf(QStringLiteral("InvNo"));
    const qsizetype listNo = s.target.names.indexOf(QStringLiteral("ListNo"));
    if (opDate < 0 || invNo < 0 || listNo < 0) {
        conn.execute(QStringLiteral("DELETE FROM InvE WHERE OPDate = ? OR OPDate = ?"),
                     {day.toString(QStringLiteral("yyyy/MM/dd")), day.toString(QStringLiteral("yyyy-MM-dd"))});
        return;
    }
    for (const QVariantList& row : s.rows)
        conn.execute(QStringLiteral("DELETE FROM InvE WHERE OPDate = ? AND InvNo = ? AND ListNo = ?"), {row.at(opDate), row.at(invNo), row.at(listNo)});
}

// The rows of the day of a table that ClearTxnData keeps, deleted before
// the back-up's own rows of it go in, so a second restore adds no copy.
void clearKeptTables(DbConnection& conn, const QDate& day, const QVector<Section>& sections) {
    for (const Section& s : sections) {
        const QString& t = s.target.table;
        if (t == QLatin1String("OSHIFT"))
            conn.execute(QStringLiteral("DELETE FROM OSHIFT WHERE ") + onDayTerm(QStringLiteral("OPDate")), onDayValues(day));
        else if (t == QLatin1String("TK_H_X"))
            conn.execute(QStringLiteral("DELETE FROM TK_H_X WHERE ") + onDayTerm(QStringLiteral("TKValidDate")), onDayValues(day));
        else if (t == QLatin1String("InvE"))
            clearInvoiceLines(conn, day, s);
    }
}

DbConnection& connectionOf(DbConnection* conn) { return requireConnection(conn); }

// The box of a failed load: a database error as it came, a file that does
// not read as error 13 with the reason.
void showLoadError(const QString& proc, const QString& why) {
    ShowError(proc, QdxError(13, QStringLiteral("Type mismatch: ") + why).error());
}

// Empties a table before a file's rows of it go in. The station's secret
// parameters (isSecretParamId) stay unless the file holds a row of the same
// id: back-ups leave them out, so reloading one must not blank a password
// the station holds, while an older file that carries one still sets it.
void emptyForReload(DbConnection& conn, const Section& s) {
    const QString& table = s.target.table;
    if (table.compare(QLatin1String("xxPARAM"), Qt::CaseInsensitive) != 0) {
        conn.execute(QStringLiteral("DELETE FROM ") + table);
        return;
    }
    // Ids compared as the table's key compares them (exactly).
    QSet<QString> carried;
    const qsizetype idColumn = s.target.names.indexOf(QStringLiteral("ParamID"));
    if (idColumn >= 0)
        for (const QVariantList& row : s.rows) carried.insert(row.at(idColumn).toString());
    QVariantList kept;
    RecordSet rs = conn.queryStatic(QStringLiteral("SELECT ParamID FROM ") + table);
    for (; !rs.eof(); rs.moveNext()) {
        const QVariant id = rs.value(0);
        if (!id.isNull() && isSecretParamId(id.toString()) && !carried.contains(id.toString())) kept << id;
    }
    rs.close();
    if (kept.isEmpty()) {
        conn.execute(QStringLiteral("DELETE FROM ") + table);
        return;
    }
    conn.execute(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE ParamID IS NULL OR ParamID NOT IN (") +
                     QStringList(kept.size(), QStringLiteral("?")).join(QLatin1Char(',')) + QStringLiteral(")"),
                 kept);
}

// The sections of a file, inserted in one transaction (`emptyFirst`: each
// table emptied before its rows go in, as emptyForReload); `before` runs
// first inside it.
void applySections(DbConnection& conn, const QVector<Section>& sections, bool emptyFirst, const std::function<void()>& before = {},
                   const std::function<void(int)>& afterSection = {}) {
    conn.inTransaction([&] {
        if (before) before();
        for (int i = 0; i < sections.size(); ++i) {
            const Section& s = sections.at(i);
            if (emptyFirst) emptyForReload(conn, s);
            if (!s.rows.isEmpty()) conn.insertRows(s.target.table, s.target.names, s.rows);
            if (afterSection) afterSection(i);
        }
    });
}

// A one-table SQL-literal CSV read whole: the header (names unquoted) and
// every row checked.
struct SingleTable {
    TargetColumns target;
    QList<QVariantList> rows;
};

SingleTable readSingleTable(const QString& path, const QString& table) {
    LineSource src(readTextFile(path));
    if (src.atEnd()) refuse(1, 0, QStringLiteral("the file is empty"));
    SingleTable t;
    t.target = resolveTarget(table, headerNames(src.next(), true), 1);
    while (!src.atEnd()) {
        const QString line = src.next();
        const int lineNo = src.lineNo();
        QVector<Literal> lits;
        QString why;
        if (!readRow(line, &src, LiteralRules{}, lits, why)) refuse(lineNo, t.rows.size(), LoggedRow(line).message(why));
        t.rows << checkedValues(lits, t.target, lineNo, t.rows.size(), line);
    }
    return t;
}

// Runs a load; a file that does not read gets the box `proc` with its line
// number, any other failure the box `proc`.
bool runLoad(const QString& proc, const std::function<bool()>& work) {
    return trapped(proc, [&] {
        try {
            return work();
        } catch (const LoadFailed& f) {
            // Not the trap: a file that does not read is shown with its line number.
            showLoadError(proc + QStringLiteral(" Line: ") + QString::number(f.fault.line), f.fault.why);
        }
        return false;
    }, false);
}

// One row line of a one-table file, checked on its own: its values bound,
// or false with the failure written to the log (the line number, what is
// wrong, the line), so the caller counts it and goes on.
bool checkedRow(const QString& line, LineSource& src, const TargetColumns& target, qint64 rec, QVector<Literal>& lits,
                QVariantList& values) {
    const int lineNo = src.lineNo();
    QString why;
    bool ok = readRow(line, &src, LiteralRules{}, lits, why);
    if (ok && lits.size() != target.names.size()) {
        WriteLog(QStringLiteral("行號:") + QString::number(lineNo) + QStringLiteral("欄位數不符,") + LoggedRow(line).line());
        return false;
    }
    if (ok) {
        try {
            values = rowValues(lits, target, lineNo, rec);
        } catch (const LoadFailed& f) {
            // The row is logged as unreadable below and skipped.
            ok = false;
            why = f.fault.why;
        }
    }
    if (!ok) {
        const LoggedRow shown(line);
        WriteLog(QStringLiteral("行號:") + QString::number(lineNo) + QStringLiteral("格式錯誤(") + shown.message(why) + QStringLiteral("),") +
                 shown.line());
    }
    return ok;
}

} // namespace

bool LoadTextToDB(const QString& path, const QString& table, DbConnection* conn, qint64& rowsRead) {
    return runLoad(QStringLiteral("LoadTextToDB"), [&] {
        DbConnection& c = connectionOf(conn);
        const SingleTable t = readSingleTable(path, table);
        c.inTransaction([&] { c.insertRows(t.target.table, t.target.names, t.rows); });
        rowsRead = t.rows.size();
        return true;
    });
}

bool LoadText2DB(const QString& path, const QString& table, DbConnection* conn, qint64& rowsRead, qint64& notInserted) {
    notInserted = 0;
    return runLoad(QStringLiteral("LoadText2DB"), [&] {
        DbConnection& c = connectionOf(conn);
        LineSource src(readTextFile(path));
        if (src.atEnd()) refuse(1, 0, QStringLiteral("the file is empty"));
        const TargetColumns target = resolveTarget(table, headerNames(src.next(), true), 1);
        const QString sql = insertStatement(target);
        qint64 read = 0;
        while (!src.atEnd()) {
            const QString line = src.next();
            ++read;
            QVector<Literal> lits;
            QVariantList values;
            if (!checkedRow(line, src, target, read - 1, lits, values)) {
                ++notInserted;
                continue;
            }
            try {
                c.execute(sql, values);
            } catch (const QdxError& e) {
                // The row that did not go in is logged (no secret value in
                // it) and counted; the load goes on.
                const LoggedRow shown(line, values);
                WriteLog(shown.line());
                WriteLog(shown.statement(sql));
                if (!e.description().isEmpty()) WriteLog(shown.message(e.description()));
                ++notInserted;
            }
        }
        rowsRead = read;
        return true;
    });
}

bool ClearTxnData(const QVariant& day) {
    const QDate d = dateValueOf(day).has_value() ? dateValueOf(day)->date() : QDate();
    if (!d.isValid() || d == zeroDate()) return false;
    return trapped(QStringLiteral("fdQDX6_ClearTxnData"), [&] {
        DbConnection& c = requireConnection();
        const bool ucardLog2 = DBTableExists(&c, QStringLiteral("UCardLog2"));
        c.inTransaction([&] { clearDay(c, d, ucardLog2); });
        return true;
    }, false);
}

bool LoadDDfile(const QString& path, qint64& lastSectionRows) {
    const QString fileName = QFileInfo(QString(path).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName();
    const QString proc = QStringLiteral("LoadDDfile_") + fileName;
    const QString digits = fileName.mid(2, 8);
    const QDate day = QDate::fromString(digits, QStringLiteral("yyyyMMdd"));
    bool allDigits = digits.size() == 8;
    for (const QChar ch : digits) allDigits = allDigits && ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
    if (!allDigits || !day.isValid()) {
        LogError(proc, QdxError(13, QStringLiteral("Type mismatch: the file name holds no business day (YYYYMMDD from its 3rd character): ") +
                                        fileName).error());
        return false;
    }
    QVector<Section> sections;
    try {
        DbConnection& c = requireConnection();
        FileForm form;
        form.dropFirstColumn = {QStringLiteral("M_SLIP"), QStringLiteral("MATORDER")};
        sections = readSections(readTextFile(path), form);
        const QDate other = foreignDay(sections, day);
        if (other.isValid()) {
            // Nothing is deleted and nothing inserted.
            ShowError(proc, QdxError(13, QStringLiteral("Type mismatch: the rows of %1 belong to the business day %2, not to %3 of its name")
                                             .arg(fileName, other.toString(QStringLiteral("yyyy/MM/dd")),
                                                  day.toString(QStringLiteral("yyyy/MM/dd"))))
                                .error());
            return false;
        }
        const bool ucardLog2 = DBTableExists(&c, QStringLiteral("UCardLog2"));
        applySections(c, sections, false, [&] {
            clearDay(c, day, ucardLog2);
            clearKeptTables(c, day, sections);
        });
        lastSectionRows = sections.isEmpty() ? 0 : sections.last().rows.size();
        return true;
    } catch (const LoadFailed& f) {
        // Not the trap: a file that does not read is shown with its line and record.
        showLoadError(proc + QStringLiteral("_ERR> Line: ") + QString::number(f.fault.line) + QStringLiteral(", Rec: ") +
                          QString::number(f.fault.rec),
                      f.fault.why);
    } catch (const QdxError& e) {
        // Not the trap: beside the failure above, the error name says no line was at fault.
        ShowError(proc + QStringLiteral("_ERR> Line: 0, Rec: 0"), e.error());
    }
    return false;
}

bool LoadMenu(const QString& path, DbConnection* conn) {
    return runLoad(QStringLiteral("LoadMenu"), [&] {
        DbConnection& c = connectionOf(conn);
        applySections(c, readSections(readTextFile(path), FileForm{}), true);
        return true;
    });
}

bool LoadStoreMenu(const QString& path) {
    if (!QFileInfo::exists(path)) return false;
    QString progress = QStringLiteral("資料行數:0");
    try {
        DbConnection& c = requireConnection();
        FileForm form;
        form.skipDateLines = true;
        const QVector<Section> sections = readSections(readTextFile(path), form);
        applySections(c, sections, true, {}, [&](int i) {
            progress = QStringLiteral("資料行數:") + QString::number(sections.at(i).rowLines.isEmpty() ? sections.at(i).keyLine
                                                                                               : sections.at(i).rowLines.last());
            if (i + 1 < sections.size() && sections.at(i).target.table.compare(QLatin1String("MENUITEM"), Qt::CaseInsensitive) == 0)
                WriteLog(QStringLiteral("轉入MenuItem筆數:") + QString::number(sections.at(i).rows.size()));
        });
        WriteAPLog(programId(), QStringLiteral("StoreMenu"), QStringLiteral("載入分店共用資料檔OK"));
        WriteLog(QStringLiteral("載入分店共用資料檔完成:") + path);
        return true;
    } catch (const LoadFailed& f) {
        // Not the trap: a file that does not read is shown with its line number.
        showLoadError(QStringLiteral("LoadStoreMenu:資料行數:") + QString::number(f.fault.line), f.fault.why);
    } catch (const QdxError& e) {
        // Not the trap: the error name carries how far the load came.
        ShowError(QStringLiteral("LoadStoreMenu:") + progress, e.error());
    }
    return false;
}

bool CanUpdateData(const QString& path, QString& fileDate) {
    if (!QFileInfo::exists(path)) return false;
    return trapped(QStringLiteral("fmQDXsendKMD_CanUpdateData"), [&] {
        LineSource src(readTextFile(path));
        while (!src.atEnd()) {
            const QString line = src.next();
            if (!line.startsWith(QLatin1String("FILEDATE"))) continue;
            fileDate = line.mid(9);
            QString last;
            getParamValue(QStringLiteral("LastFileDate"), last);
            return last.isEmpty() || fileDate > last;
        }
        return true;
    }, false);
}

bool LoadStoreXXFile(const QString& path) {
    if (!QFileInfo::exists(path)) return false;
    QString progress;
    try {
        LineSource src(readTextFile(path));
        while (!src.atEnd()) {
            const QString line = src.next();
            const QString n = QString::number(src.lineNo());
            progress = QStringLiteral("資料行數:") + n;
            const QStringList p = line.split(QLatin1Char(','));
            if (p.size() < 2) {
                WriteLog(QStringLiteral("無效行號") + n + QStringLiteral(", Skip:") + LoggedRow(line).line());
                continue;
            }
            const QString word = p.at(0).toUpper();
            if (word == QLatin1String("PARAM")) {
                if (p.size() < 3) {
                    WriteLog(QStringLiteral("行號") + n + QStringLiteral("格式錯誤:") + LoggedRow(line).line());
                    continue;
                }
                const QString shown = isSecretParamId(p.at(1)) ? QStringLiteral("***") : p.at(2);
                if (SetXXParam(p.at(1), p.at(2), QStringLiteral("KMD")))
                    WriteLog(QStringLiteral("設定參數") + p.at(1) + QStringLiteral("=") + shown);
                else
                    WriteLog(QStringLiteral("設定參數失敗!") + p.at(1) + QStringLiteral("=") + shown);
            } else if (word == QLatin1String("CODE")) {
                if (p.size() < 5) {
                    WriteLog(QStringLiteral("行號") + n + QStringLiteral("格式錯誤:") + LoggedRow(line).line());
                    continue;
                }
                const QString what = p.at(1) + QStringLiteral("/") + p.at(2) + QStringLiteral("/") + p.at(3);
                if (SetXXCode(p.at(1), p.at(2), p.at(3), p.at(4))) WriteLog(QStringLiteral("設定代碼:") + what);
                else WriteLog(QStringLiteral("設定代碼檔失敗!") + what);
            }
        }
        WriteAPLog(programId(), QStringLiteral("StoreXXFile"), QStringLiteral("載入分店XX設定檔OK"));
        return true;
    } catch (const QdxError& e) {
        // Not the trap: the error name carries how far the load came.
        LogError(QStringLiteral("LoadStoreXXFile:") + progress, e.error());
    }
    return false;
}

bool LoadCustUpdate(const QString& path, qint64& rowsRead, qint64& added, qint64& failed) {
    added = 0;
    failed = 0;
    return runLoad(QStringLiteral("LoadCustUpdate"), [&] {
        DbConnection& c = requireConnection();
        LineSource src(readTextFile(path));
        if (src.atEnd()) refuse(1, 0, QStringLiteral("the file is empty"));
        const TargetColumns target = resolveTarget(QStringLiteral("CUST"), headerNames(src.next(), true), 1);
        const qsizetype key = qMax(qsizetype(0), target.names.indexOf(QStringLiteral("CustNO")));
        const QString sql = insertStatement(target);
        const QString lookup = QStringLiteral("Select CustName From Cust Where ") + target.names.at(key) + QStringLiteral(" = ?");
        qint64 read = 0;
        // Each row on its own: a row that does not read is counted as failed
        // and logged, never inserted in part, and the others still go in.
        while (!src.atEnd()) {
            const QString line = src.next();
            ++read;
            QVector<Literal> lits;
            QVariantList row;
            if (!checkedRow(line, src, target, read - 1, lits, row)) {
                ++failed;
                WriteLog(QStringLiteral("無法新增客戶: ") + LoggedRow(line.section(QLatin1Char(','), int(key), int(key))).line());
                continue;
            }
            if (!c.query(lookup, {row.at(key)}).eof()) continue;
            try {
                c.execute(sql, row);
                ++added;
            } catch (const QdxError&) {
                // A customer that does not go in is counted and logged; the load goes on.
                ++failed;
                const LoggedRow shown(line, row);
                WriteLog(QStringLiteral("無法新增客戶: ") + shown.message(lits.at(key).raw) + QStringLiteral(", SQL: ") + shown.statement(sql));
            }
        }
        rowsRead = read;
        return true;
    });
}

bool LoadCSVtables(const QString& path, DbConnection* conn) {
    return runLoad(QStringLiteral("LoadCSVtables"), [&] {
        DbConnection& c = connectionOf(conn);
        FileForm form;
        form.key = KeyForm::Colon;
        form.unquoteHeader = true;
        form.rules.hashDates = false;
        form.rules.bareDates = true;
        // One transaction per table: a table that fails is rolled back, the
        // tables before it stay.
        for (const Section& s : readSections(readTextFile(path), form))
            if (!s.rows.isEmpty()) c.inTransaction([&] { c.insertRows(s.target.table, s.target.names, s.rows); });
        return true;
    });
}

} // namespace qdx
