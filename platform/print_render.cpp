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

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <utility>

#include <sys/mman.h>
#include <unistd.h>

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
    const QList<QStringList> cellLines = cellLinesOf(it);
    double x = it.x;
    if (it.shade >= 0) p.fillRect(QRectF(it.x, it.y, [&] { double t = 0; for (auto& c : it.columns) t += c.width; return t; }(), it.h),
                                  vbColour(static_cast<quint32>(it.shade)));
    for (int c = 0; c < it.columns.size(); ++c) {
        const TableColumn& col = it.columns.at(c);
        const QRectF cell(x + kCellPad, it.y, qMax(0.0, col.width - 2 * kCellPad), it.h);
        if (it.style.white) p.fillRect(QRectF(x, it.y, col.width, it.h), Qt::black);
        setTextPen(p, it.style);
        if (c < cellLines.size()) {
            double y = it.y;
            for (const QString& line : cellLines.at(c)) {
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
        const bool pdf = p.paintEngine() && p.paintEngine()->type() == QPaintEngine::Pdf;
        if (pdf && (!it.glyphs.isEmpty() || it.layoutWhenDrawn)) {
            setTextColour(p, it.style);
            for (const ShapedRun& run : textRunsOf(it)) p.drawGlyphRun(QPointF(it.x + run.x, it.y + it.ascent), run.glyphs);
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

constexpr double kRasterDpi = 203.2;   // 8 dots a millimetre

// Rows drawn at a time: whole GS v 0 slices, so the slices are those of the
// run drawn at once, while the memory drawn in stays a few megabytes.
constexpr int kStripRows = 8 * kEscPosSliceRows;

double rasterWidthTwips(int dots) { return dots * kTwipsPerInch / kRasterDpi; }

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

// The twips above and below which an item paints nothing: its box, with
// room for glyphs that reach past their line (accents, a synthesized bold)
// and for pens, which reach half their width past a line.
std::pair<double, double> paintedSpan(const PrintItem& it) {
    double top = qMin(it.y, it.y + it.h), bottom = qMax(it.y, it.y + it.h);
    double pad = kPenTwips;
    switch (it.kind) {
    case PrintItemKind::Text: pad += 2 * qMax(qAbs(it.h), it.style.fontSize * 20); break;
    case PrintItemKind::TextBox:
        // A box's lines may run past its bottom.
        bottom = qMax(bottom, top + double(it.lines.size()) * it.lineHeight);
        [[fallthrough]];
    case PrintItemKind::TableRow: pad += 2 * qMax(qAbs(it.lineHeight), it.style.fontSize * 20); break;
    default: break;
    }
    return {top - pad, bottom + pad};
}

// Items drawn whole into every strip they reach. Qt's line rasterizer
// moves a line's ends to a clip's edge before drawing, which can shift a
// sloping line's dots (a line, a table row's rules); a picture's rows are
// taken from its top edge, which must lie where the whole run puts it.
bool drawnWhole(const PrintItem& it) {
    switch (it.kind) {
    case PrintItemKind::Line: case PrintItemKind::Picture: return true;
    case PrintItemKind::TableRow: return it.border != 0 && it.border != 2 && it.border != 10;
    default: return false;
    }
}

// The picture of a run taller than a strip that does not start at the
// page's top, at the run's full size, so that every strip is drawn with the
// very transform of the whole run (moving the drawing up by whole rows is
// exact only from the top): its rows are reserved address space, backed by
// memory only while a strip draws in them.
class RunPicture {
public:
    RunPicture(int dots, int rows) : lineBytes_(qsizetype(dots) * 4), size_(size_t(lineBytes_) * size_t(rows)) {
        void* p = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (p == MAP_FAILED) throw std::bad_alloc();
        bits_ = static_cast<uchar*>(p);
        image_ = QImage(bits_, dots, rows, lineBytes_, QImage::Format_RGB32);
    }
    ~RunPicture() {
        image_ = QImage();
        munmap(bits_, size_);
    }
    RunPicture(const RunPicture&) = delete;
    RunPicture& operator=(const RunPicture&) = delete;

    QImage& image() { return image_; }
    void whiten(int from, int to) { std::memset(bits_ + from * lineBytes_, 0xFF, size_t(to - from) * size_t(lineBytes_)); }
    // Gives the memory of the rows back (the pages they touch).
    void release(int from, int to) {
        const size_t page = size_t(sysconf(_SC_PAGESIZE));
        const size_t begin = size_t(from) * size_t(lineBytes_) / page * page;
        const size_t end = qMin(size_, (size_t(to) * size_t(lineBytes_) + page - 1) / page * page);
        if (end > begin) madvise(bits_ + begin, end - begin, MADV_DONTNEED);
    }

private:
    qsizetype lineBytes_;
    size_t size_;
    uchar* bits_ = nullptr;
    QImage image_;
};

// Draws the runs of drawn items of pages as raster and hands the bytes on.
class EscPosPainter {
public:
    EscPosPainter(const EscPosRasterForm& form, const EscPosSink& sink)
        : form_(form), sink_(sink), widthTwips_(rasterWidthTwips(form.dots)),
          scale_(kRasterDpi / kTwipsPerInch * form.fit), bytesPerRow_((form.dots + 7) / 8) {}

    bool page(const PrintPage& page);

private:
    bool band(const QList<const PrintItem*>& band, double from, double to);
    bool slices(const QImage& img, int fromRow, int toRow);
    void paint(QImage& img, const QList<const PrintItem*>& items, double top, int rowsUp, const QRect& clip) const;
    void draw(QPainter& p, const PrintItem& it) const;

    const EscPosRasterForm& form_;
    const EscPosSink& sink_;
    const double widthTwips_, scale_;
    const int bytesPerRow_;
    QByteArray strip_;   // the pixels of a strip, kept from strip to strip
};

bool EscPosPainter::page(const PrintPage& page) {
    constexpr double cut = std::numeric_limits<double>::quiet_NaN();
    QList<const PrintItem*> run;
    // A page that keeps its height: its first band starts at the page's
    // top, its last ends at its foot.
    double from = form_.pagesKeepHeight ? 0.0 : cut;
    auto flush = [&](double to) {
        const bool ok = band(run, from, to);
        run.clear();
        from = cut;
        return ok;
    };
    for (const PrintItem& it : page.items) {
        if (it.kind == PrintItemKind::Raw) {
            if (!flush(cut) || !sink_(QByteArrayView(it.raw))) return false;
        } else if (it.kind == PrintItemKind::Text && isPrinterControlFont(it.style.fontName)) {
            // The bell rings where the layout wrote it, after what came before.
            if (!flush(cut) || !sink_(QByteArrayView(controlFontBytes(it.text)))) return false;
        } else {
            run.append(&it);
        }
    }
    return flush(form_.pagesKeepHeight ? form_.pageHeight : cut);
}

// A band of drawn items between raw blocks, cut to what was drawn; a band
// that begins or ends a page that keeps its height reaches the page's top
// or foot (`from`, `to`; NaN where it is cut). A band taller than a strip
// is drawn a strip at a time with the items that paint in it, in printing
// order; its slices are handed on before the next strip is drawn.
bool EscPosPainter::band(const QList<const PrintItem*>& band, double from, double to) {
    if (band.isEmpty() && (std::isnan(from) || std::isnan(to))) return true;
    double top = std::isnan(from) ? 1e18 : from, bottom = std::isnan(to) ? -1e18 : to;
    for (const PrintItem* it : band) {
        top = qMin(top, qMin(it->y, it->y + it->h));
        bottom = qMax(bottom, qMax(it->y, it->y + it->h));
    }
    const int rows = std::isnan(from) || std::isnan(to) ? qMax(1, int(std::ceil((bottom - top) * scale_)) + 1)
                                                        : qMax(1, int(std::lround((bottom - top) * scale_)));
    if (rows <= kStripRows) {
        QImage img(form_.dots, rows, QImage::Format_RGB32);
        img.fill(Qt::white);
        paint(img, band, top, 0, QRect());
        return slices(img, 0, rows);
    }

    // The rows of the band an item paints in, with a row to spare.
    const auto rowsOf = [&](const PrintItem& it) -> std::pair<int, int> {
        const auto [paintTop, paintBottom] = paintedSpan(it);
        if (!std::isfinite(paintTop) || !std::isfinite(paintBottom)) return {0, rows};
        return {int(std::clamp(std::floor((paintTop - top) * scale_) - 1, 0.0, double(rows))),
                int(std::clamp(std::ceil((paintBottom - top) * scale_) + 1, 0.0, double(rows)))};
    };
    const int strips = (rows + kStripRows - 1) / kStripRows;
    QList<QList<const PrintItem*>> inStrip(strips);
    for (const PrintItem* it : band) {
        const auto [first, last] = rowsOf(*it);
        for (int s = first / kStripRows; s <= qMin(strips - 1, last / kStripRows); ++s) inStrip[s].append(it);
    }
    // From the page's top the strip is drawn moved up by its first row;
    // else on the run's full-size picture, clipped to the strip.
    std::unique_ptr<RunPicture> picture = top == 0 ? nullptr : std::make_unique<RunPicture>(form_.dots, rows);
    const qsizetype lineBytes = qsizetype(form_.dots) * 4;
    for (int s = 0; s < strips; ++s) {
        const int r0 = s * kStripRows, r1 = qMin(rows, r0 + kStripRows);
        // The strip's rows, and all of any item drawn whole.
        int c0 = r0, c1 = r1;
        for (const PrintItem* it : inStrip.at(s))
            if (drawnWhole(*it)) {
                const auto [first, last] = rowsOf(*it);
                c0 = qMin(c0, first);
                c1 = qMax(c1, last);
            }
        bool sent = false;
        if (picture) {
            picture->whiten(c0, c1);
            paint(picture->image(), inStrip.at(s), top, 0, QRect(0, c0, form_.dots, c1 - c0));
            sent = slices(picture->image(), r0, r1);
            picture->release(c0, c1);
        } else {
            if (strip_.size() < lineBytes * (c1 - c0)) strip_.resize(lineBytes * (c1 - c0));
            QImage img(reinterpret_cast<uchar*>(strip_.data()), form_.dots, c1 - c0, lineBytes, QImage::Format_RGB32);
            img.fill(Qt::white);
            paint(img, inStrip.at(s), top, c0, QRect());
            sent = slices(img, r0 - c0, r1 - c0);
        }
        if (!sent) return false;
    }
    return true;
}

// Draws items on a picture of the band whose first row is the band's row
// `rowsUp` (clipped to `clip` when it is not null).
void EscPosPainter::paint(QImage& img, const QList<const PrintItem*>& items, double top, int rowsUp, const QRect& clip) const {
    img.setDotsPerMeterX(int(kTwipsPerInch / 0.0254));
    img.setDotsPerMeterY(int(kTwipsPerInch / 0.0254));
    QPainter p(&img);
    if (!clip.isNull()) p.setClipRect(clip);
    // Whole rows: the dots' positions within their rows are those of the
    // band drawn at once.
    if (rowsUp > 0) p.translate(0, -rowsUp);
    p.scale(scale_, scale_);
    p.translate(0, -top);
    for (const PrintItem* it : items) draw(p, *it);
}

// Rows [fromRow, toRow) of the picture one bit deep (dark dots black), as
// GS v 0 slices to the sink.
bool EscPosPainter::slices(const QImage& img, int fromRow, int toRow) {
    RasterBits bits;
    bits.bytesPerRow = bytesPerRow_;
    bits.rows = toRow - fromRow;
    bits.bits = QByteArray(qsizetype(bits.bytesPerRow) * bits.rows, '\0');
    for (int y = fromRow; y < toRow; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        char* row = bits.bits.data() + qsizetype(y - fromRow) * bits.bytesPerRow;
        for (int x0 = 0; x0 < form_.dots; x0 += 8) {
            const int n = qMin(8, form_.dots - x0);
            // Most of a slip is paper: eight white dots at a glance.
            if (n == 8 && std::all_of(line + x0, line + x0 + 8, [](QRgb c) { return c == 0xFFFFFFFFu; })) continue;
            unsigned char dots = 0;
            for (int k = 0; k < n; ++k)
                if (qGray(line[x0 + k]) < 128) dots |= static_cast<unsigned char>(0x80 >> k);
            row[x0 / 8] = static_cast<char>(dots);
        }
    }
    return sink_(QByteArrayView(escPosRasterImage(bits)));
}

void EscPosPainter::draw(QPainter& p, const PrintItem& it) const {
    // A rule that reaches the print edge still ends there when the drawing
    // is shrunk.
    if (form_.fit < 1 && isRule(it) && rightEdgeOf(it) >= widthTwips_ - 0.5 && qMin(it.x, it.x + it.w) < widthTwips_) {
        PrintItem rule = it;
        rule.x = qMin(it.x, it.x + it.w);
        rule.w = widthTwips_ / form_.fit - rule.x;
        drawPrintItem(p, rule);
        return;
    }
    drawPrintItem(p, it);
}

} // namespace

double escPosReach(const PrintItem& it) {
    constexpr double none = std::numeric_limits<double>::quiet_NaN();
    if (it.kind == PrintItemKind::Raw || isRule(it)) return none;
    if (it.kind == PrintItemKind::Text && isPrinterControlFont(it.style.fontName)) return none;
    const double r = rightEdgeOf(it);
    return std::isfinite(r) ? r : none;
}

// The factor a drawing is shrunk by to fit a raster `dots` wide: 1 when
// everything fits, else the print width over the right edge of the widest
// item, the same for the whole document and both directions, so nothing
// drawn is cut off at the roll's edge (a receipt driver's "shrink to fit").
// Half a twip of slack, as for the log line of a drawing past the roll.
double escPosFit(double right, int dots) {
    const double widthTwips = rasterWidthTwips(dots);
    return right > widthTwips + 0.5 ? widthTwips / right : 1.0;
}

EscPosRasterForm escPosRasterForm(const PrintModel& doc, int dots) {
    EscPosRasterForm form;
    form.dots = dots > 0 ? dots : doc.rasterDots > 0 ? doc.rasterDots : defaultRasterDots();
    double right = 0;
    for (const PrintPage& page : doc.pages)
        for (const PrintItem& it : page.items)
            if (const double r = escPosReach(it); !std::isnan(r)) right = qMax(right, r);
    form.fit = escPosFit(right, form.dots);
    form.pagesKeepHeight = doc.rollPagesKeepHeight;
    form.pageHeight = doc.pageHeight;
    return form;
}

bool renderEscPosPage(const PrintPage& page, const EscPosRasterForm& form, const EscPosSink& sink) {
    ensureApplication();
    return EscPosPainter(form, sink).page(page);
}

bool renderEscPos(const PrintModel& doc, int dots, const EscPosSink& sink) {
    ensureApplication();
    const EscPosRasterForm form = escPosRasterForm(doc, dots);
    EscPosPainter painter(form, sink);
    for (const PrintPage& page : doc.pages)
        if (!painter.page(page)) return false;
    return true;
}

QByteArray renderEscPos(const PrintModel& doc, int dots) {
    QByteArray out;
    renderEscPos(doc, dots, [&](QByteArrayView bytes) {
        out.append(bytes);
        return true;
    });
    return out;
}

} // namespace qdx
