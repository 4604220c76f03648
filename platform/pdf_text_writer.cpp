/*
 * Decides whether a print model's pages can go through the lean PDF text writer and, if they can,
 * feeds them to it. textPdfCanDraw runs every item of the chosen pages through itemDrawable and
 * runDrawable. writeTextPdf gives lean::writeTextPdf a document header and a callback that Feed
 * answers one page at a time. Feed wraps each distinct QRawFont once in a QtPdfFace, which
 * supplies its identity, raw tables and outlines. The page Feed returns is reused, so it is only
 * valid until the next call.
 */
#include "platform/pdf_text_writer.h"

#include "platform/lean/pdf_text_core.h"
#include "platform/print_font.h"
#include "platform/printer_bell.h"

#include <QDateTime>
#include <QPainterPath>
#include <QRawFont>

#include <memory>
#include <string_view>
#include <vector>

namespace qdx {
namespace {

std::string_view view(const QByteArray& bytes) { return std::string_view(bytes.constData(), size_t(bytes.size())); }

lean::PdfFaceStyle faceStyleOf(const QRawFont& raw) {
    const QByteArray os2 = raw.fontTable("OS/2");
    // The head table is passed only when the OS/2 table is shorter than 64 bytes; otherwise an
    // empty view goes in its place.
    return lean::pdfFaceStyle(view(os2), os2.size() >= 64 ? std::string_view() : view(raw.fontTable("head")));
}

bool runDrawable(const QGlyphRun& run) {
    const QRawFont raw = run.rawFont();
    if (!raw.isValid() || run.underline() || run.overline() || run.strikeOut()) return false;
    // A face Qt reports as not normal whose own tables do not mark it italic is rejected, so the
    // whole document falls back to Qt's writer.
    if (raw.style() != QFont::StyleNormal && !faceStyleOf(raw).italic) return false;   // synthesized slant
    return true;
}

bool itemDrawable(const PrintItem& it) {
    switch (it.kind) {
    case PrintItemKind::Raw: return true;
    case PrintItemKind::Text:
        if (isPrinterControlFont(it.style.fontName)) return true;
        if (it.style.italic || it.style.underline) return false;
        // An item with no shaped glyphs that is not laid out at draw time counts as drawable only
        // if it has no text, since it then draws nothing.
        if (it.glyphs.isEmpty() && !it.layoutWhenDrawn) return it.text.isEmpty();
        for (const ShapedRun& run : textRunsOf(it))
            if (!runDrawable(run.glyphs)) return false;
        return true;
    default: return false;
    }
}

// Pages are 1-based and inclusive; 0 or less means the first or last page, and lastPage is clamped
// to the count. Example: 5 pages, first 0, last 9 gives from 1, to 5.
void pageRange(const PrintModel& doc, int firstPage, int lastPage, int* from, int* to) {
    const int count = int(doc.pages.size());
    *from = firstPage > 0 ? firstPage : 1;
    *to = lastPage > 0 ? qMin(lastPage, count) : count;
}

// The writer's document, and its pages one at a time, with one face for
// each of Qt's font engines the runs use: a page's glyph runs are made when
// the writer comes to it (a held document's runs are shaped then), so a
// long document is never held whole as runs.
class Feed {
public:
    lean::PdfTextDocument document(const PrintModel& doc) {
        lean::PdfTextDocument out;
        out.pageWidth = doc.pageWidth;
        out.pageHeight = doc.pageHeight;
        out.title = doc.jobName.toStdU16String();
        return out;
    }

