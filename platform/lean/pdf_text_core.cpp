#include "platform/lean/pdf_text_core.h"

#include "platform/lean/pdf_font_subset_core.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>

namespace qdx::lean {
namespace {

constexpr double kTwipsPerInch = 1440.0;

// ---- numbers as Qt's PDF engine writes them -------------------------------

// A real: its integer digits, then up to nine digits of fraction in all
// (cut, not rounded, trailing zeros kept), and a blank.
void putReal(std::string& out, double v) {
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
    out.append(buf, size_t(b - buf));
}

std::string num(long long v) { return std::to_string(v); }

void putInt(std::string& out, long long v) {
    out += num(v);
    out += ' ';
}

void putHex4(std::string& out, int v) {
    static const char hex[] = "0123456789ABCDEF";
    const char d[4] = {hex[(v >> 12) & 15], hex[(v >> 8) & 15], hex[(v >> 4) & 15], hex[v & 15]};
    out.append(d, 4);
}

// A text string: UTF-16 with its byte order mark, "(", ")" and "\" escaped.
std::string pdfString(std::u16string_view text) {
    if (text.empty()) return "()";
    std::string out("(\xfe\xff");
    for (char16_t c : text)
        for (char part : {char(c >> 8), char(c & 0xFF)}) {
            if (part == '(' || part == ')' || part == '\\') out += '\\';
            out += part;
        }
    out += ')';
    return out;
}

// zlib's fastest level: the stream Qt's writer makes of the same bytes.
std::string deflated(const std::string& data) {
    uLongf size = compressBound(uLong(data.size()));
    std::string z(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(z.data()), &size, reinterpret_cast<const Bytef*>(data.data()), uLong(data.size()), 1) != Z_OK)
        return {};
    z.resize(size);
    return z;
}

// The standard page sizes of Qt's page layout whose whole points are not
// their inches rounded (the first of each size in its order): a page given
// in exactly those inches takes these points.
struct StandardPage {
    double widthInches, heightInches;
    int widthPoints, heightPoints;
};
constexpr StandardPage kStandardPages[] = {
    {9.84, 13.9, 709, 1001},    // B4
    {6.9, 9.8, 499, 709},       // B5
    {8.27, 13, 595, 935},       // Folio
    {12.67, 17.52, 913, 1262},  // A3 Extra
    {6.85, 9.25, 492, 668},     // A5 Extra
    {7.9, 10.8, 570, 782},      // B5 Extra
    {8.5, 10.83, 610, 780},     // Quarto
    {8.94, 14, 643, 1009},      // Super A
    {3.94, 5.83, 284, 419},     // Postcard
    {7.87, 5.83, 567, 419},     // Double Postcard
    {5.75, 8.5, 414, 610},      // PRC 16K
    {6.9, 4.9, 499, 354},       // Envelope B6
    {12.75, 18.03, 918, 1296},  // Envelope C3
    {3.54, 8, 255, 581},        // Envelope Chou 4
    {4.33, 9, 312, 652},        // Envelope Italian
    {9.45, 13, 680, 941},       // Envelope Kaku 2
    {4, 6.5, 289, 468},         // Envelope PRC 1
    {4, 6.9, 289, 499},         // Envelope PRC 2
    {4.9, 6.9, 354, 499},       // Envelope PRC 3
    {4.7, 9, 340, 652},         // Envelope PRC 6
    {6.3, 9, 454, 652},         // Envelope PRC 7
    {4.7, 12.2, 340, 876},      // Envelope PRC 8
    {9, 12.75, 649, 918},       // Envelope PRC 9
    {12.75, 18, 918, 1298},     // Envelope PRC 10
    {4.13, 9.25, 298, 666},     // Envelope You 4
};

// The page box in whole points as Qt's page layout gives it for a page of
// that many twips: a standard size matched exactly, else each side's
// inches in points, rounded; no box for a negative side.
void pageBox(double widthTwips, double heightTwips, int* width, int* height) {
    *width = *height = 0;
    if (!(widthTwips >= 0 && heightTwips >= 0)) return;
    const double w = widthTwips / kTwipsPerInch, h = heightTwips / kTwipsPerInch;
    for (const StandardPage& s : kStandardPages)
        if (w == s.widthInches && h == s.heightInches) {
            *width = s.widthPoints;
            *height = s.heightPoints;
            return;
        }
    const double pw = w * 72.0, ph = h * 72.0;
    *width = int(pw + std::copysign(0.5, pw));
    *height = int(ph + std::copysign(0.5, ph));
}

struct Rgb {
    double red = 0, green = 0, blue = 0;
};

// A colour's part as Qt's colour gives it: sixteen bits, divided in single
// precision.
double colourPart(std::uint8_t v) { return double(float(v * 257) / 65535.0f); }

// ---- the document ----------------------------------------------------------

// Objects are numbered as Qt's engine numbers them (fixed objects 1 to 5,
// then per page its page object, each font at its first use, and the
// content, length, resources and annotations when the page ends; the
// fonts' own objects last), so subset tags read the same.
class Writer {
public:
    explicit Writer(const PdfTextDocument& doc) : doc_(doc) {}

