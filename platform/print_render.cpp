#include "platform/print_render.h"

#include "core/escpos_raster.h"
#include "core/roll_paper.h"
#include "core/safe_file.h"
#include "platform/pdf_text_writer.h"
#include "platform/print_font.h"
#include "platform/printer_bell.h"
#include "platform/qt_app.h"

#include <QBuffer>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfWriter>

#include <cmath>
#include <limits>

namespace qdx {
namespace {

constexpr double kTwipsPerInch = 1440.0;
constexpr double kPenTwips = 15.0;         // one screen pixel
constexpr double kCellPad = kTableCellPad;

// The raster width of a document that names no roll (drawn items mixed
// with raw bytes on a printer with a driver): the default roll's.
int defaultRasterDots() {
    if (const auto roll = rollPaperFor(u"ESCPOS")) return roll->printableDots;
    return 576;   // the paper profiles are not loaded: 72 mm at 203 dpi
}

QColor vbColour(quint32 bgr) { return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF)); }

void drawTextLine(QPainter& p, const PrintStyle& st, const QRectF& cell, PrintAlign align, const QString& text, double ascent) {
    const double w = textWidthTwips(st, text);
    double x = cell.left();
    if (align == PrintAlign::Center) x = cell.left() + (cell.width() - w) / 2;
    else if (align == PrintAlign::Right) x = cell.right() - w;
    p.drawText(QPointF(x, cell.top() + ascent), text);
}

void setTextColour(QPainter& p, const PrintStyle& st) { p.setPen(st.white ? QColor(Qt::white) : vbColour(st.color)); }

void setTextPen(QPainter& p, const PrintStyle& st) {
    p.setFont(printQFont(st));
    setTextColour(p, st);
}

void drawRow(QPainter& p, const PrintItem& it) {
    const FontMeasure m = measureFont(it.style);
    double x = it.x;
    if (it.shade >= 0) p.fillRect(QRectF(it.x, it.y, [&] { double t = 0; for (auto& c : it.columns) t += c.width; return t; }(), it.h),
                                  vbColour(static_cast<quint32>(it.shade)));
    for (int c = 0; c < it.columns.size(); ++c) {
        const TableColumn& col = it.columns.at(c);
        const QRectF cell(x + kCellPad, it.y, qMax(0.0, col.width - 2 * kCellPad), it.h);
        if (it.style.white) p.fillRect(QRectF(x, it.y, col.width, it.h), Qt::black);
        setTextPen(p, it.style);
        if (c < it.cellLines.size()) {
            double y = it.y;
            for (const QString& line : it.cellLines.at(c)) {
                drawTextLine(p, it.style, QRectF(cell.left(), y, cell.width(), m.height), col.align, line, m.ascent);
                y += it.lineHeight;
            }
        }
        x += col.width;
    }
    // Border styles: 0 and 10 none; 1 a rule under the row; 2 a box around
    // the row; 3 and 7 a box and the column lines; 4 column lines only; 6 a
    // rule above and below; 8 a rule above.
    const double right = x;
    p.setPen(QPen(Qt::black, kPenTwips));
    const QLineF top(it.x, it.y, right, it.y), bottom(it.x, it.y + it.h, right, it.y + it.h);
    switch (it.border) {
    case 1: p.drawLine(bottom); break;
    case 2: p.drawRect(QRectF(it.x, it.y, right - it.x, it.h)); break;
    case 3: case 7: case 4: {
        if (it.border != 4) p.drawRect(QRectF(it.x, it.y, right - it.x, it.h));
        double cx = it.x;
        for (int c = 0; c + 1 < it.columns.size(); ++c) {
            cx += it.columns.at(c).width;
            p.drawLine(QLineF(cx, it.y, cx, it.y + it.h));
        }
        break;
    }
    case 6: p.drawLine(top); p.drawLine(bottom); break;
    case 8: p.drawLine(top); break;
    default: break;
    }
}

} // namespace

