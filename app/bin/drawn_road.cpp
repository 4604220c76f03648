#include "app/bin/drawn_road.h"

#include "app/lean/plain_run.h"
#include "core/lean/slip_text.h"
#include "core/lean/text_convert.h"
#include "core/lean/text_flow.h"
#include "core/lean/ini_lines.h"
#include "platform/lean/cups_job.h"
#include "platform/lean/cups_queue.h"
#include "platform/lean/drawn_face_cache.h"
#include "platform/lean/job_signals.h"
#include "platform/lean/pdf_text_core.h"

#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <strings.h>
#include <vector>

namespace qdx {
namespace {

// What the print form and the slip's document set (twips, points).
constexpr double kA4Width = 11906, kA4Height = 16838;
constexpr int kDefaultLeftOffset = 90;
const std::u16string kSlipFont = u"細明體";
constexpr double kSlipFontSize = 13, kX2FontSize = 18;
constexpr char kJobTitle[] = "QDXPrintSlip";
constexpr char kPdfFormat[] = "application/pdf";
constexpr int kRuleDashes = 31;

// ---- Settings ----

// The form's left offset from [TM] TMXLT: 90 when missing or empty or past
// 300, the number when plain digits; nothing when the reading is not
// certain (a sign, a fraction, letters: the Qt reading of those is its own).
std::optional<int> leftOffsetSetting(const Settings& s) {
    const NumberSetting n = numberSetting(s, "TM", "TMXLT");
    if (!n.certain) return std::nullopt;
    if (!n.value || *n.value > 300) return kDefaultLeftOffset;
    return static_cast<int>(*n.value);
}

// A printer name the plain program looks up and logs as the Qt program
// does: printable ASCII, and a settings key stored as it is.
bool plainPrinterName(const std::string& name) {
    if (name.empty() || name.front() == '[' || name.front() == ';' || name.front() == '#') return false;
    for (char c : name)
        if (c <= 0x20 || c >= 0x7F || c == '%' || c == '=' || c == ']' || c == '/' || c == '\\') return false;
    return name.compare(0, 6, "ipp://") != 0;
}

// How [PRINTERS] <name> makes the printer take documents.
enum class PrinterSetting { None, Pdf, Roll, Uncertain };

PrinterSetting printerSetting(const Settings& s, const std::string& printer) {
    const IniLookup l = lookupIniValue(s.text, IniForm::Settings, "PRINTERS", printer);
    if (l.result == IniLookup::Result::Uncertain) return PrinterSetting::Uncertain;
    if (l.result == IniLookup::Result::Missing) return PrinterSetting::None;
    const std::string& v = l.value;
    // An escaped or typed value is read by the settings store's own rules.
    if (v.find('\\') != std::string::npos || (!v.empty() && v.front() == '@')) return PrinterSetting::Uncertain;
    if (::strcasecmp(v.c_str(), "PDF") == 0) return PrinterSetting::Pdf;
    if (::strcasecmp(v.c_str(), "ESCPOS") == 0 || ::strcasecmp(v.c_str(), "ESCPOS58") == 0) return PrinterSetting::Roll;
    return PrinterSetting::None;
}

// ---- The slip ----

// One slip line as the road reads it: a tag, or text.
struct SlipLine {
    SlipTag tag = SlipTag::None;
    std::u16string text;
};

// Big5 bytes as UTF-16, only when every byte converts: a slip with bytes
// CP950 lacks is printed by the Qt program.
std::optional<std::u16string> big5Text(IconvConverter& conv, std::string_view bytes) {
    std::u16string out;
    bool ascii = true;
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) ascii = false;
    if (ascii) {
        out.assign(bytes.begin(), bytes.end());
        return out;
    }
    if (!conv.valid()) return std::nullopt;
    std::string units;
    if (convertBytes(conv, bytes, {}, false, units) != 0) return std::nullopt;
    const std::size_t n = units.size() / 2;
    out.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        out[i] = static_cast<char16_t>(static_cast<unsigned char>(units[2 * i]) | static_cast<unsigned char>(units[2 * i + 1]) << 8);
    return out;
}

std::optional<std::vector<SlipLine>> slipLines(std::string_view bytes) {
    IconvConverter conv("UTF-16LE", "CP950");
    std::vector<SlipLine> lines;
    bool clean = true;
    forEachSlipLine(bytes, [&](std::string_view line) {
        if (!clean) return;
        SlipLine l;
        l.tag = slipTagOf(line);
        if (l.tag == SlipTag::None) {
            if (isSlipRule(line)) {
                l.text.assign(kRuleDashes, u'-');
            } else if (auto text = big5Text(conv, line)) {
                l.text = std::move(*text);
            } else {
                clean = false;
                return;
            }
        }
        lines.push_back(std::move(l));
    });
    if (!clean) return std::nullopt;
    return lines;
}

// ---- The layout ----

// The printing control's settings the slip's tags change.
struct SlipStyle {
    int textAlign = 0;
    double lineSpacing = 100;
    double fontSize = kSlipFontSize;
    bool bold = false, white = false;
};

void applyTag(SlipStyle& s, SlipTag tag) {
    switch (tag) {
    case SlipTag::Left: s.textAlign = 0; break;
    case SlipTag::Center: s.textAlign = 7; break;
    case SlipTag::Right: s.textAlign = 2; break;
    case SlipTag::Bold: s.bold = true; break;
    case SlipTag::White: s.white = s.bold = true; break;
    case SlipTag::X2:
        s.lineSpacing = 150;
        s.fontSize = kX2FontSize;
        break;
    case SlipTag::Reset: s = SlipStyle{}; break;
    case SlipTag::None: break;
    }
}

struct Page {
    double width = kA4Width, height = kA4Height;
    double leftMargin = 0;   // the other margins are 0
};

// The slip laid out as the printing control lays out its lines, with the
// glyphs the Qt program recorded; nothing when a line needs more than the
// cache holds (a style or character it lacks, a ligature, a line that
// wraps).
class SlipLayout {
public:
    SlipLayout(const lean::DrawnFaceCache& cache, const Page& page) : cache_(cache), page_(page) {
        doc_.pageWidth = page.width;
        doc_.pageHeight = page.height;
        doc_.title = u"QDXPrintSlip";
        doc_.pages.emplace_back();
        x_ = page.leftMargin;
        y_ = 0;
    }

