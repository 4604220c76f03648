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
    QString cols;   // a table row's column formats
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

// A layout family printed on a destination: `dump` and, on a receipt
// printer, the `job` it received, with the `log` of the print. A layout
// made for a roll wider than the destination's (`layoutMm` of print width:
// 72 for an 80-mm layout, 48 for a 58-mm one) is the user's mismatch: the
// log names what does not fit. Anything else lies on the paper
// (expectOnPaper), is not logged, and on a receipt printer the raster
// shows its alignment.
void expectFamilyOnDestination(const QString& dump, const QByteArray& job, const Destination& d, double layoutMm, const QString& log);

// Labels on a destination: one page each, of the label length on a roll
// (kRollLabelMm) or of the driver's media on a sheet; every item inside the
// printable width and no text row overlapping another.
constexpr double kRollLabelMm = 30;
void expectLabelsOnPaper(const QString& dump, const Destination& d, int labels);

// The raster of a receipt printer is its printable width and shows the
// centred and the right-aligned text items of the dump where the dump puts
// them: centred on the roll, and up to its right print edge; a table row
// whose last column is right-aligned (a total, an amount) ends at that
// column's right end. A dump drawn wider than the roll (rules aside) is
// read shrunk by rasterFit, as the printer receives it: the widest item then
// ends at the print edge, not past it.
double rasterFit(const PaperDump& dump, int rasterDots);
void expectRasterShowsAlignment(const QByteArray& job, const QString& dump, const Destination& d);

} // namespace qdxtest