void drawPrintItem(QPainter& p, const PrintItem& it) {
    switch (it.kind) {
    case PrintItemKind::Text: {
        if (isPrinterControlFont(it.style.fontName)) break;   // the printer's bell: nothing to draw
        if (it.style.white) p.fillRect(QRectF(it.x, it.y, it.w, it.h), Qt::black);
        // The PDF takes the glyphs the layout shaped, in their own faces (the
        // painter's font plays no part). A raster (page pictures, a roll's
        // raster) paints the text itself: its scaled painter renders glyph
        // runs a pixel differently here and there.
        if (!it.glyphs.isEmpty() && p.paintEngine() && p.paintEngine()->type() == QPaintEngine::Pdf) {
            setTextColour(p, it.style);
            for (const ShapedRun& run : it.glyphs) p.drawGlyphRun(QPointF(it.x + run.x, it.y + it.ascent), run.glyphs);
        } else {
            setTextPen(p, it.style);
            p.drawText(QPointF(it.x, it.y + it.ascent), it.text);
        }
        break;
    }
    case PrintItemKind::TableRow: drawRow(p, it); break;
    case PrintItemKind::Line:
        p.setPen(QPen(Qt::black, kPenTwips));
        p.drawLine(QLineF(it.x, it.y, it.x + it.w, it.y + it.h));
        break;
    case PrintItemKind::Box:
        p.setPen(QPen(Qt::black, kPenTwips));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(it.x, it.y, it.w, it.h).normalized());
        break;
    case PrintItemKind::TextBox: {
        const FontMeasure m = measureFont(it.style);
        const QRectF box = QRectF(it.x, it.y, it.w, it.h).normalized();
        if (it.style.white) p.fillRect(box, Qt::black);
        setTextPen(p, it.style);
        double y = box.top();
        for (const QString& line : it.lines) {
            drawTextLine(p, it.style, QRectF(box.left() + kCellPad, y, box.width() - 2 * kCellPad, m.height), it.align, line, m.ascent);
            y += it.lineHeight;
        }
        break;
    }
    case PrintItemKind::Picture:
        if (!it.picture.isNull()) p.drawImage(QRectF(it.x, it.y, it.w, it.h), it.picture);
        break;
    case PrintItemKind::Raw: break;   // bytes for the printer, nothing to draw
    }
}

QByteArray renderPdf(const PrintModel& doc, int firstPage, int lastPage) {
    ensureApplication();
    // Documents of shaped text (the slips) are written by our own writer:
    // the same pages, without the cost of Qt's engine.
    if (textPdfCanDraw(doc, firstPage, lastPage)) {
        QByteArray pdf = writeTextPdf(doc, firstPage, lastPage);
        if (!pdf.isEmpty()) return pdf;
    }
    return renderPdfWithQt(doc, firstPage, lastPage);
}

QByteArray renderPdfWithQt(const PrintModel& doc, int firstPage, int lastPage) {
    ensureApplication();
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&buf);
    pdf.setResolution(int(kTwipsPerInch));
    pdf.setCreator(QStringLiteral("QDXPrintSlip"));
    pdf.setTitle(doc.jobName);
    pdf.setPageSize(QPageSize(QSizeF(doc.pageWidth / kTwipsPerInch, doc.pageHeight / kTwipsPerInch), QPageSize::Inch,
                              QString(), QPageSize::ExactMatch));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    const int count = doc.pages.size();
    int from = firstPage > 0 ? firstPage : 1;
    int to = lastPage > 0 ? qMin(lastPage, count) : count;
    QPainter p(&pdf);
    p.setRenderHint(QPainter::Antialiasing);
    bool firstOut = true;
    for (int i = from; i <= to; ++i) {
        if (!firstOut) pdf.newPage();
        firstOut = false;
        for (const PrintItem& it : doc.pages.at(i - 1).items) drawPrintItem(p, it);
    }
    p.end();
    return out;
}

QImage renderPageImage(const PrintModel& doc, int page, double dpi) {
    ensureApplication();
    const double scale = dpi / kTwipsPerInch;
    QImage img(qMax(1, int(std::ceil(doc.pageWidth * scale))), qMax(1, int(std::ceil(doc.pageHeight * scale))), QImage::Format_RGB32);
    img.fill(Qt::white);
    // Fonts size themselves by the device's resolution: claim 1440 dpi and
    // scale the painter, so one point is 20 twips on every device.
    img.setDotsPerMeterX(int(kTwipsPerInch / 0.0254));
    img.setDotsPerMeterY(int(kTwipsPerInch / 0.0254));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.scale(scale, scale);
    if (page >= 1 && page <= doc.pages.size())
        for (const PrintItem& it : doc.pages.at(page - 1).items) drawPrintItem(p, it);
    p.end();
    img.setDotsPerMeterX(int(dpi / 0.0254));
    img.setDotsPerMeterY(int(dpi / 0.0254));
    return img;
}

QStringList writePngPages(const PrintModel& doc, const QString& stem, double dpi) {
    QStringList paths;
    for (int i = 1; i <= doc.pages.size(); ++i) {
        const QString path = stem + QStringLiteral("-%1.png").arg(i);
        QByteArray png;
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        if (!renderPageImage(doc, i, dpi).save(&buf, "PNG")) continue;
        try {
            writeWholeFile(path, png);
            paths.append(path);
        } catch (const QdxError&) {
            // A page that cannot be written is left out of the list.
        }
    }
    return paths;
}