    std::string write(std::size_t count, const std::function<const PdfTextPage&(std::size_t)>& pageAt, const std::string& creationDate) {
        out_ = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
        next_ = 6;
        pageBox(doc_.pageWidth, doc_.pageHeight, &width_, &height_);
        for (std::size_t i = 0; i < count; ++i)
            if (!page(pageAt(i))) return {};
        if (count == 0 && !page(PdfTextPage{})) return {};
        return finish(creationDate);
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
        out_ += num(number) + " 0 obj\n";
    }

    void plain(int number, const std::string& body) {
        begin(number);
        out_ += body;
        out_ += "\nendobj\n";
    }

    void stream(int number, const std::string& dict, const std::string& data) {
        begin(number);
        out_ += dict;
        out_ += "\nstream\n";
        out_ += data;
        out_ += "\nendstream\nendobj\n";
    }

    // A compressed stream whose length is an object of its own.
    bool compressed(int number, const std::string& extra, const std::string& data) {
        const std::string z = deflated(data);
        if (z.empty()) return false;
        const int length = object();
        stream(number, "<<\n" + extra + "/Length " + num(length) + " 0 R\n/Filter /FlateDecode\n>>", z);
        plain(length, num((long long)z.size()));
        return true;
    }

    // Faces of one identity share one embedded font; the faces a run names
    // are asked their identity once each.
    Font* fontFor(const PdfFace* face) {
        auto seen = byFace_.find(face);
        if (seen != byFace_.end()) return seen->second;
        const std::string key = face->identity();
        auto it = fonts_.find(key);
        if (it == fonts_.end()) {
            Font f;
            f.subset = std::make_unique<PdfFontSubset>(*face);
            if (!f.subset->valid()) return nullptr;
            f.object = object();
            it = fonts_.emplace(key, std::move(f)).first;
            fontOrder_.push_back(&it->second);
        }
        byFace_.emplace(face, &it->second);
        return &it->second;
    }

    void fillColour(std::string& c, const Rgb& colour) {
        c += "/CSp cs ";
        putReal(c, colour.red);
        putReal(c, colour.green);
        putReal(c, colour.blue);
        c += "scn\n/GSa gs\n";
    }

