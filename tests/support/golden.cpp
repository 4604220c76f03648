/*
 * Compares test output with checked-in golden files and, under QDX_UPDATE_GOLDEN=1, writes them
 * instead. Each public matcher checks its names, builds the path under QDX_GOLDEN_DIR and hands
 * the bytes to compareWithFile, which compares them exactly and only on a mismatch renders both
 * sides as lines (UTF-8, or CP950 with visible CRs) for firstDifference to locate and report.
 * Writes go through QSaveFile, so a golden file is replaced only once all its new content was
 * written.
 */
#include "support/golden.h"

#include "core/cp950.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

#include <cstdio>

namespace qdxtest {
namespace {

constexpr int kBytesPerLine = 16;

// Shown relative to the source tree, as a reader finds it in git.
QString shown(const QString& path) {
    // Paths outside the source tree are shown unchanged.
    const QString top = QStringLiteral(QDX_SOURCE_DIR "/");
    return path.startsWith(top) ? path.mid(top.size()) : path;
}

// One folder or file name: no separators, no way out of the golden tree.
bool plainName(const QString& name) {
    // A leading dot also rules out "." and "..".
    return !name.isEmpty() && !name.startsWith(QLatin1Char('.')) && !name.contains(QLatin1Char('/')) &&
           !name.contains(QLatin1Char('\\'));
}

QStringList linesOf(const QString& text) {
    QStringList lines = text.split(QLatin1Char('\n'));
    // A final line end closes the last line; it opens no empty one.
    if (text.endsWith(QLatin1Char('\n'))) lines.removeLast();
    return lines;
}

QString numbered(char mark, int lineNo, const QString& line) {
    // Example: numbered('-', 12, "x") gives "-    12 | x" with the number right-aligned in five
    // places.
    return QStringLiteral("%1 %2 | %3\n").arg(QLatin1Char(mark)).arg(lineNo, 5).arg(line);
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    // Parent folders are made first, since a new layout has no folder yet.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.commit();
}

} // namespace

QString hexDump(const QByteArray& bytes) {
    QString out;
    for (qsizetype at = 0; at < bytes.size(); at += kBytesPerLine) {
        const QByteArray row = bytes.mid(at, kBytesPerLine);
        QString hex, ascii;
        for (int i = 0; i < kBytesPerLine; ++i) {
            if (i < row.size()) {
                const auto b = static_cast<unsigned char>(row.at(i));
                // Each byte becomes two upper-case hex digits and a space; a short last row gets
                // three spaces per missing byte so the ASCII bars line up.
                hex += QStringLiteral("%1 ").arg(b, 2, 16, QLatin1Char('0')).toUpper();
                ascii += (b >= 0x20 && b < 0x7F) ? QChar(b) : QLatin1Char('.');
            } else {
                hex += QStringLiteral("   ");
            }
        }
        // The offset is six upper-case hex digits, such as 000010 for the second row.
        out += QStringLiteral("%1  %2 |%3|\n").arg(QStringLiteral("%1").arg(at, 6, 16, QLatin1Char('0')).toUpper(), hex, ascii);
    }
    return out;
}

QString goldenPath(const QString& layout, const QString& file) {
    return QStringLiteral(QDX_GOLDEN_DIR "/") + layout + QLatin1Char('/') + file;
}

bool updatingGolden() { return qEnvironmentVariable("QDX_UPDATE_GOLDEN") == QLatin1String("1"); }

int firstDifference(const QString& golden, const QString& output, QString* report, int context) {
    // Equal texts return 0 before any splitting.
    if (golden == output) return 0;
    const QStringList want = linesOf(golden), got = linesOf(output);
    int i = 0;
    while (i < want.size() && i < got.size() && want.at(i) == got.at(i)) ++i;
    // Same lines, different ends: the difference is the missing or extra
    // final line end, shown on the last line.
    if (i == want.size() && i == got.size()) i = qMax(0, int(want.size()) - 1);
    if (report) {
        QString r = QStringLiteral("first difference at line %1 (golden %2 lines, output %3 lines)\n")
                        .arg(i + 1)
                        .arg(want.size())
                        .arg(got.size());
        // Up to context lines before the difference, taken from the golden side since both sides
        // read the same there.
        for (int k = qMax(0, i - context); k < i; ++k) r += numbered(' ', k + 1, want.at(k));
        const QString wantTail = golden.endsWith(QLatin1Char('\n')) ? QString() : QStringLiteral("  (no line end)");
        const QString gotTail = output.endsWith(QLatin1Char('\n')) ? QString() : QStringLiteral("  (no line end)");
        // context / 2 lines follow the differing line on each side; with the default 3, that is
        // the differing line and one more.
        for (int k = i; k < qMin(int(want.size()), i + 1 + context / 2); ++k)
            r += numbered('-', k + 1, want.at(k) + (k == want.size() - 1 ? wantTail : QString()));
        // When the golden text ran out first, this marker shows where it ended.
        if (i >= want.size()) r += QStringLiteral("- (end of golden)\n");
        for (int k = i; k < qMin(int(got.size()), i + 1 + context / 2); ++k)
            r += numbered('+', k + 1, got.at(k) + (k == got.size() - 1 ? gotTail : QString()));
        if (i >= got.size()) r += QStringLiteral("+ (end of output)\n");
        *report = r;
    }
    // Line numbers are 1-based, so index i reports as i + 1.
    return i + 1;
}

namespace {

// Compares the bytes of a golden file with an output, rewriting the file
// under QDX_UPDATE_GOLDEN=1; `render` turns bytes into lines for the report.
::testing::AssertionResult compareWithFile(const QString& path, const QByteArray& output, QString (*render)(const QByteArray&)) {
    QFile f(path);
    const bool exists = f.exists();
    // A missing or unreadable file reads as empty; exists keeps an empty golden file apart from a
    // missing one.
    const QByteArray golden = exists && f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    // Equal bytes pass even when updating, so an unchanged file is never rewritten.
    if (exists && golden == output) return ::testing::AssertionSuccess();
    if (updatingGolden()) {
        if (!writeFile(path, output))
            return ::testing::AssertionFailure() << "golden file " << shown(path).toStdString() << " could not be written";
        std::fprintf(stderr, "golden file %s %s\n", qPrintable(shown(path)), exists ? "rewritten" : "written");
        return ::testing::AssertionSuccess();
    }
    const std::string hint = "\n(after a wanted change: QDX_UPDATE_GOLDEN=1 ctest -R <test>, then review git diff tests/golden)";
    if (!exists)
        return ::testing::AssertionFailure() << "golden file " << shown(path).toStdString() << " is missing; the output is:\n"
                                             << render(output).toStdString() << hint;
    QString report;
    // Different bytes can render to the same text; then the offset of the first differing byte is
    // reported instead of a line.
    if (firstDifference(render(golden), render(output), &report) == 0) {
        qsizetype at = 0;
        while (at < golden.size() && at < output.size() && golden.at(at) == output.at(at)) ++at;
        report = QStringLiteral("the bytes differ at offset %1 where the lines read alike").arg(at);
    }
    return ::testing::AssertionFailure() << "output differs from golden file " << shown(path).toStdString() << ", "
                                         << report.toStdString() << hint;
}

QString utf8Text(const QByteArray& bytes) { return QString::fromUtf8(bytes); }

QString cp950Lines(const QByteArray& bytes) {
    // CR becomes a visible "\r", so CR LF and LF line ends differ in the report while the split on
    // '\n' still works.
    return qdx::fromCp950(QByteArrayView(bytes)).replace(QLatin1Char('\r'), QStringLiteral("\\r"));
}

} // namespace

::testing::AssertionResult matchesGoldenFile(const QString& path, const QString& text) {
    return compareWithFile(path, text.toUtf8(), utf8Text);
}

::testing::AssertionResult matchesGoldenRaw(const QString& layout, const QString& file, const QByteArray& bytes) {
    // Names are checked before any path is built, so no name reaches outside
    // tests/golden/<layout>.
    if (!plainName(layout) || !plainName(file))
        return ::testing::AssertionFailure() << "bad golden name " << layout.toStdString() << "/" << file.toStdString();
    return compareWithFile(goldenPath(layout, file), bytes, cp950Lines);
}

::testing::AssertionResult matchesGoldenBytes(const QString& layout, const QString& name, const QByteArray& bytes) {
    if (!plainName(layout) || !plainName(name))
        return ::testing::AssertionFailure() << "bad golden name " << layout.toStdString() << "/" << name.toStdString();
    // The .hex file holds the hex dump as text, so it is compared and reported as UTF-8 lines.
    return matchesGoldenFile(goldenPath(layout, name + QStringLiteral(".hex")), hexDump(bytes));
}

::testing::AssertionResult matchesGoldenText(const QString& layout, const QString& name, const QString& text) {
    if (!plainName(layout) || !plainName(name))
        return ::testing::AssertionFailure() << "bad golden name " << layout.toStdString() << "/" << name.toStdString();
    return matchesGoldenFile(goldenPath(layout, name + QStringLiteral(".txt")), text);
}

} // namespace qdxtest
