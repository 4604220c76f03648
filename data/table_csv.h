// The SQL-literal CSV that back-ups and transfer files are made of: a header
// line of column names joined by "," and one line per row whose values are
// already SQL literals, so a reader pastes a line between "Values (" and ")".
// CP950 bytes, CR LF after every line, "?" for a character Big5 lacks. A first
// column named RNo (any case) is left out; nothing is escaped.
//
// How a value is written depends on the class of its column: texts as quoted
// literals (NULL as ''), dates as 'YYYY/MM/DD hh:mm:ss' (NULL as the word
// NULL), numbers in plain decimal (NULL as 0), anything else as its text. The
// class of a table column comes from the schema's column table, because
// SQLite keeps dates as text; a computed column (a literal, "0 as SeqCount")
// is classed by its value.
#pragma once

#include "core/safe_file.h"

#include <QIODevice>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>


namespace qdx {

class DbConnection;
class RecordSet;

enum class ValueClass {
    Text,
    Date,      // a date and time column
    Day,       // a business-day column: the date alone (midnight), so a stray
               // time kept by SQLite writes the same bytes as PostgreSQL
    Number,
    Other,
    ByValue,   // computed column: the class follows each value
};

// "T"/"M" text, "D" day, "DT" date, "N"/"I" number, anything else other.
ValueClass classOfSchemaKind(const QString& kind);
// The class of a value on its own (computed columns).
ValueClass classOfValue(const QVariant& v);
// One value as it is written. A number column holding a text that is no
// number raises QdxError 13.
QString sqlLiteral(const QVariant& v, ValueClass cls);

struct CsvColumn {
    QString name;            // as written in the header
    ValueClass cls = ValueClass::ByValue;
    bool hidePassword = false;   // a connection string: its password items are dropped
};

// The columns of a record set: names spelled as the schema spells the
// table's columns (PostgreSQL gives them in lower case), classes from the
// schema, other columns by value.
QVector<CsvColumn> csvColumnsOf(const RecordSet& rs, const QString& table);
// Columns named by the caller in select-list order; `computed` marks the
// ones that are expressions rather than the table's own columns.
QVector<CsvColumn> csvColumnsNamed(const QString& table, const QStringList& names, const QVector<bool>& computed);
// The first table after FROM in a SELECT statement (empty when none).
QString tableOfSelect(const QString& sql);

// One item of a select list: the name it gives its column as the statement
// spells it (an alias, or a column's own name without its table; empty for
// "*" and for an expression without alias) and whether it is an expression
// with an alias rather than a column of the table.
struct SelectItem {
    QString name;
    bool computed = false;
};
// The items of a select list ("a, b AS c, COALESCE(d, 0) AS e"), split at
// the commas outside brackets and quotes.
QVector<SelectItem> selectItems(const QString& selectList);
// The column names of a record set spelled as its statement spells them,
// and where the statement does not name a column ("*"), as the schema spells
// the table's columns; PostgreSQL alone would give them in lower case.
QStringList statementColumnNames(const RecordSet& rs);

// A row of a set that a file leaves out (true: not written).
using RowFilter = std::function<bool(const RecordSet&)>;

// Writes the header (unless `header` is false) and every row from the
// current row to the end of the set, but those `leaveOut` names; gives the
// rows written. Raises QdxError on a failed write or value.
qint64 writeCsvRows(QIODevice& out, RecordSet& rs, const QVector<CsvColumn>& columns, bool header, const RowFilter& leaveOut = {});
// One line of text as CP950 + CR LF; raises QdxError when it cannot be written.
void writeTextLine(QIODevice& out, const QString& line);

// Opens a file for writing text through the safe writer (core/safe_file.h):
// appended to (the old bytes come first), or created anew; nothing reaches
// `path` before commit(). Raises QdxError (errno mapped) when it cannot be
// opened.
std::unique_ptr<SafeFileWriter> openTextOut(const QString& path, bool append);

// The whole set (from its current row) as one file: false, with no file made
// or changed, when the set is at its end; an error box "SaveRST2CSV:" and the
// path on a failure. `columns` empty: csvColumnsOf(rs, table).
bool SaveRST2CSV(RecordSet& rs, const QString& path, bool append = false, const QString& table = QString(),
                 const QVector<CsvColumn>& columns = {});
// A titled block into a file the caller holds open: the title line, then
// header and rows; true when at least one row was written.
bool SaveDDTable(const QString& title, RecordSet& rs, QIODevice& out, const QString& table = QString(),
                 const QVector<CsvColumn>& columns = {});
// Header (unless `noHeader`) and rows into an open file; false when the set
// is at its end.
bool SaveDD_RSTData(RecordSet& rs, QIODevice& out, bool noHeader, const QString& table = QString(),
                    const QVector<CsvColumn>& columns = {});
// "SELECT * FROM table" as lines of TAB-separated texts, no header, no
// quoting; date-and-time columns as "yyyy/MM/dd HH:mm:ss". The file is
// created anew. `elapsedMs` gets the time the reading took.
bool DumpTable(DbConnection* conn, const QString& table, const QString& path, qint64* elapsedMs = nullptr);

} // namespace qdx