namespace {

bool isRule(const PrintItem& it) { return it.kind == PrintItemKind::Line && it.h == 0; }

// How far right a drawn item reaches, in twips; a table row is as wide as
// its columns.
double rightEdgeOf(const PrintItem& it) {
    if (it.kind == PrintItemKind::TableRow) {
        double w = 0;
        for (const TableColumn& c : it.columns) w += c.width;
        return it.x + w;
    }
    return qMax(it.x, it.x + it.w);
}

// The factor a document's drawing is shrunk by to fit a raster `widthTwips`
// wide: 1 when everything fits, else the print width over the right edge of
// the widest item, the same for the whole document and both directions, so
// nothing drawn is cut off at the roll's edge (a receipt driver's "shrink to
// fit"). Rules do not count: they end at the print edge as drawn. Raw
// blocks and the printer's bell draw nothing.
double shrinkToFit(const PrintModel& doc, double widthTwips) {
    double right = 0;
    for (const PrintPage& page : doc.pages)
        for (const PrintItem& it : page.items) {
            if (it.kind == PrintItemKind::Raw || isRule(it)) continue;
            if (it.kind == PrintItemKind::Text && isPrinterControlFont(it.style.fontName)) continue;
            const double r = rightEdgeOf(it);
            if (std::isfinite(r)) right = qMax(right, r);
        }
    // Half a twip of slack, as for the log line of a drawing past the roll.
    return right > widthTwips + 0.5 ? widthTwips / right : 1.0;
}

} // namespace

QByteArray renderEscPos(const PrintModel& doc, int dots) {
    ensureApplication();
    const int kDots = dots > 0 ? dots : doc.rasterDots > 0 ? doc.rasterDots : defaultRasterDots();
    constexpr double kDpi = 203.2;   // 8 dots a millimetre
    const double widthTwips = kDots * kTwipsPerInch / kDpi;
    const double fit = shrinkToFit(doc, widthTwips);
    const double scale = kDpi / kTwipsPerInch * fit;
    QByteArray out;

    // A band of drawn items between raw blocks, cut to what was drawn; a
    // band that begins or ends a page that keeps its height reaches the
    // page's top or foot (`from`, `to`; NaN where it is cut).
    auto flushBand = [&](const QList<const PrintItem*>& band, double from, double to) {
        if (band.isEmpty() && (std::isnan(from) || std::isnan(to))) return;
        double top = std::isnan(from) ? 1e18 : from, bottom = std::isnan(to) ? -1e18 : to;
        for (const PrintItem* it : band) {
            top = qMin(top, qMin(it->y, it->y + it->h));
            bottom = qMax(bottom, qMax(it->y, it->y + it->h));
        }
        const int rows = std::isnan(from) || std::isnan(to) ? qMax(1, int(std::ceil((bottom - top) * scale)) + 1)
                                                            : qMax(1, int(std::lround((bottom - top) * scale)));
        QImage img(kDots, rows, QImage::Format_RGB32);
        img.fill(Qt::white);
        img.setDotsPerMeterX(int(kTwipsPerInch / 0.0254));
        img.setDotsPerMeterY(int(kTwipsPerInch / 0.0254));
        {
            QPainter p(&img);
            p.scale(scale, scale);
            p.translate(0, -top);
            for (const PrintItem* it : band) {
                // A rule that reaches the print edge still ends there when
                // the drawing is shrunk.
                if (fit < 1 && isRule(*it) && rightEdgeOf(*it) >= widthTwips - 0.5 && qMin(it->x, it->x + it->w) < widthTwips) {
                    PrintItem rule = *it;
                    rule.x = qMin(it->x, it->x + it->w);
                    rule.w = widthTwips / fit - rule.x;
                    drawPrintItem(p, rule);
                    continue;
                }
                drawPrintItem(p, *it);
            }
        }
        RasterBits bits;
        bits.bytesPerRow = (kDots + 7) / 8;
        bits.rows = rows;
        bits.bits = QByteArray(qsizetype(bits.bytesPerRow) * rows, '\0');
        for (int y = 0; y < rows; ++y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
            char* row = bits.bits.data() + qsizetype(y) * bits.bytesPerRow;
            for (int x = 0; x < kDots; ++x)
                if (qGray(line[x]) < 128) row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
        }
        out.append(escPosRasterImage(bits));
    };

    constexpr double cut = std::numeric_limits<double>::quiet_NaN();
    for (const PrintPage& page : doc.pages) {
        QList<const PrintItem*> band;
        // A page that keeps its height: its first band starts at the page's
        // top, its last ends at its foot.
        double from = doc.rollPagesKeepHeight ? 0.0 : cut;
        auto flush = [&](double to) {
            flushBand(band, from, to);
            band.clear();
            from = cut;
        };
        for (const PrintItem& it : page.items) {
            if (it.kind == PrintItemKind::Raw) {
                flush(cut);
                out.append(it.raw);
            } else if (it.kind == PrintItemKind::Text && isPrinterControlFont(it.style.fontName)) {
                // The bell rings where the layout wrote it, after what came before.
                flush(cut);
                out.append(controlFontBytes(it.text));
            } else {
                band.append(&it);
            }
        }
        flush(doc.rollPagesKeepHeight ? doc.pageHeight : cut);
    }
    return out;
}

} // namespace qdx
