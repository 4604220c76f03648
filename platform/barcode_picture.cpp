/*
 * Turns ASCII bytes into a one-dimensional barcode image through zint. The enum is mapped to
 * zint's symbology constant, and a zint symbol is created and owned by a unique_ptr whose deleter
 * calls ZBarcode_Delete. The symbol is set up with no readable text, border or margin, and encoded
 * into zint's RGB bitmap. That bitmap is then thresholded into a grayscale image. Each failure
 * leaves the image null with a reason in error, while the label is always filled in.
 */
#include "platform/barcode_picture.h"

#include <zint.h>

#include <memory>

namespace qdx {

namespace {

// A value outside the five enumerators falls through the switch and is encoded as Code 39.
int zintSymbology(BarcodeSymbology s) {
    switch (s) {
    case BarcodeSymbology::Code39: return BARCODE_CODE39;
    case BarcodeSymbology::Code128: return BARCODE_CODE128;
    case BarcodeSymbology::Codabar: return BARCODE_CODABAR;
    case BarcodeSymbology::Ean13: return BARCODE_EANX;
    case BarcodeSymbology::Interleaved2of5: return BARCODE_C25INTER;
    }
    return BARCODE_CODE39;
}

struct SymbolDeleter {
    void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};

}  // namespace

// A value outside the enumerators gives an empty name, so the label then starts with ":".
QString barcodeSymbologyName(BarcodeSymbology s) {
    switch (s) {
    case BarcodeSymbology::Code39: return QStringLiteral("code39");
    case BarcodeSymbology::Code128: return QStringLiteral("code128");
    case BarcodeSymbology::Codabar: return QStringLiteral("codabar");
    case BarcodeSymbology::Ean13: return QStringLiteral("ean13");
    case BarcodeSymbology::Interleaved2of5: return QStringLiteral("itf");
    }
    return {};
}

BarcodePicture makeBarcodePicture(BarcodeSymbology symbology, const QByteArray& data) {
    BarcodePicture out;
    // The label is set before any check, so even a picture that fails to encode carries it.
    out.label = barcodeSymbologyName(symbology) + QLatin1Char(':') + QString::fromLatin1(data);
    if (data.isEmpty()) {
        out.error = QStringLiteral("no data to encode");
        return out;
    }
    // The deleter frees the symbol on every return below, including the error returns.
    std::unique_ptr<zint_symbol, SymbolDeleter> sym(ZBarcode_Create());
    if (!sym) {
        out.error = QStringLiteral("out of memory");
        return out;
    }
    sym->symbology = zintSymbology(symbology);
    sym->show_hrt = 0;          // the layouts write the readable line themselves
    sym->whitespace_width = 0;
    sym->border_width = 0;
    sym->scale = 0.5f;          // zint draws two pixels a module at scale 1
    sym->height = 20.0f;        // modules; the picture is stretched anyway
    // The final 0 is zint's rotation angle, so the bitmap is not rotated.
    const int rc = ZBarcode_Encode_and_Buffer(sym.get(), reinterpret_cast<const unsigned char*>(data.constData()),
                                              int(data.size()), 0);
    // Return codes below ZINT_ERROR are warnings, so a warned encode still yields an image as long
    // as zint produced a non-empty bitmap.
    if (rc >= ZINT_ERROR || !sym->bitmap || sym->bitmap_width <= 0 || sym->bitmap_height <= 0) {
        out.error = QString::fromLatin1(sym->errtxt);
        if (out.error.isEmpty()) out.error = QStringLiteral("cannot be encoded");
        return out;
    }
    const int w = sym->bitmap_width;
    const int h = sym->bitmap_height;
    QImage img(w, h, QImage::Format_Grayscale8);
    // Each row is read as w packed triplets with px running on from row to row, so h*w*3 bytes are
    // consumed in all.
    const unsigned char* px = sym->bitmap;   // RGB triplets, row by row
    for (int y = 0; y < h; ++y) {
        uchar* line = img.scanLine(y);
        // Only the first byte of each triplet is tested: (0,0,0) becomes 0 (bar), and
        // (255,255,255) becomes 255 (space).
        for (int x = 0; x < w; ++x, px += 3) line[x] = px[0] < 128 ? 0 : 255;
    }
    out.image = img;
    return out;
}

}  // namespace qdx
