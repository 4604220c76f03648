/*
 * Renders a PrintModel as ESC/POS raster images, band by band: consecutive drawable items form a
 * band. Raw items and printer-control-font text end the band and are copied as bytes between
 * images. Content wider than the raster is shrunk to fit, and full-width rules are stretched back
 * to the paper edge. wholeImageRasterJob wraps the result in fixed leading and trailing bytes.
 */
#include "support/whole_image_raster.h"

#include "core/escpos_raster.h"
#include "platform/print_render.h"
#include "platform/printer_bell.h"

#include <QImage>
#include <QPainter>

#include <cmath>
#include <limits>

namespace qdxtest {

using namespace qdx;

namespace {

// A zero-height line is a rule; rules are left out of the width measurement and may be stretched.
bool isRule(const PrintItem& it) { return it.kind == PrintItemKind::Line && it.h == 0; }

double rightEdge(const PrintItem& it) {
    // Width may be negative, so the larger end is taken; a table row's width is its columns' sum.
    if (it.kind != PrintItemKind::TableRow) return qMax(it.x, it.x + it.w);
    double w = 0;
    for (const TableColumn& c : it.columns) w += c.width;
    return it.x + w;
}

} // namespace

QByteArray wholeImageEscPos(const PrintModel& doc, int dots) {
    // Width comes from the argument, then the model's rasterDots, then 576.
    const int width = dots > 0 ? dots : doc.rasterDots > 0 ? doc.rasterDots : 576;
    // 576 dots give 576 × 1440 / 203.2 ≈ 4081.9 twips.
    const double widthTwips = width * 1440.0 / 203.2;
    double right = 0;
    for (const PrintPage& page : doc.pages)
        for (const PrintItem& it : page.items) {
            if (it.kind == PrintItemKind::Raw || isRule(it)) continue;
            if (it.kind == PrintItemKind::Text && isPrinterControlFont(it.style.fontName)) continue;
            if (std::isfinite(rightEdge(it))) right = qMax(right, rightEdge(it));
        }
    // Only ever shrinks: content reaching 5000 twips on a 4081.9-twip raster gives fit ≈ 0.816;
    // 0.5 twip of overhang is tolerated.
    const double fit = right > widthTwips + 0.5 ? widthTwips / right : 1.0;
    const double scale = 203.2 / 1440.0 * fit;
    QByteArray out;

    auto flushBand = [&](const QList<const PrintItem*>& band, double from, double to) {
        // An empty band with an open end prints nothing; with both ends fixed it still prints
        // blank rows to keep the page height.
        if (band.isEmpty() && (std::isnan(from) || std::isnan(to))) return;
        double top = std::isnan(from) ? 1e18 : from, bottom = std::isnan(to) ? -1e18 : to;
        for (const PrintItem* it : band) {
            top = qMin(top, qMin(it->y, it->y + it->h));
            bottom = qMax(bottom, qMax(it->y, it->y + it->h));
        }
        // An open end takes its height from the items, rounded up plus a row; fixed ends are
        // rounded, so 0 to 2880 twips at scale ≈ 0.1411 gives 406 rows.
        const int rows = std::isnan(from) || std::isnan(to) ? qMax(1, int(std::ceil((bottom - top) * scale)) + 1)
                                                            : qMax(1, int(std::lround((bottom - top) * scale)));
        QImage img(width, rows, QImage::Format_RGB32);
        img.fill(Qt::white);
        img.setDotsPerMeterX(int(1440.0 / 0.0254));
        img.setDotsPerMeterY(int(1440.0 / 0.0254));
        {
            QPainter p(&img);
            p.scale(scale, scale);
            p.translate(0, -top);
            for (const PrintItem* it : band) {
                if (fit < 1 && isRule(*it) && rightEdge(*it) >= widthTwips - 0.5 && qMin(it->x, it->x + it->w) < widthTwips) {
                    PrintItem rule = *it;
                    rule.x = qMin(it->x, it->x + it->w);
                    // Chosen so that, after scaling by fit, the rule ends exactly at the raster's
                    // right edge.
                    rule.w = widthTwips / fit - rule.x;
                    drawPrintItem(p, rule);
                    continue;
                }
                drawPrintItem(p, *it);
            }
        }
        RasterBits bits;
        // One bit per dot, most significant first, black where gray is below 128: 576 dots make 72
        // bytes per row.
        bits.bytesPerRow = (width + 7) / 8;
        bits.rows = rows;
        bits.bits = QByteArray(qsizetype(bits.bytesPerRow) * rows, '\0');
        for (int y = 0; y < rows; ++y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
            char* row = bits.bits.data() + qsizetype(y) * bits.bytesPerRow;
            for (int x = 0; x < width; ++x)
                if (qGray(line[x]) < 128) row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
        }
        out.append(escPosRasterImage(bits));
    };

    // NaN marks a band end not fixed by the page, so flushBand measures it from the items.
    constexpr double cut = std::numeric_limits<double>::quiet_NaN();
    for (const PrintPage& page : doc.pages) {
        QList<const PrintItem*> band;
        // With rollPagesKeepHeight the first band starts at 0 and the last ends at pageHeight;
        // after any raw or control item the next band's start is open.
        double from = doc.rollPagesKeepHeight ? 0.0 : cut;
        for (const PrintItem& it : page.items) {
            if (it.kind == PrintItemKind::Raw) {
                flushBand(band, from, cut);
                band.clear();
                from = cut;
                out.append(it.raw);
            } else if (it.kind == PrintItemKind::Text && isPrinterControlFont(it.style.fontName)) {
                flushBand(band, from, cut);
                band.clear();
                from = cut;
                out.append(controlFontBytes(it.text));
            } else {
                band.append(&it);
            }
        }
        flushBand(band, from, doc.rollPagesKeepHeight ? doc.pageHeight : cut);
    }
    return out;
}

QByteArray wholeImageRasterJob(const PrintModel& doc, int dots) {
    return QByteArray("\x1B\x40", 2) + wholeImageEscPos(doc, dots) + QByteArray("\x1B\x64\x04\x1B\x69\x01", 6);
}

} // namespace qdxtest
