// Rows drawn over each other: the text runs and table rows of a
// printing-control dump as boxes on their page, and the first two that
// overlap. Any layout test can run its dumps through it:
//
//   EXPECT_TRUE(qdxtest::noRowsOverlap(kit().lastDump()));
#pragma once

#include <QList>
#include <QString>

#include <gtest/gtest.h>

#include <optional>
#include <utility>

namespace qdxtest {

// A text run ("text") or table row ("row") of a dump that shows something:
// its page, its box in twips and its dump line. A row's width is the sum of
// its columns. Left out: text in the printer's "control" font (the bell,
// never drawn), runs and rows of blanks only without a border (the driver
// font colour switches), and absolutely placed items (text boxes, boxes,
// lines, pictures).
struct DrawnRow {
    int page = 0;
    double x = 0, y = 0, w = 0, h = 0;
    QString line;
};
QList<DrawnRow> drawnTextRows(const QString& dump);

// The width of a table row from its dump's column formats
// ("<2400|>450|>800": 3650 twips); the dump gives a row no w= of its own.
double columnsWidth(const QString& cols);

// The first two drawn text rows of one page, in dump order, whose boxes
// overlap by more than `tolerance` twips both down and across (the dump's
// whole twips may round a touching pair one twip into each other); none
// when every row stands clear of the others.
std::optional<std::pair<DrawnRow, DrawnRow>> firstOverlappingRows(const QString& dump, double tolerance = 1);

// Success when no two drawn text rows overlap; the failure shows the first
// overlapping pair's dump lines and by how many twips they overlap.
::testing::AssertionResult noRowsOverlap(const QString& dump, double tolerance = 1);

} // namespace qdxtest
