// ESC/POS raster images (GS v 0) of a one-bit picture. Drawn documents on a
// receipt printer and the ESC/POS writer's own images both come here, so
// there is one form of the command.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace qdx {

// A one-bit picture: rows of `bytesPerRow` bytes, the leftmost dot in the
// high bit, 1 = black.
struct RasterBits {
    QByteArray bits;
    int bytesPerRow = 0;
    int rows = 0;
    int widthDots() const { return bytesPerRow * 8; }
};

// Rows of one GS v 0 slice: printers take small images more readily than
// one tall one.
constexpr int kEscPosSliceRows = 256;

// The picture as GS v 0 commands (normal density) in slices of at most
// kEscPosSliceRows rows. Nothing for an empty picture.
QByteArray escPosRasterImage(const RasterBits& picture);

} // namespace qdx
