// Small text routines: SQL text literals for the file formats made of them
// (the database layer binds values as parameters instead), quote and line
// break cleaners, a splitter with qualifiers and escapes, a text check sum
// and the stroke count of a Big5 character.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

namespace qdx {

// "'" + the value with every "'" doubled and leading and trailing blanks
// removed + "'"; an empty or null value gives "''". A number or date is
// quoted in its ordinary text.
QString QuotStr(const QString& value);
QString QuotVar(const QVariant& value);
// As QuotVar, but only trailing blanks are removed.
QString QuotRTrim(const QVariant& value);
// One leading and one trailing quote mark (' or ") removed, each side on its
// own; "''" gives ""; shorter than two characters, or nothing left, unchanged.
QString UnQuote(const QString& value);
// Leading and trailing blanks (only " ") removed, as the suite's Trim does.
QString trimSpaces(const QString& value);
QString trimSpacesRight(const QString& value);

// Every CR and LF removed.
QString RemoveLineBreaks(const QString& value);

// Splits at `delimiter`; delimiters inside `qualifier`-enclosed parts stay in
// the field; `merge` folds runs of delimiters into one; `escape` marks
// delimiter+escape as a delimiter that does not split, given back as the
// delimiter alone when `dropEscape` is on, else as delimiter+escape; `strip`
// removes the qualifiers from the fields.
QStringList SplitQuoted(const QString& text, const QString& delimiter, const QString& qualifier = QString(),
                        bool merge = false, const QString& escape = QString(), bool dropEscape = false,
                        bool strip = false);

// Sum over the characters of (CP950 code squared) times the position from 1;
// a double-byte code counts as a signed 16-bit number. The sum is a signed
// 32-bit number: a text whose sum goes beyond it throws QdxError 6
// (Overflow) to the caller.
qint32 TextCheckSum(const QString& text);
bool TextCheckSumIs(const QString& text, qint64 sum);

// Number of strokes of the first character from its Big5 code; 0 for an
// empty text, a single-byte character or a code in no range.
int StrokeCount(const QString& text);

} // namespace qdx
