// Reading the SQL-literal CSV back: one tokenizer for every text form the
// back-ups, transfer files and head-office files are written in. A row line
// is a list of literals separated by ",": a quoted text ('' inside stands
// for one quote, and the text may go on over a line end), the word NULL, a
// number, a date between "#", an empty piece (NULL) and, where a reader
// allows it, an unquoted date. Anything else is refused, so no piece of a
// file is ever pasted into a statement: the literals become bound values
// for the columns of a table that the schema knows.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace qdx {

enum class LiteralKind { Null, Text, Number, HashDate, BareDate };

struct Literal {
    LiteralKind kind = LiteralKind::Null;
    QString value;   // the text without quotes ('' made one), the number or date as written
    QString raw;     // the piece as it stands in the file
};

struct LiteralRules {
    bool hashDates = true;    // #2024/01/05# is a date
    bool bareDates = false;   // an unquoted 2024/01/05 (and time) is a date
};

// The lines of a file in CP950 as the one line reader of the program takes
// them (core/lean/text_lines.h): a byte-order mark in front skipped, CR LF,
// LF and CR end a line. Each line is decoded as it is read.
class LineSource {
public:
    explicit LineSource(QByteArray cp950);
    bool atEnd() const { return pos_ >= bytes_.size(); }
    // The next line without its end; counts the line.
    QString next();
    // The line end of the line last read ("" at the end of the file).
    const QString& lastBreak() const { return break_; }
    int lineNo() const { return lineNo_; }

private:
    QByteArray bytes_;
    qsizetype pos_ = 0;
    int lineNo_ = 0;
    QString break_;
};

// Reads one row that begins with `line`; a quoted text left open at the line
// end takes in the following lines of `src` with their line ends. False with
// `why` set when a piece is not a literal under `rules`.
bool readRow(const QString& line, LineSource* src, const LiteralRules& rules, QVector<Literal>& out, QString& why);
// The same over one text with no further lines.
bool readRow(const QString& line, const LiteralRules& rules, QVector<Literal>& out, QString& why);

// The column names of a header line: split at ",", blanks around a name
// removed, and with `unquote` one leading and one trailing quote removed.
QStringList headerNames(const QString& line, bool unquote);

// Pieces of a row split at every "," joined back into whole literals (a
// quoted text that held "," is one piece again), stored from the first
// place on; the array keeps its length and the places after the last value
// keep their old pieces. False, with nothing changed, when the joined row
// does not read as literals.
bool joinSplitLiterals(QStringList& pieces, QString* why = nullptr);
// qdxcall and callers of the suite: joinSplitLiterals with the error box
// "fdQDX6_ValidateArray" on a row that does not read.
bool ValidateArray(QStringList& pieces);

} // namespace qdx