    bool add(const SlipLine& line) {
        if (line.tag != SlipTag::None) {
            applyTag(style_, line.tag);
            return true;
        }
        const lean::CachedStyle* face = cache_.style(kSlipFont, style_.fontSize, style_.bold);
        if (!face) return false;
        if (!line.text.empty() && !place(*face, line.text)) return false;
        lineEnd(*face);
        return true;
    }

    lean::PdfTextDocument& document() { return doc_; }

private:
    double rightEdge() const { return page_.width; }

    void lineEnd(const lean::CachedStyle& face) {
        y_ += flowLinePitch(face.height, face.lineSpacing, style_.lineSpacing);
        x_ = page_.leftMargin;
    }

    bool place(const lean::CachedStyle& face, const std::u16string& text) {
        const FlowAlign align = flowAlignOf(style_.textAlign);
        const double room = flowRoom(page_.leftMargin, rightEdge());
        if (align == FlowAlign::Left && rightEdge() - x_ < 1 && x_ > page_.leftMargin + 0.5) lineEnd(face);
        const double first = flowFirstRoom(align, room, x_, rightEdge());
        // Every character straight from the face, as the Qt program shapes
        // plain text; a ligature may form where both of its ends occur.
        std::vector<const lean::CachedGlyph*> glyphs;
        glyphs.reserve(text.size());
        double width = 0;
        bool ligatureFirst = false, ligatureLater = false;
        for (char16_t c : text) {
            const lean::CachedGlyph* g = face.find(c);
            if (!g) return false;
            ligatureFirst |= g->ligatureFirst;
            ligatureLater |= g->ligatureLater;
            width += g->advance;
            glyphs.push_back(g);
        }
        if (ligatureFirst && ligatureLater) return false;
        if (!flowFits(width, first)) return false;
        if (flowBreaksPage(y_, face.height, page_.height, 0, 0)) {
            doc_.pages.emplace_back();
            x_ = page_.leftMargin;
            y_ = 0;
        }
        lean::PdfTextItem item;
        item.x = flowLineX(align, x_, page_.leftMargin, rightEdge(), width);
        item.y = y_;
        item.w = width;
        item.h = face.height;
        item.white = style_.white;
        addRuns(item, face, glyphs);
        x_ = item.x + width;
        doc_.pages.back().items.push_back(std::move(item));
        return true;
    }

    // The glyphs cut into runs where the Qt program's layout cuts its script
    // items: blanks, digits and punctuation belong to the script before
    // them, leading ones to the first script that follows, and a letter of
    // another script starts a new run. Each glyph's place is its distance
    // from its run's start.
    static void addRuns(lean::PdfTextItem& item, const lean::CachedStyle& face, const std::vector<const lean::CachedGlyph*>& glyphs) {
        lean::PdfGlyphRun run;
        double x = 0, runX = 0;
        auto endRun = [&] {
            if (run.glyphs.empty()) return;
            run.face = face.face;
            run.pixelSize = face.pixelSize;
            run.bold = face.bold;
            run.lineThickness = face.lineThickness;
            run.x = item.x + runX;
            run.y = item.y + face.ascent;
            item.runs.push_back(std::move(run));
            run = lean::PdfGlyphRun{};
        };
        std::uint16_t script = 0;
        for (const lean::CachedGlyph* g : glyphs) {
            if (g->script != 0 && g->script != script) {
                if (script != 0) endRun();
                script = g->script;
            }
            if (run.glyphs.empty()) runX = x;
            run.glyphs.push_back(g->glyph);
            run.xs.push_back(x - runX);
            run.ys.push_back(0);
            x += g->advance;
        }
        endRun();
    }

