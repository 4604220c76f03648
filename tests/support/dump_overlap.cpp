/*
 * Reads the text and row lines of a printing-control dump into boxes and checks pairs on one page
 * for overlap. fields parses the key=value part of a line, drawnTextRows keeps the runs and rows
 * that show ink or a border, and firstOverlappingRows checks each pair once, in dump order, for
 * overlap both down and across. noRowsOverlap turns the first hit into a gtest failure message.
 */
#include "support/dump_overlap.h"

#include <QHash>

#include <algorithm>

namespace qdxtest {

namespace {

// The fields of one dump line after its page and kind: key=value pairs
// (values quoted or not) and the bare quoted text of a text run under "".
QHash<QString, QString> fields(QStringView rest) {
    // A quoted string with no key before it is stored under the empty key, where drawnTextRows
    // reads a text run's text; a repeated key keeps its last value.
    QHash<QString, QString> out;
    qsizetype i = 0;
    const qsizetype n = rest.size();
    while (i < n) {
        while (i < n && rest[i] == u' ') ++i;
        if (i >= n) break;
        QString key;
        while (i < n && rest[i] != u'=' && rest[i] != u' ' && rest[i] != u'"') key += rest[i++];
        if (i < n && rest[i] == u'=') ++i;
        QString value;
        if (i < n && rest[i] == u'"') {
            for (++i; i < n && rest[i] != u'"'; ++i) {
                // Escapes: \n, \r and \t become their characters; any other escaped character
                // stands for itself, such as a quote or a backslash.
                if (rest[i] == u'\\' && i + 1 < n) {
                    const QChar e = rest[++i];
                    value += e == u'n' ? QChar(u'\n') : e == u'r' ? QChar(u'\r') : e == u't' ? QChar(u'\t') : e;
                } else {
                    value += rest[i];
                }
            }
            // If the quote never closes, i passes n here and the outer loop ends.
            ++i;   // the closing quote
        } else {
            while (i < n && rest[i] != u' ') value += rest[i++];
        }
        out.insert(key, value);
    }
    return out;
}

bool showsSomething(const QString& text) {
    // A text of only spaces and bars counts as showing nothing.
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return !c.isSpace() && c != u'|'; });
}

// Positive when the spans overlap, zero when they touch, negative when apart. Example: 0..100 and
// 99..200 give 1.
double overlap(double a0, double a1, double b0, double b1) { return std::min(a1, b1) - std::max(a0, b0); }

} // namespace

double columnsWidth(const QString& cols) {
    double w = 0;
    for (QString c : cols.split(u'|', Qt::SkipEmptyParts)) {
        if (!c.isEmpty() && (c[0] == u'<' || c[0] == u'^' || c[0] == u'>')) c.remove(0, 1);
        w += c.toDouble();
    }
    return w;
}

QList<DrawnRow> drawnTextRows(const QString& dump) {
    QList<DrawnRow> rows;
    for (const QString& l : dump.split(u'\n', Qt::SkipEmptyParts)) {
        // Only lines of the form p<page> <kind> count; a page that is not a number skips the line.
        if (!l.startsWith(u'p')) continue;
        const qsizetype sp = l.indexOf(u' ');
        if (sp < 0) continue;
        bool ok = false;
        const int page = l.mid(1, sp - 1).toInt(&ok);
        if (!ok) continue;
        const QStringView after = QStringView(l).mid(sp + 1);
        const bool text = after.startsWith(u"text ");
        const bool row = after.startsWith(u"row ");
        if (!text && !row) continue;
        // Skips the kind word and its space: 5 characters for "text ", 4 for "row ".
        const QHash<QString, QString> f = fields(after.mid(text ? 5 : 4));
        if (f.value(QStringLiteral("font")).compare(QLatin1String("control"), Qt::CaseInsensitive) == 0) continue;
        // A row without a border field counts as border 0.
        const bool bordered = row && f.value(QStringLiteral("border"), QStringLiteral("0")) != QLatin1String("0");
        if (!bordered && !showsSomething(text ? f.value(QString()) : f.value(QStringLiteral("cells")))) continue;
        DrawnRow r;
        r.page = page;
        r.x = f.value(QStringLiteral("x")).toDouble();
        r.y = f.value(QStringLiteral("y")).toDouble();
        r.w = text ? f.value(QStringLiteral("w")).toDouble() : columnsWidth(f.value(QStringLiteral("cols")));
        r.h = f.value(QStringLiteral("h")).toDouble();
        r.line = l;
        rows.append(r);
    }
    return rows;
}

std::optional<std::pair<DrawnRow, DrawnRow>> firstOverlappingRows(const QString& dump, double tolerance) {
    const QList<DrawnRow> rows = drawnTextRows(dump);
    // Each pair i<j is checked once, so the work grows with the square of the row count.
    for (qsizetype i = 0; i < rows.size(); ++i)
        for (qsizetype j = i + 1; j < rows.size(); ++j) {
            const DrawnRow& a = rows.at(i);
            const DrawnRow& b = rows.at(j);
            if (a.page != b.page) continue;
            // Example: a at y 0 with h 240 and b at y 239 overlap by 1 down, which is not more
            // than the default tolerance 1, so they count as clear.
            if (overlap(a.y, a.y + a.h, b.y, b.y + b.h) > tolerance && overlap(a.x, a.x + a.w, b.x, b.x + b.w) > tolerance)
                return std::make_pair(a, b);
        }
    return std::nullopt;
}

::testing::AssertionResult noRowsOverlap(const QString& dump, double tolerance) {
    const auto pair = firstOverlappingRows(dump, tolerance);
    if (!pair) return ::testing::AssertionSuccess();
    const auto& [a, b] = *pair;
    // Only the vertical overlap goes into the message.
    return ::testing::AssertionFailure() << "rows overlap by " << overlap(a.y, a.y + a.h, b.y, b.y + b.h) << " twips:\n  "
                                         << a.line.toStdString() << "\n  " << b.line.toStdString();
}

} // namespace qdxtest
