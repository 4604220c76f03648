// Reading a printing-control dump in tests: its items without places and
// extents, and a search for lines in order.
#pragma once

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace qdxtest {

// The dump's item lines without "x=", "y=", "w=", "h=", "x2=", "y2=" and
// without the document line: what is drawn, in order.
QStringList dumpContent(const QString& dump);

// Success when every wanted line occurs in `lines`, in this order; the
// failure names the first one missing and shows the lines.
::testing::AssertionResult drawnInOrder(const QStringList& lines, const QStringList& wanted);

// Whether any line contains the text.
bool anyLineContains(const QStringList& lines, const QString& text);

} // namespace qdxtest