    const lean::DrawnFaceCache& cache_;
    Page page_;
    SlipStyle style_;
    lean::PdfTextDocument doc_;
    double x_ = 0, y_ = 0;
};

// "yyyyMMddHHmmss" of now in UTC, as the PDF's creation date.
std::string creationDate() {
    const std::time_t now = std::time(nullptr);
    std::tm tm {};
    ::gmtime_r(&now, &tm);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d%02d%02d%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                  tm.tm_sec);
    return buf;
}

} // namespace

int runDrawnSlipProgram(int argc, char** argv) {
    const std::vector<std::string> words = commandWords(argc, argv);
    if (words.size() < 2) handOver(argv);
    const std::string& slipPath = words[0];
    const std::string& printer = words[1];
    // The serial road, a printer name the log or the settings would show
    // otherwise, a slip path the log cannot show as the Qt program does, and
    // a run that must leave its document's dump are the Qt program's.
    if (printer.compare(0, 3, "COM") == 0 || !plainPrinterName(printer)) handOver(argv);
    if (slipPath.compare(0, 3, "\xEF\xBB\xBF") == 0) handOver(argv);
    if (const char* trace = std::getenv("QDX_TRACE_DIR"); trace && *trace) handOver(argv);
    const std::optional<std::string> folder = programFolder();
    if (!folder) handOver(argv);

    const Settings settings = readQdx6Settings();
    if (!settings.certain) handOver(argv);
    const std::optional<long long> slipLimit = slipLimitSetting(settings);
    const std::optional<int> leftOffset = leftOffsetSetting(settings);
    const PrinterSetting input = printerSetting(settings, printer);
    const std::optional<int> lockWaitMs = lockWaitSetting(settings);
    if (!slipLimit || !leftOffset || !lockWaitMs || input == PrinterSetting::Uncertain || input == PrinterSetting::Roll)
        handOver(argv);

    // The printer: found under exactly its name, taking jobs, and taking
    // PDF (a driver, or a raw queue set to PDF). Anything else, and a
    // print service that does not answer, the Qt program logs and reports.
    // Asked before the slip is read: a receipt printer's slip, however
    // long, is handed over before its lines take any memory here.
    lean::CupsQueue queue(printer);
    if (!queue.exactlyNamed(printer) || queue.state() != lean::CupsQueueState::Usable || !queue.info()) handOver(argv);
    if (input != PrinterSetting::Pdf && queue.takesRawBytesOnly()) handOver(argv);

    // The slip, found from the program folder as the Qt program finds it
    // there; one that cannot be read is the Qt program's to report.
    const std::string readPath = slipPath.empty() || slipPath.front() == '/' ? slipPath : *folder + "/" + slipPath;
    const FileBytes slip = readFile(readPath, *slipLimit, true);
    if (slip.status != FileReadStatus::Ok) handOver(argv);
    const std::optional<std::vector<SlipLine>> lines = slipLines(slip.bytes);
    if (!lines) handOver(argv);

    const std::unique_ptr<lean::DrawnFaceCache> cache = lean::openDrawnFaceCache(lean::drawnFaceCachePath(), QDX_VERSION);
    if (!cache) handOver(argv);

    Page page;
    page.leftMargin = *leftOffset;
    queue.defaultPaper(&page.width, &page.height);

    SlipLayout layout(*cache, page);
    for (const SlipLine& line : *lines)
        if (!layout.add(line)) handOver(argv);
    const std::string pdf = lean::writeTextPdf(layout.document(), creationDate());
    if (pdf.empty()) handOver(argv);

    // From here on the run is this program's own.
    if (!beginRun(*folder, *lockWaitMs)) handOver(argv);
    const Run run(*folder, slipPath, printer);
    writeLogLine(run, "PrintOrder:" + shownPathCp950(slipPath));
    writeLogLine(run, utf8ToCp950("單據印表機:") + printer);
    // Held until the slip is in BAK: a second run of this slip started at
    // once waits here, then finds it gone and opens no job.
    SlipClaim claim;
    if (const int code = claimSlip(run, claim, readPath, slip, *lockWaitMs, "drawn-")) return code;
    // A signal while the job is open cancels it: the slip stays, and the
    // log says why it did not print. One that comes once the job is
    // complete waits until the slip is in BAK.
    const lean::SlipRunSignals slipRun;
    lean::setStoppedJobNote([&run, &slipPath](int signal, const std::string&) {
        writeLogLine(run, utf8ToCp950("PrintOrder 中斷:") + shownPathCp950(slipPath, true) + " (" + lean::signalName(signal) + ")");
    });
    lean::CupsJob job(queue.dest(), queue.info());
    if (!job.start(kJobTitle, kPdfFormat) || !job.write(pdf.data(), pdf.size()) || !job.finish()) {
        // The printing control's error: its box, then the road's record.
        run.report({"drawn-job", printer, job.message()});
        return PrintFailed;
    }
    writeLogLine(run, "PrintOrder OK" + shownPathCp950(slipPath, true));
    return moveIntoBak(run, slip, "drawn-");
}

} // namespace qdx
