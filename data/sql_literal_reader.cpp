/*
 * Turns the bytes of a CP950 file into decoded lines, and each row into typed literals. LineSource
 * hands out one line at a time and remembers that line's end. readRow scans a row from left to
 * right; when a quoted text reaches the end of the line, it pulls the next line from the same
 * LineSource and goes on. joinSplitLiterals and ValidateArray re-read a row that was split at
 * every comma and put the whole literals back.
 */
#include "data/sql_literal_reader.h"

#include "common/date_value.h"
#include "common/strings.h"
#include "core/cp950.h"
#include "core/lean/text_lines.h"
#include "core/log.h"
#include "core/run_error.h"

#include <QRegularExpression>

#include <string_view>

namespace qdx {

LineSource::LineSource(QByteArray cp950) : bytes_(std::move(cp950)) {
    const std::string_view all(bytes_.constData(), size_t(bytes_.size()));
    // pos_ starts after the byte-order mark: the difference between the full length and the length
    // without it.
    pos_ = qsizetype(all.size() - withoutByteOrderMark(all).size());
}

QString LineSource::next() {
    const std::string_view rest = std::string_view(bytes_.constData(), size_t(bytes_.size())).substr(size_t(pos_));
    TextLine line;
    // Only the first line of the rest is taken; returning false stops forEachLine. If no line
    // comes back, line stays empty and pos_ does not move, though lineNo_ still grows.
    forEachLine(rest, [&line](const TextLine& first) {
        line = first;
        return false;
    });
    pos_ += qsizetype(line.text.size() + line.end.size());
    // Line-end bytes are ASCII, so Latin-1 decoding keeps them as they are.
    break_ = QString::fromLatin1(line.end.data(), qsizetype(line.end.size()));
    ++lineNo_;
    return fromCp950(QByteArrayView(line.text.data(), qsizetype(line.text.size())));
}

namespace {

bool isBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

bool isNumberText(const QString& s) {
    // Accepts forms such as 12, -3., .5 and 1e5; a thousands comma or an inner space fails.
    static const QRegularExpression re(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    return re.match(s).hasMatch();
}

bool isDateText(const QString& s) {
    static const QRegularExpression re(QStringLiteral("^\\d{4}[/-]\\d{1,2}[/-]\\d{1,2}( \\d{1,2}:\\d{2}(:\\d{2})?)?$"));
    // The shape alone is not enough: the text must also convert through dateValueOf.
    return re.match(s).hasMatch() && dateValueOf(QVariant(s)).has_value();
}

// An unquoted piece: NULL, a number, a date between "#" or, when allowed, a
// bare date.
bool classify(const QString& piece, const LiteralRules& rules, Literal& lit, QString& why) {
    lit.raw = piece;
    if (piece.isEmpty() || piece.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0) {
        lit.kind = LiteralKind::Null;
        return true;
    }
    if (isNumberText(piece)) {
        lit.kind = LiteralKind::Number;
        lit.value = piece;
        return true;
    }
    // size > 2 leaves room for at least one character between the two "#". A "#" piece that holds
    // no date falls through to the checks below and is refused.
    if (rules.hashDates && piece.size() > 2 && piece.startsWith(QLatin1Char('#')) && piece.endsWith(QLatin1Char('#'))) {
        const QString inner = piece.mid(1, piece.size() - 2);
        if (isDateText(inner)) {
            lit.kind = LiteralKind::HashDate;
            lit.value = inner;
            return true;
        }
    }
    if (rules.bareDates && isDateText(piece)) {
        lit.kind = LiteralKind::BareDate;
        lit.value = piece;
        return true;
    }
    why = QStringLiteral("not a value: ") + piece;
    return false;
}

} // namespace

// From position i, after leading blanks, a piece that starts with a quote is read as text;
// anything else, up to the next comma, is classified. A trailing comma yields one more Null, and
// an empty line yields one Null: "'a,b', 5 ,NULL," reads as Text a,b, Number 5, Null, Null.
bool readRow(const QString& line, LineSource* src, const LiteralRules& rules, QVector<Literal>& out, QString& why) {
    out.clear();
    QString text = line;
    qsizetype i = 0;
    for (;;) {
        while (i < text.size() && isBlank(text.at(i))) ++i;
        Literal lit;
        if (i < text.size() && text.at(i) == QLatin1Char('\'')) {
            const qsizetype open = i;
            QString value;
            qsizetype j = i + 1;
            for (;;) {
                if (j >= text.size()) {
                    // The text goes on over a line end.
                    if (!src || src->atEnd()) {
                        why = QStringLiteral("a quoted text is not closed");
                        return false;
                    }
                    const QString lineEnd = src->lastBreak();
                    // The line end of the line being continued is put back between the two lines,
                    // so it becomes part of the text value.
                    text += lineEnd + src->next();
                    continue;
                }
                const QChar c = text.at(j);
                if (c != QLatin1Char('\'')) {
                    value += c;
                    ++j;
                    continue;
                }
                if (j + 1 < text.size() && text.at(j + 1) == QLatin1Char('\'')) {
                    value += c;
                    j += 2;
                    continue;
                }
                break;   // the closing quote
            }
            lit.kind = LiteralKind::Text;
            lit.value = value;
            // raw keeps the opening and closing quotes and the doubled quotes as written.
            lit.raw = text.mid(open, j + 1 - open);
            i = j + 1;
            while (i < text.size() && isBlank(text.at(i))) ++i;
            // Only blanks may follow the closing quote before the next comma or the end of the
            // row.
            if (i < text.size() && text.at(i) != QLatin1Char(',')) {
                why = QStringLiteral("text after a closing quote: ") + text.mid(open);
                return false;
            }
        } else {
            qsizetype j = i;
            while (j < text.size() && text.at(j) != QLatin1Char(',')) ++j;
            QString piece = text.mid(i, j - i);
            while (!piece.isEmpty() && isBlank(piece.back())) piece.chop(1);
            if (!classify(piece, rules, lit, why)) return false;
            i = j;
        }
        out.push_back(lit);
        if (i >= text.size()) return true;
        ++i;   // the ","
    }
}

bool readRow(const QString& line, const LiteralRules& rules, QVector<Literal>& out, QString& why) {
    return readRow(line, nullptr, rules, out, why);
}

QStringList headerNames(const QString& line, bool unquote) {
    QStringList names;
    for (const QString& raw : line.split(QLatin1Char(','))) {
        QString n = raw.trimmed();
        if (unquote) n = UnQuote(n);
        names << n;
    }
    return names;
}

bool joinSplitLiterals(QStringList& pieces, QString* why) {
    QVector<Literal> lits;
    QString reason;
    LiteralRules rules;
    rules.bareDates = true;
    if (!readRow(pieces.join(QLatin1Char(',')), rules, lits, reason)) {
        if (why) *why = reason;
        return false;
    }
    // Re-reading cannot give more literals than pieces, since each literal takes at least one
    // piece. For example, {"'a", "b'", "3"} reads as 'a,b' and 3, giving {"'a,b'", "3", "3"},
    // where the last place keeps its old piece.
    for (qsizetype k = 0; k < lits.size() && k < pieces.size(); ++k) pieces[k] = lits.at(k).raw;
    return true;
}

bool ValidateArray(QStringList& pieces) {
    QString why;
    if (joinSplitLiterals(pieces, &why)) return true;
    ShowError(QStringLiteral("fdQDX6_ValidateArray"), QdxError(ErrInvalidArgument, why).error());
    return false;
}

} // namespace qdx
