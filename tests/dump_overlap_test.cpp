// The overlap check of the test support over small dumps: rows that share
// twips down and across are caught, touching rows, side-by-side runs, other
// pages and what is never drawn (bell, blank colour switches, boxes) are
// not.
#include "support/dump_overlap.h"

using namespace qdxtest;

namespace {

// Every dump begins with this head line, so after splitting on newlines lines.at(n) is the n-th
// item, matching the case numbers.
const char* const kHead = "document job=\"j\" device=\"d\" pages=2 size=4000x9000 margins=0,0,0,0\n";

QString dumpOf(const char* items) { return QString::fromUtf8(kHead) + QString::fromUtf8(items); }

// firstOverlappingRows must return the first overlapping pair in dump order or nothing, and
// noRowsOverlap must agree. A row at y=3520 with h=278 ends at 3798, so one at y=3684 overlaps by
// 114 twips while one at 3798 only touches; 843 + 252 = 1095 runs one twip past 1094 and is still
// not an overlap.
TEST(DumpOverlap, FirstOverlappingPairOrNone) {
    const struct {
        const char* name;
        const char* items;
        int first;    // dump line (1-based, after the head) of the pair's first row; 0: none
        int second;
    } cases[] = {
        {"row drawn 114 twips into the one above",
         "p1 row x=0 y=3520 h=278 font=\"Arial\" size=12 bold=0 border=0 cols=\"<2120|^580|>880\" cells=\"鮮魚|1|100\"\n"
         "p1 row x=0 y=3684 h=278 font=\"細明體\" size=12 bold=0 border=0 cols=\"<2120|^580|>880\" cells=\"炒飯|-1|退單\" color=FF0000\n",
         1, 2},
        {"rows one below the other",
         "p1 row x=0 y=3520 h=278 font=\"Arial\" size=12 bold=0 border=0 cols=\"<2120|^580|>880\" cells=\"鮮魚|1|100\"\n"
         "p1 row x=0 y=3798 h=278 font=\"Arial\" size=12 bold=0 border=0 cols=\"<2120|^580|>880\" cells=\"炒飯|1|100\"\n",
         0, 0},
        {"one twip of rounding between touching runs",
         "p1 text x=0 y=843 w=2640 h=252 font=\"Arial\" size=12 bold=0 align=L \" 單 號: 0001\"\n"
         "p1 text x=0 y=1094 w=3120 h=252 font=\"Arial\" size=12 bold=0 align=L \" 點 單: 12:30\"\n",
         0, 0},
        {"blank colour switch, bell and pass box under rows",
         "p1 text x=0 y=3798 w=800 h=169 font=\"8 cpi (RED)\" size=8 bold=0 align=L color=FF0000 \"          \"\n"
         "p1 row x=0 y=3798 h=278 font=\"細明體\" size=12 bold=0 border=0 cols=\"<2120|^580|>880\" cells=\"炒飯|-1|退單\"\n"
         "p1 text x=0 y=3900 w=120 h=252 font=\"control\" size=12 bold=0 align=L \"C\"\n"
         "p1 textbox x=0 y=3800 w=500 h=1000 font=\"8 cpi (RED)\" size=30 bold=0 align=L color=FF0000 \"吹\"\n"
         "p1 box x=0 y=3700 x2=3600 y2=4500\n",
         0, 0},
        {"runs side by side on one line",
         "p1 text x=0 y=500 w=1000 h=252 font=\"Arial\" size=12 bold=0 align=L \"左\"\n"
         "p1 text x=1000 y=500 w=1000 h=252 font=\"Arial\" size=12 bold=0 align=L \"右\"\n",
         0, 0},
        {"same place on two pages",
         "p1 text x=0 y=500 w=1000 h=252 font=\"Arial\" size=12 bold=0 align=L \"一\"\n"
         "p2 text x=0 y=500 w=1000 h=252 font=\"Arial\" size=12 bold=0 align=L \"二\"\n",
         0, 0},
        {"quoted text with escapes, the third row into the first",
         "p1 text x=0 y=500 w=2000 h=252 font=\"Arial\" size=12 bold=0 align=L \"a \\\"b\\\" c=d\"\n"
         "p1 text x=0 y=800 w=2000 h=252 font=\"Arial\" size=12 bold=0 align=L \"x\"\n"
         "p1 row x=0 y=600 h=278 font=\"Arial\" size=12 bold=0 border=0 cols=\"3550\" cells=\" [少辣]\" color=FF0000\n",
         1, 3},
        {"bordered empty row is drawn",
         "p1 row x=0 y=500 h=278 font=\"Arial\" size=12 bold=0 border=2 cols=\"<2000\" cells=\"\"\n"
         "p1 text x=100 y=600 w=500 h=252 font=\"Arial\" size=12 bold=0 align=L \"x\"\n",
         1, 2},
    };
    for (const auto& c : cases) {
        const QString dump = dumpOf(c.items);
        const QStringList lines = dump.split(QLatin1Char('\n'));
        const auto pair = firstOverlappingRows(dump);
        if (c.first == 0) {
            // gtest evaluates the streamed message only when the expectation fails, that is when a
            // pair was found, so dereferencing pair here is reached only with a value.
            EXPECT_FALSE(pair.has_value()) << c.name << ": " << pair->first.line.toStdString() << " / "
                                           << pair->second.line.toStdString();
            EXPECT_TRUE(noRowsOverlap(dump)) << c.name;
            continue;
        }
        // ASSERT ends the whole test on failure, so later cases are not checked.
        ASSERT_TRUE(pair.has_value()) << c.name;
        // The pair's line text must be the dump line itself, which locates it without parsing.
        EXPECT_EQ(pair->first.line, lines.at(c.first)) << c.name;
        EXPECT_EQ(pair->second.line, lines.at(c.second)) << c.name;
        EXPECT_FALSE(noRowsOverlap(dump)) << c.name;
    }
}

// Only row items count, not the line; the row's page comes from p2 and its width is the sum of its
// column widths, 2120 + 580 + 880 = 3580, with the alignment marks not part of the numbers.
TEST(DumpOverlap, RowBoxesFromTheDump) {
    const QList<DrawnRow> rows = drawnTextRows(dumpOf(
        "p2 row x=90 y=2056 h=278 font=\"Arial\" size=12 bold=0 border=0 cols=\"<2120|^580|>880\" cells=\"套餐|1|100\"\n"
        "p1 line x=90 y=1956 x2=3770 y2=1956\n"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].page, 2);
    EXPECT_EQ(rows[0].x, 90);
    EXPECT_EQ(rows[0].y, 2056);
    EXPECT_EQ(rows[0].w, 3580);
    EXPECT_EQ(rows[0].h, 278);
}

} // namespace