    // One glyph run as Qt's engine draws a text item: glyph positions as
    // the painter passes them (26.6 fixed, cut toward zero), one Td and Tj
    // a glyph, and a synthesized bold drawn again half a line's thickness
    // to the left, hidden from text extraction.
    bool run(std::string& c, std::vector<int>* pageFonts, const Rgb& colour, const PdfGlyphRun& r) {
        if (!r.face) return false;
        Font* font = fontFor(r.face);
        if (!font) return false;
        if (std::find(pageFonts->begin(), pageFonts->end(), font->object) == pageFonts->end()) pageFonts->push_back(font->object);
        const size_t n = std::min({r.glyphs.size(), r.xs.size(), r.ys.size()});
        if (n == 0) return true;
        c += "q\n";
        fillColour(c, colour);
        c += "BT\n/F";
        putInt(c, font->object);
        putReal(c, r.pixelSize);
        c += "Tf 1 0 0 -1 0 0 Tm\n";
        subset_.resize(n);
        xs_.resize(n);
        ys_.resize(n);
        for (size_t i = 0; i < n; ++i) {
            subset_[i] = font->subset->addGlyph(r.glyphs[i]);
            xs_[i] = int((r.x + r.xs[i]) * 64.0) / 64.0;
            ys_[i] = int((r.y + r.ys[i]) * 64.0) / 64.0;
        }
        auto pass = [&](double lastX) {
            double lastY = 0;
            for (size_t i = 0; i < n; ++i) {
                putReal(c, xs_[i] - lastX);
                putReal(c, lastY - ys_[i]);
                c += "Td <";
                putHex4(c, subset_[i]);
                c += "> Tj\n";
                lastX = xs_[i];
                lastY = ys_[i];
            }
        };
        pass(0);
        if (r.bold && !font->subset->boldFace()) {
            c += "1 0 0 -1 0 0 Tm\n/Span << /ActualText <> >> BDC\n";
            pass(0.5 * r.lineThickness);
            c += "EMC\n";
        }
        c += "ET\nQ\n";
        return true;
    }

    bool page(const PdfTextPage& pg) {
        const int pageObject = object();
        pages_.push_back(pageObject);
        std::string c;
        c.reserve(4096 + 64 * pg.items.size());
        c += "/GSa gs /CSp cs /CSp CS\n";
        const double scale = 72. / kTwipsPerInch;
        putReal(c, scale);
        c += "0 0 ";
        putReal(c, -scale);
        c += "0 ";
        putReal(c, height_);
        c += "cm\n";
        std::vector<int> pageFonts;
        for (const PdfTextItem& it : pg.items) {
            if (it.white) {
                c += "q\n";
                fillColour(c, Rgb{});
                putReal(c, it.x);
                putReal(c, it.y);
                putReal(c, it.w);
                putReal(c, it.h);
                c += "re\nf\nQ\n";
            }
            const Rgb colour = it.white ? Rgb{1, 1, 1} : Rgb{colourPart(it.red), colourPart(it.green), colourPart(it.blue)};
            for (const PdfGlyphRun& r : it.runs)
                if (!run(c, &pageFonts, colour, r)) return false;
        }
        const int content = object();
        if (!compressed(content, std::string(), c)) return false;
        const int resources = object(), annots = object();
        std::string res =
            "<<\n/ColorSpace <<\n/PCSp 5 0 R\n/CSp /DeviceRGB\n/CSpg /DeviceGray\n>>\n/ExtGState <<\n/GSa 4 0 R\n>>\n/Pattern <<\n>>\n"
            "/Font <<\n";
        for (int f : pageFonts) res += "/F" + num(f) + ' ' + num(f) + " 0 R\n";
        res += ">>\n/XObject <<\n>>\n>>";
        plain(resources, res);
        plain(annots, "[ ]");
        char box[96];
        std::snprintf(box, sizeof box, "%.6f %.6f", double(width_), double(height_));
        plain(pageObject, "<<\n/Type /Page\n/Parent 3 0 R\n/Contents " + num(content) + " 0 R\n/Resources " + num(resources) +
                              " 0 R\n/Annots " + num(annots) + " 0 R\n/MediaBox [0 0 " + box + "]\n>>");
        return true;
    }

