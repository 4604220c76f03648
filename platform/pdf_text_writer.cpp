#include "platform/pdf_text_writer.h"

#include "platform/pdf_font_subset.h"
#include "platform/printer_bell.h"

#include <QColor>
#include <QDateTime>
#include <QPageLayout>
#include <QPageSize>
#include <QRawFont>

#include <cmath>
#include <memory>

namespace qdx {
namespace {

constexpr double kTwipsPerInch = 1440.0;

// ---- numbers as Qt's PDF engine writes them -------------------------------

// A real: its integer digits, then up to nine digits of fraction in all
// (cut, not rounded, trailing zeros kept), and a blank.
void putReal(QByteArray& out, double v) {
    if (std::isnan(v)) {
        out += "0 ";
        return;
    }
    char buf[64];
    char* b = buf;
    if (v < 0) {
        *b++ = '-';
        v = -v;
    }
    unsigned int whole = static_cast<unsigned int>(v);
    int frac = static_cast<int>((v - double(whole)) * 1000000000);
    if (frac == 1000000000) {
        ++whole;
        frac = 0;
    }
    char digits[16];
    int n = 0;
    for (; whole; whole /= 10) digits[n++] = char('0' + whole % 10);
    int fact = 100000000;
    if (n == 0) *b++ = '0';
    while (n) {
        *b++ = digits[--n];
        fact /= 10;
        frac /= 10;
    }
    if (frac) {
        *b++ = '.';
        for (; fact; fact /= 10) *b++ = char('0' + (frac / fact) % 10);
    }
    *b++ = ' ';
    out.append(buf, b - buf);
}

void putInt(QByteArray& out, qint64 v) {
    out += QByteArray::number(v);
    out += ' ';
}

void putHex4(QByteArray& out, int v) {
    static const char hex[] = "0123456789ABCDEF";
    const char d[4] = {hex[(v >> 12) & 15], hex[(v >> 8) & 15], hex[(v >> 4) & 15], hex[v & 15]};
    out.append(d, 4);
}

// A text string: UTF-16 with its byte order mark, "(", ")" and "\" escaped.
QByteArray pdfString(const QString& text) {
    if (text.isEmpty()) return "()";
    QByteArray out("(\xfe\xff");
    for (QChar c : text)
        for (char part : {char(c.unicode() >> 8), char(c.unicode() & 0xFF)}) {
            if (part == '(' || part == ')' || part == '\\') out += '\\';
            out += part;
        }
    out += ')';
    return out;
}

QByteArray deflated(const QByteArray& data) {
    // The stream's look is what must match Qt's, not its bytes: the
    // fastest level does.
    return qCompress(data, 1).sliced(4);
}

QColor vbColour(quint32 bgr) { return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF)); }

// ---- faces -----------------------------------------------------------------

// What Qt's engine reads of a run's face: one embedded font per face file
// (regular, synthesized bold and every size share it), the bold it must
// synthesize by drawing twice.
struct FaceStyle {
    bool boldFace = false, italicFace = false;
};

FaceStyle faceStyleOf(const QRawFont& raw) {
    FaceStyle f;
    const QByteArray os2 = raw.fontTable("OS/2");
    if (os2.size() >= 64) {
        const int selection = quint8(os2.at(62)) << 8 | quint8(os2.at(63));
        f.boldFace = selection & 32;
        f.italicFace = selection & (1 | 512);
    } else {
        const QByteArray head = raw.fontTable("head");
        const int style = head.size() >= 46 ? quint8(head.at(45)) : 0;
        f.boldFace = style & 1;
        f.italicFace = style & 2;
    }
    return f;
}

QByteArray faceKey(const QRawFont& raw) {
    return raw.familyName().toUtf8() + '\x1f' + raw.styleName().toUtf8() + '\x1f' + raw.fontTable("head").left(36);
}

bool runDrawable(const QGlyphRun& run) {
    const QRawFont raw = run.rawFont();
    if (!raw.isValid() || run.underline() || run.overline() || run.strikeOut()) return false;
    if (raw.style() != QFont::StyleNormal && !faceStyleOf(raw).italicFace) return false;   // synthesized slant
    return true;
}

bool itemDrawable(const PrintItem& it) {
    switch (it.kind) {
    case PrintItemKind::Raw: return true;
    case PrintItemKind::Text:
        if (isPrinterControlFont(it.style.fontName)) return true;
        if (it.style.italic || it.style.underline) return false;
        if (it.glyphs.isEmpty()) return it.text.isEmpty();
        for (const ShapedRun& run : it.glyphs)
            if (!runDrawable(run.glyphs)) return false;
        return true;
    default: return false;
    }
}

