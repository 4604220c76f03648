// Golden files of the back-up tests: tests/golden/backups/NAME holds the
// exact bytes a writer must produce. QDX_UPDATE_GOLDEN=1 rewrites them from
// the run instead of comparing (review the diff like code).
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>

namespace qdxtest {

// Prefixes the compile-time source root QDX_SOURCE_DIR, so golden files are read from and written
// to the source tree.
inline QString goldenPath(const QString& name) {
    return QStringLiteral(QDX_SOURCE_DIR "/tests/golden/backups/") + name;
}

inline ::testing::AssertionResult matchesGolden(const QString& name, const QByteArray& actual) {
    const QString path = goldenPath(name);
    // In update mode nothing is compared: the golden file is overwritten, and success follows
    // unless the file cannot be opened or the write is short.
    if (qgetenv("QDX_UPDATE_GOLDEN") == "1") {
        QDir().mkpath(QStringLiteral(QDX_SOURCE_DIR "/tests/golden/backups"));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(actual) != actual.size())
            return ::testing::AssertionFailure() << "cannot write " << path.toStdString();
        return ::testing::AssertionSuccess();
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return ::testing::AssertionFailure() << "no golden file " << path.toStdString() << " (run with QDX_UPDATE_GOLDEN=1)";
    const QByteArray expected = f.readAll();
    if (expected == actual) return ::testing::AssertionSuccess();
    // at stops at the first differing byte, or at the shorter length. lineStart goes back past the
    // last newline before that point, or to 0 if there is none: "ab\ncd" against "ab\ncX" gives at
    // 4, newline 2, lineStart 3. Both lines are shown from that offset, at most 160 bytes each,
    // cut at the first CR.
    qsizetype at = 0;
    while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
    const qsizetype lineStart = expected.lastIndexOf('\n', at) + 1;
    return ::testing::AssertionFailure() << name.toStdString() << " differs at byte " << at << "\n  expected line: "
                                         << expected.mid(lineStart, 160).split('\r').first().toStdString()
                                         << "\n  actual line:   " << actual.mid(lineStart, 160).split('\r').first().toStdString();
}

} // namespace qdxtest
