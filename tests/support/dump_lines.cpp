/*
 * Turns a printing-control dump into comparable item lines and checks them: dumpContent drops the
 * document line and the geometry fields, drawnInOrder searches for wanted lines in sequence, and
 * anyLineContains looks for a substring.
 */
#include "support/dump_lines.h"

#include <QRegularExpression>

namespace qdxtest {

QStringList dumpContent(const QString& dump) {
    // Each field goes with its leading space, so "text x=120 y=-30 font=a" becomes "text font=a".
    static const QRegularExpression geometry(QStringLiteral(" (x|y|w|h|x2|y2)=-?[\\d.]+"));
    QStringList out;
    for (QString l : dump.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (l.startsWith(QLatin1String("document"))) continue;
        out.append(l.remove(geometry));
    }
    return out;
}

::testing::AssertionResult drawnInOrder(const QStringList& lines, const QStringList& wanted) {
    qsizetype at = 0;
    for (const QString& w : wanted) {
        while (at < lines.size() && lines.at(at) != w) ++at;
        if (at == lines.size())
            return ::testing::AssertionFailure() << "missing or out of order: " << w.toStdString() << "\n"
                                                 << lines.join(QLatin1Char('\n')).toStdString();
        ++at;
    }
    return ::testing::AssertionSuccess();
}

bool anyLineContains(const QStringList& lines, const QString& text) {
    for (const QString& l : lines)
        if (l.contains(text)) return true;
    return false;
}

} // namespace qdxtest