    // Page `index` (0-based) of the model, valid until the next call.
    const lean::PdfTextPage& page(const PrintModel& doc, int index) {
        page_.items.clear();
        for (const PrintItem& it : doc.pages.at(index).items) {
            if (it.kind != PrintItemKind::Text || isPrinterControlFont(it.style.fontName)) continue;
            lean::PdfTextItem& item = page_.items.emplace_back();
            item.x = it.x;
            item.y = it.y;
            item.w = it.w;
            item.h = it.h;
            item.white = it.style.white;
            // The layout's colour is Visual Basic's 0xBBGGRR.
            item.red = quint8(it.style.color & 0xFF);
            item.green = quint8((it.style.color >> 8) & 0xFF);
            item.blue = quint8((it.style.color >> 16) & 0xFF);
            const QList<ShapedRun> runs = textRunsOf(it);
            item.runs.reserve(size_t(runs.size()));
            // Each run starts at the item's x plus the run's offset, with y on the item's baseline
            // (top plus ascent); glyph positions are copied relative to that origin.
            for (const ShapedRun& r : runs) run(&item.runs.emplace_back(), it.x + r.x, it.y + it.ascent, r.glyphs);
        }
        return page_;
    }

private:
    void run(lean::PdfGlyphRun* out, double x, double y, const QGlyphRun& glyphs) {
        const QRawFont raw = glyphs.rawFont();
        out->face = face(raw);
        out->pixelSize = raw.pixelSize();
        out->bold = raw.weight() >= QFont::Bold;
        out->lineThickness = raw.lineThickness();
        out->x = x;
        out->y = y;
        const QList<quint32> ids = glyphs.glyphIndexes();
        const QList<QPointF> pos = glyphs.positions();
        out->glyphs.assign(ids.begin(), ids.end());
        out->xs.resize(size_t(pos.size()));
        out->ys.resize(size_t(pos.size()));
        for (qsizetype i = 0; i < pos.size(); ++i) {
            out->xs[size_t(i)] = pos.at(i).x();
            out->ys[size_t(i)] = pos.at(i).y();
        }
    }

    // Faces are matched by QRawFont equality in a linear search. They live as long as the Feed, so
    // face pointers in earlier pages stay valid for the whole writeTextPdf call.
    const lean::PdfFace* face(const QRawFont& raw) {
        for (const auto& f : faces_)
            if (f->raw() == raw) return f.get();
        return faces_.emplace_back(std::make_unique<QtPdfFace>(raw)).get();
    }

    std::vector<std::unique_ptr<QtPdfFace>> faces_;
    lean::PdfTextPage page_;
};

} // namespace

std::string QtPdfFace::identity() const {
    // The three parts are separated by the 0x1F byte, so a family and a style name cannot run
    // together into another pair's key.
    const QByteArray key = raw_.familyName().toUtf8() + '\x1f' + raw_.styleName().toUtf8() + '\x1f' + raw_.fontTable("head").left(36);
    return key.toStdString();
}

std::string QtPdfFace::table(const char* tag) const { return raw_.fontTable(tag).toStdString(); }

lean::GlyphOutline QtPdfFace::outline(std::uint32_t glyph) const {
    // The outline copy is made on the first call and sized to the face's units per em, so paths
    // come out in font units (2048 units gives pixel size 2048).
    if (!outlines_.isValid()) {
        outlines_ = raw_;
        outlines_.setPixelSize(lean::pdfUnitsPerEm(view(raw_.fontTable("head"))));
    }
    const QPainterPath path = outlines_.pathForGlyph(glyph);
    lean::GlyphOutline out(size_t(path.elementCount()));
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element& e = path.elementAt(i);
        // The element type is cast straight across, so lean::OutlineElement::Kind must number its
        // kinds as QPainterPath::ElementType does.
        out[size_t(i)] = {lean::OutlineElement::Kind(e.type), e.x, e.y};
    }
    return out;
}

bool textPdfCanDraw(const PrintModel& doc, int firstPage, int lastPage) {
    int from = 0, to = 0;
    pageRange(doc, firstPage, lastPage, &from, &to);
    // Page numbers are 1-based here, hence the i - 1 index into the model's pages.
    for (int i = from; i <= to; ++i)
        for (const PrintItem& it : doc.pages.at(i - 1).items)
            if (!itemDrawable(it)) return false;
    return true;
}

QByteArray writeTextPdf(const PrintModel& doc, int firstPage, int lastPage) {
    int from = 0, to = 0;
    pageRange(doc, firstPage, lastPage, &from, &to);
    Feed feed;
    // The page count is never negative, and the callback maps the writer's 0-based index i to
    // model page from - 1 + i; the timestamp is UTC as yyyyMMddHHmmss.
    const std::string pdf = lean::writeTextPdf(
        feed.document(doc), size_t(qMax(0, to - from + 1)),
        [&](size_t i) -> const lean::PdfTextPage& { return feed.page(doc, from - 1 + int(i)); },
        QDateTime::currentDateTimeUtc().toString(u"yyyyMMddHHmmss").toStdString());
    return QByteArray(pdf.data(), qsizetype(pdf.size()));
}

} // namespace qdx