void pageRange(const PrintModel& doc, int firstPage, int lastPage, int* from, int* to) {
    const int count = int(doc.pages.size());
    *from = firstPage > 0 ? firstPage : 1;
    *to = lastPage > 0 ? qMin(lastPage, count) : count;
}

// ---- the document ----------------------------------------------------------

// Objects are numbered as Qt's engine numbers them (fixed objects 1 to 5,
// then per page its page object, each font at its first use, and the
// content, length, resources and annotations when the page ends; the
// fonts' own objects last), so subset tags read the same.
class Writer {
public:
    explicit Writer(const PrintModel& doc) : doc_(doc) {}

    QByteArray write(int from, int to) {
        out_ = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
        next_ = 6;
        const QPageLayout layout(QPageSize(QSizeF(doc_.pageWidth / kTwipsPerInch, doc_.pageHeight / kTwipsPerInch), QPageSize::Inch,
                                           QString(), QPageSize::ExactMatch),
                                 QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
        full_ = layout.fullRectPoints();
        bool any = false;
        for (int i = from; i <= to; ++i) {
            if (!page(doc_.pages.at(i - 1))) return {};
            any = true;
        }
        if (!any && !page(PrintPage{})) return {};
        return finish();
    }

private:
    struct Font {
        int object = 0;
        std::unique_ptr<PdfFontSubset> subset;
    };

    int object() { return next_++; }

    void begin(int number) {
        if (offsets_.size() <= size_t(number)) offsets_.resize(size_t(number) + 1, 0);
        offsets_[size_t(number)] = out_.size();
        out_ += QByteArray::number(number) + " 0 obj\n";
    }

    void plain(int number, const QByteArray& body) {
        begin(number);
        out_ += body;
        out_ += "\nendobj\n";
    }

    void stream(int number, const QByteArray& dict, const QByteArray& data) {
        begin(number);
        out_ += dict;
        out_ += "\nstream\n";
        out_ += data;
        out_ += "\nendstream\nendobj\n";
    }

    // A compressed stream whose length is an object of its own.
    void compressed(int number, const QByteArray& extra, const QByteArray& data) {
        const QByteArray z = deflated(data);
        const int length = object();
        stream(number, "<<\n" + extra + "/Length " + QByteArray::number(length) + " 0 R\n/Filter /FlateDecode\n>>", z);
        plain(length, QByteArray::number(z.size()));
    }

    Font* fontFor(const QRawFont& raw) {
        const QByteArray key = faceKey(raw);
        auto it = fonts_.find(key);
        if (it != fonts_.end()) return &it->second;
        Font f;
        f.subset = std::make_unique<PdfFontSubset>(raw);
        if (!f.subset->valid()) return nullptr;
        f.object = object();
        fontOrder_.append(key);
        return &fonts_.emplace(key, std::move(f)).first->second;
    }

    void fillColour(QByteArray& c, const QColor& colour) {
        c += "/CSp cs ";
        putReal(c, colour.redF());
        putReal(c, colour.greenF());
        putReal(c, colour.blueF());
        c += "scn\n/GSa gs\n";
    }

    // One glyph run as Qt's engine draws a text item: glyph positions as
    // the painter passes them (26.6 fixed, cut toward zero), one Td and Tj
    // a glyph, and a synthesized bold drawn again half a line's thickness
    // to the left, hidden from text extraction.
    bool run(QByteArray& c, QList<int>* pageFonts, const QColor& colour, const QPointF& at, const QGlyphRun& glyphs) {
        const QRawFont raw = glyphs.rawFont();
        Font* font = fontFor(raw);
        if (!font) return false;
        if (!pageFonts->contains(font->object)) pageFonts->append(font->object);
        const QList<quint32> ids = glyphs.glyphIndexes();
        const QList<QPointF> pos = glyphs.positions();
        const qsizetype n = qMin(ids.size(), pos.size());
        if (n == 0) return true;
        c += "q\n";
        fillColour(c, colour);
        c += "BT\n/F";
        putInt(c, font->object);
        putReal(c, raw.pixelSize());
        c += "Tf 1 0 0 -1 0 0 Tm\n";
        QList<int> subset(n);
        QList<double> xs(n), ys(n);
        for (qsizetype i = 0; i < n; ++i) {
            subset[i] = font->subset->addGlyph(ids.at(i));
            xs[i] = int((at.x() + pos.at(i).x()) * 64.0) / 64.0;
            ys[i] = int((at.y() + pos.at(i).y()) * 64.0) / 64.0;
        }
        auto pass = [&](double lastX) {
            double lastY = 0;
            for (qsizetype i = 0; i < n; ++i) {
                putReal(c, xs[i] - lastX);
                putReal(c, lastY - ys[i]);
                c += "Td <";
                putHex4(c, subset[i]);
                c += "> Tj\n";
                lastX = xs[i];
                lastY = ys[i];
            }
        };
        pass(0);
        if (raw.weight() >= QFont::Bold && !faceStyleOf(raw).boldFace) {
            c += "1 0 0 -1 0 0 Tm\n/Span << /ActualText <> >> BDC\n";
            pass(0.5 * raw.lineThickness());
            c += "EMC\n";
        }
        c += "ET\nQ\n";
        return true;
    }

    bool page(const PrintPage& pg) {
        const int pageObject = object();
        pages_.append(pageObject);
        QByteArray c;
        c.reserve(4096 + 64 * pg.items.size());
        c += "/GSa gs /CSp cs /CSp CS\n";
        const double scale = 72. / kTwipsPerInch;
        putReal(c, scale);
        c += "0 0 ";
        putReal(c, -scale);
        c += "0 ";
        putReal(c, full_.height());
        c += "cm\n";
        QList<int> pageFonts;
        for (const PrintItem& it : pg.items) {
            if (it.kind != PrintItemKind::Text || isPrinterControlFont(it.style.fontName)) continue;
            if (it.style.white) {
                c += "q\n";
                fillColour(c, Qt::black);
                putReal(c, it.x);
                putReal(c, it.y);
                putReal(c, it.w);
                putReal(c, it.h);
                c += "re\nf\nQ\n";
            }
            const QColor colour = it.style.white ? QColor(Qt::white) : vbColour(it.style.color);
            for (const ShapedRun& r : it.glyphs)
                if (!run(c, &pageFonts, colour, QPointF(it.x + r.x, it.y + it.ascent), r.glyphs)) return false;
        }
        const int content = object();
        compressed(content, QByteArray(), c);
        const int resources = object(), annots = object();
        QByteArray res =
            "<<\n/ColorSpace <<\n/PCSp 5 0 R\n/CSp /DeviceRGB\n/CSpg /DeviceGray\n>>\n/ExtGState <<\n/GSa 4 0 R\n>>\n/Pattern <<\n>>\n"
            "/Font <<\n";
        for (int f : pageFonts) res += "/F" + QByteArray::number(f) + ' ' + QByteArray::number(f) + " 0 R\n";
        res += ">>\n/XObject <<\n>>\n>>";
        plain(resources, res);
        plain(annots, "[ ]");
        plain(pageObject, "<<\n/Type /Page\n/Parent 3 0 R\n/Contents " + QByteArray::number(content) + " 0 R\n/Resources " +
                              QByteArray::number(resources) + " 0 R\n/Annots " + QByteArray::number(annots) + " 0 R\n/MediaBox [0 0 " +
                              QByteArray::number(full_.width(), 'f', 6) + ' ' + QByteArray::number(full_.height(), 'f', 6) + "]\n>>");
        return true;
    }

    void embed(const Font& font) {
        const PdfFontSubset& s = *font.subset;
        const int descriptor = object(), file = object(), cid = object(), toUnicode = object(), cidSet = object();
        const PdfFontSubset::Metrics& m = s.metrics();
        const double scale = 1000. / m.unitsPerEm;
        QByteArray d = "<< /Type /FontDescriptor\n/FontName /Q";
        for (int i = 0, t = descriptor; i < 5; ++i, t /= 26) d += char('A' + t % 26);
        d += '+' + s.postscriptName() + "\n/Flags ";
        putInt(d, 4);
        d += "\n/FontBBox [";
        putReal(d, m.xMin * scale);
        putReal(d, m.yMin * scale);
        putReal(d, m.xMax * scale);
        putReal(d, m.yMax * scale);
        d += "]\n/ItalicAngle ";
        putInt(d, 0);
        d += "\n/Ascent ";
        putReal(d, m.ascent * scale);
        d += "\n/Descent ";
        putReal(d, -m.descent * scale);
        d += "\n/CapHeight ";
        putReal(d, m.ascent * scale);
        d += "\n/StemV ";
        putReal(d, m.lineThickness * scale);
        d += "\n/FontFile2 " + QByteArray::number(file) + " 0 R\n/CIDSet " + QByteArray::number(cidSet) + " 0 R\n>>";
        plain(descriptor, d);

        const QByteArray program = s.truetype();
        compressed(file, "/Length1 " + QByteArray::number(program.size()) + " \n", program);

        plain(cid, "<< /Type /Font\n/Subtype /CIDFontType2\n/BaseFont /" + s.postscriptName() +
                       "\n/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>\n/FontDescriptor " +
                       QByteArray::number(descriptor) + " 0 R\n/CIDToGIDMap /Identity\n" + s.widthArray() + ">>");
        const QByteArray cmap = s.toUnicodeMap();
        stream(toUnicode, "<< /Length " + QByteArray::number(cmap.size()) + " >>", cmap);
        // Every glyph of the subset is present.
        QByteArray bits(s.glyphCount() / 8 + 1, '\0');
        for (int g = 0; g < s.glyphCount(); ++g) bits[g / 8] = char(bits[g / 8] | (0x80 >> (g % 8)));
        stream(cidSet, "<<\n/Length " + QByteArray::number(bits.size()) + "\n>>", bits);
        plain(font.object, "<< /Type /Font\n/Subtype /Type0\n/BaseFont /" + s.postscriptName() +
                               "\n/Encoding /Identity-H\n/DescendantFonts [" + QByteArray::number(cid) + " 0 R]\n/ToUnicode " +
                               QByteArray::number(toUnicode) + " 0 R>>");
    }

    QByteArray finish() {
        for (const QByteArray& key : fontOrder_) embed(fonts_.at(key));
        const QDateTime now = QDateTime::currentDateTimeUtc();
        plain(1, "<<\n/Title " + pdfString(doc_.jobName) + "\n/Creator " + pdfString(QStringLiteral("QDXPrintSlip")) + "\n/Producer " +
                     pdfString(QStringLiteral("QDXPrintSlip")) + "\n/CreationDate (D:" + now.toString(u"yyyyMMddHHmmss").toLatin1() + "Z)\n>>");
        plain(2, "<<\n/Type /Catalog\n/Pages 3 0 R\n>>");
        plain(4, "<<\n/Type /ExtGState\n/SA true\n/SM 0.02\n/ca 1.0\n/CA 1.0\n/AIS false\n/SMask /None>>");
        plain(5, "[/Pattern /DeviceRGB]");
        QByteArray kids = "<<\n/Type /Pages\n/Kids \n[\n";
        for (int p : pages_) kids += QByteArray::number(p) + " 0 R\n";
        kids += "]\n/Count " + QByteArray::number(pages_.size()) + "\n/ProcSet [/PDF /Text /ImageB /ImageC]\n>>";
        plain(3, kids);

        const qsizetype xref = out_.size();
        out_ += "xref\n0 " + QByteArray::number(next_) + "\n0000000000 65535 f \n";
        for (int i = 1; i < next_; ++i) {
            const qsizetype at = size_t(i) < offsets_.size() ? offsets_[size_t(i)] : 0;
            out_ += QByteArray::number(at).rightJustified(10, '0') + " 00000 n \n";
        }
        out_ += "trailer\n<<\n/Size " + QByteArray::number(next_) + "\n/Info 1 0 R\n/Root 2 0 R\n>>\nstartxref\n" +
                QByteArray::number(xref) + "\n%%EOF\n";
        return out_;
    }

    const PrintModel& doc_;
    QByteArray out_;
    int next_ = 6;
    QRect full_;
    std::vector<qsizetype> offsets_;
    QList<int> pages_;
    std::map<QByteArray, Font> fonts_;
    QList<QByteArray> fontOrder_;
};

} // namespace

bool textPdfCanDraw(const PrintModel& doc, int firstPage, int lastPage) {
    int from = 0, to = 0;
    pageRange(doc, firstPage, lastPage, &from, &to);
    for (int i = from; i <= to; ++i)
        for (const PrintItem& it : doc.pages.at(i - 1).items)
            if (!itemDrawable(it)) return false;
    return true;
}

QByteArray writeTextPdf(const PrintModel& doc, int firstPage, int lastPage) {
    int from = 0, to = 0;
    pageRange(doc, firstPage, lastPage, &from, &to);
    return Writer(doc).write(from, to);
}

} // namespace qdx
