// Barcode pictures: one-dimensional codes drawn by zint as black-and-white
// images, for drawn documents that print a barcode as a picture rather than
// through a barcode font. One image pixel is one narrow bar (module); the
// picture is stretched to its rectangle when drawn, without smoothing.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace qdx {

enum class BarcodeSymbology { Code39, Code128, Codabar, Ean13, Interleaved2of5 };

struct BarcodePicture {
    QImage image;     // null when the data cannot be encoded
    QString label;    // "code39:DATA": what the dump shows of the picture
    QString error;    // zint's reason when the image is null
    bool ok() const { return !image.isNull(); }
};

// The dump name of a symbology ("code39", "code128", "codabar", "ean13",
// "itf").
QString barcodeSymbologyName(BarcodeSymbology symbology);

// Encodes data (ASCII; Code 39 without its "*" start and stop, which the
// symbol adds) with no readable text and no quiet zone. Data the symbology
// cannot hold gives a null image and the reason.
BarcodePicture makeBarcodePicture(BarcodeSymbology symbology, const QByteArray& data);

}  // namespace qdx
