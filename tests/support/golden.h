// Golden files: what a layout printed, checked in under
// tests/golden/<layout>/<case>.hex (printer bytes as a hex dump) or .txt
// (printing-control dumps and other texts) and compared exactly. A mismatch
// fails with the first differing line and the lines around it. With
// QDX_UPDATE_GOLDEN=1 in the environment a missing or different golden file
// is rewritten instead (and the test passes): review the diff like code.
#pragma once

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

namespace qdxtest {

// 16 bytes a line: offset, hex pairs, and the printable ASCII bytes between
// bars (others as "."), e.g.
//   000000  1B 40 41 42 30 30 0D 0A                          |.@AB00..|
QString hexDump(const QByteArray& bytes);

// Where the golden file of a case lives (below the source tree).
QString goldenPath(const QString& layout, const QString& file);

// `bytes` against tests/golden/<layout>/<name>.hex.
::testing::AssertionResult matchesGoldenBytes(const QString& layout, const QString& name, const QByteArray& bytes);
// `text` against tests/golden/<layout>/<name>.txt (UTF-8).
::testing::AssertionResult matchesGoldenText(const QString& layout, const QString& name, const QString& text);
// `bytes` against tests/golden/<layout>/<file>, kept byte for byte (files
// a writer makes, in their own code page and line ends); a mismatch shows
// the lines decoded from CP950, a CR as "\r".
::testing::AssertionResult matchesGoldenRaw(const QString& layout, const QString& file, const QByteArray& bytes);
// `text` against the file at `path` (UTF-8); the engine of the above.
::testing::AssertionResult matchesGoldenFile(const QString& path, const QString& text);

// The first line where two texts differ (1-based), 0 when they are equal.
// `report` gets the lines around it: context, then "-" golden and "+" output.
int firstDifference(const QString& golden, const QString& output, QString* report = nullptr, int context = 3);

// True when QDX_UPDATE_GOLDEN=1.
bool updatingGolden();

} // namespace qdxtest
