// The four kinds of destination a drawn document meets (a raw queue of an
// 80-mm and of a 58-mm receipt printer, a driver queue whose default media
// is an 80-mm roll, a driver queue on A4), each made as a CUPS queue in
// front of a capture printer, and what a test reads back: the printing
// control's dump and the ESC/POS raster a receipt printer received.
#pragma once

#include "support/capture_printer.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <utility>

namespace qdxtest {

constexpr double kTwipsPerMm = 1440.0 / 25.4;

struct DumpItem {
    QString kind;
    double x = 0, y = 0, w = 0, h = 0;
    QString align, text;
};

struct PaperDump {
    double width = 0, height = 0, marginLeft = 0, marginRight = 0;
    int pages = 0;
    QList<DumpItem> items;
    // Middle of the printable width, and its right end.
    double centre() const { return (marginLeft + width - marginRight) / 2; }
    double right() const { return width - marginRight; }
};
PaperDump parsePaperDump(const QString& text);

// The black dots of the raster rows of an ESC/POS job (GS v 0 slices).
struct Raster {
    int widthDots = 0;
    QList<QByteArray> rows;
    bool black(int x, int y) const { return (uchar(rows.at(y).at(x / 8)) >> (7 - x % 8)) & 1; }
    // Leftmost and rightmost black dot of rows [from, to); -1 when none.
    std::pair<int, int> extent(int from, int to) const;
};
Raster decodeRaster(const QByteArray& job);

struct Destination {
    const char* kind;
    const char* setting;      // QDX6/PRINTERS/<name>, or nullptr
    const char* ppd;          // "roll80", "A4", or nullptr for a raw queue
    double pageWidthMm;
    double pageHeightMm;      // 0: a roll, as long as what was drawn
    int rasterDots;           // 0: PDF
};

// Raw 80 mm, raw 58 mm, a driver queue with an 80-mm roll, an A4 PDF queue.
extern const Destination kDestinations[4];

// A queue for a destination, served by `printer`, its setting saved; a
// driver queue gets the cups-pdf PPD, as shipped on A4 or made an 80-mm
// roll in `dir`.
std::unique_ptr<CupsQueue> makeDestinationQueue(const Destination& d, const CapturePrinter& printer, const QTemporaryDir& dir);

// The dump lies on the destination's paper: the page is its size (a roll
// one page as long as what was drawn), every item inside the printable
// width, centred items centred on it, right-aligned ones ending at its
// right, and no text row overlapping another.
void expectOnPaper(const QString& dump, const Destination& d);

// The raster of a receipt printer is its printable width and shows the
// centred and the right-aligned text items of the dump where the dump puts
// them: centred on the roll, and up to its right print edge.
void expectRasterShowsAlignment(const QByteArray& job, const QString& dump, const Destination& d);

} // namespace qdxtest
