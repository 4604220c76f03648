/*
 * Packs a one-bit picture into GS v 0 commands, one per band of rows, each with an eight-byte
 * header and then the picture's rows unchanged.
 */
#include "core/escpos_raster.h"

#include <algorithm>

namespace qdx {

QByteArray escPosRasterImage(const RasterBits& picture) {
    QByteArray out;
    const int rowBytes = picture.bytesPerRow;
    // Too few bits for rows times bytesPerRow gives nothing, so the copies below never read past
    // the buffer.
    if (rowBytes <= 0 || picture.rows <= 0 || picture.bits.size() < qsizetype(rowBytes) * picture.rows) return out;
    out.reserve(qsizetype(rowBytes) * picture.rows + (picture.rows / kEscPosSliceRows + 1) * 8);
    for (int y0 = 0; y0 < picture.rows; y0 += kEscPosSliceRows) {
        const int h = std::min(kEscPosSliceRows, picture.rows - y0);
        out.append("\x1D\x76\x30\x00", 4);
        // Width in bytes, then height in dots, each low byte first. For example, 300 rows give
        // slices of 256 and 44 rows.
        out.append(char(rowBytes & 0xFF)).append(char(rowBytes >> 8));
        out.append(char(h & 0xFF)).append(char(h >> 8));
        out.append(picture.bits.constData() + qsizetype(y0) * rowBytes, qsizetype(h) * rowBytes);
    }
    return out;
}

} // namespace qdx