    bool embed(const Font& font) {
        const PdfFontSubset& s = *font.subset;
        const int descriptor = object(), file = object(), cid = object(), toUnicode = object(), cidSet = object();
        const PdfFontSubset::Metrics& m = s.metrics();
        const double scale = 1000. / m.unitsPerEm;
        std::string d = "<< /Type /FontDescriptor\n/FontName /Q";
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
        d += "\n/FontFile2 " + num(file) + " 0 R\n/CIDSet " + num(cidSet) + " 0 R\n>>";
        plain(descriptor, d);

        const std::string program = s.truetype();
        if (program.empty() || !compressed(file, "/Length1 " + num((long long)program.size()) + " \n", program)) return false;

        plain(cid, "<< /Type /Font\n/Subtype /CIDFontType2\n/BaseFont /" + s.postscriptName() +
                       "\n/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>\n/FontDescriptor " + num(descriptor) +
                       " 0 R\n/CIDToGIDMap /Identity\n" + s.widthArray() + ">>");
        const std::string cmap = s.toUnicodeMap();
        stream(toUnicode, "<< /Length " + num((long long)cmap.size()) + " >>", cmap);
        // Every glyph of the subset is present.
        std::string bits(size_t(s.glyphCount() / 8 + 1), '\0');
        for (int g = 0; g < s.glyphCount(); ++g) bits[size_t(g / 8)] = char(bits[size_t(g / 8)] | (0x80 >> (g % 8)));
        stream(cidSet, "<<\n/Length " + num((long long)bits.size()) + "\n>>", bits);
        plain(font.object, "<< /Type /Font\n/Subtype /Type0\n/BaseFont /" + s.postscriptName() + "\n/Encoding /Identity-H\n/DescendantFonts [" +
                               num(cid) + " 0 R]\n/ToUnicode " + num(toUnicode) + " 0 R>>");
        return true;
    }

    std::string finish(const std::string& creationDate) {
        for (const Font* font : fontOrder_)
            if (!embed(*font)) return {};
        plain(1, "<<\n/Title " + pdfString(doc_.title) + "\n/Creator " + pdfString(u"QDXPrintSlip") + "\n/Producer " +
                     pdfString(u"QDXPrintSlip") + "\n/CreationDate (D:" + creationDate + "Z)\n>>");
        plain(2, "<<\n/Type /Catalog\n/Pages 3 0 R\n>>");
        plain(4, "<<\n/Type /ExtGState\n/SA true\n/SM 0.02\n/ca 1.0\n/CA 1.0\n/AIS false\n/SMask /None>>");
        plain(5, "[/Pattern /DeviceRGB]");
        std::string kids = "<<\n/Type /Pages\n/Kids \n[\n";
        for (int p : pages_) kids += num(p) + " 0 R\n";
        kids += "]\n/Count " + num((long long)pages_.size()) + "\n/ProcSet [/PDF /Text /ImageB /ImageC]\n>>";
        plain(3, kids);

        const size_t xref = out_.size();
        out_ += "xref\n0 " + num(next_) + "\n0000000000 65535 f \n";
        for (int i = 1; i < next_; ++i) {
            char entry[32];
            std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", size_t(i) < offsets_.size() ? offsets_[size_t(i)] : size_t(0));
            out_ += entry;
        }
        out_ += "trailer\n<<\n/Size " + num(next_) + "\n/Info 1 0 R\n/Root 2 0 R\n>>\nstartxref\n" + num((long long)xref) + "\n%%EOF\n";
        return std::move(out_);
    }

    const PdfTextDocument& doc_;
    std::string out_;
    int next_ = 6;
    int width_ = 0, height_ = 0;   // the page box, points
    std::vector<size_t> offsets_;
    std::vector<int> pages_;
    std::map<std::string, Font> fonts_;
    std::vector<const Font*> fontOrder_;
    std::map<const PdfFace*, Font*> byFace_;
    std::vector<int> subset_;      // one run's glyphs and positions
    std::vector<double> xs_, ys_;
};

} // namespace

std::string writeTextPdf(const PdfTextDocument& doc, const std::string& creationDate) {
    return Writer(doc).write(doc.pages.size(), [&doc](std::size_t i) -> const PdfTextPage& { return doc.pages[i]; }, creationDate);
}

std::string writeTextPdf(const PdfTextDocument& doc, std::size_t count,
                         const std::function<const PdfTextPage&(std::size_t)>& pageAt, const std::string& creationDate) {
    return Writer(doc).write(count, pageAt, creationDate);
}

} // namespace qdx::lean
