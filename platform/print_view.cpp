#include "platform/print_view.h"

#include "core/cp950.h"
#include "core/lean/text_flow.h"
#include "core/log.h"
#include "core/regular_file.h"
#include "core/safe_file.h"
#include "core/ui.h"
#include "platform/cups_destinations.h"
#include "platform/print_dump.h"
#include "platform/print_font.h"
#include "platform/print_job.h"
#include "platform/print_render.h"
#include "platform/qt_app.h"

#include <QHash>

#include <cmath>
#include <limits>

namespace qdx {
namespace {

// The running documents by device context. Never destroyed: every control
// takes itself out of it when destroyed, and a control in static storage
// (a form of the session, a document a script left running) may be
// destroyed at exit after any other static object.
QHash<qint64, PrintView*>& contexts() {
    static auto* map = new QHash<qint64, PrintView*>;
    return *map;
}
qint64 g_nextContext = 0x5100;

} // namespace

// How far a roll document's pages reach: down to `bottom`, and right to
// the widest item (a copy, as a spooled page is gone by the end).
struct PrintView::RollReach {
    double bottom = 0;
    bool any = false;
    PrintItem widest;
};

// The state of a document printSpooled prints: the job the pages went to
// and what the pages gone from the document reached.
struct PrintView::Spool {
    // The second drawing: the shrink of the whole document, known from the
    // first. NaN on the first, which sends pages unshrunk while nothing
    // reaches past the roll.
    double knownFit = std::numeric_limits<double>::quiet_NaN();
    std::unique_ptr<EscPosPageJob> job;
    int escPos = -1;         // the printer takes the raster (1) or not (0); -1 not asked yet
    bool measureOnly = false; // the drawing must shrink: later pages are measured, not sent
    bool failed = false;
    bool redraw = false;
    double reach = 0;        // how far right the pages gone reach (escPosReach)
    RollReach roll;

    double fit(int dots) const { return std::isnan(knownFit) ? escPosFit(reach, dots) : knownFit; }
    EscPosRasterForm form(int dots) const {
        EscPosRasterForm f;
        f.dots = dots;
        f.fit = fit(dots);
        return f;
    }
};

PrintView::PrintView() {
    ensureApplication();
    style_.fontName = QStringLiteral("細明體");
    style_.fontSize = kDefaultPointSize;
}

PrintView::~PrintView() { contexts().remove(hdc_); }

// ---- devices ------------------------------------------------------------

int PrintView::DeviceCount() {
    devices_ = cupsDestinationNames();
    return int(devices_.size());
}

QString PrintView::DeviceList(int index) {
    if (devices_.isEmpty()) devices_ = cupsDestinationNames();
    return index >= 0 && index < devices_.size() ? devices_.at(index) : QString();
}

bool PrintView::HasDevice(const QString& name) const { return cupsDestinationInstalled(name); }

PrintView* PrintView::fromDeviceContext(qint64 handle) { return handle ? contexts().value(handle, nullptr) : nullptr; }

// ---- errors -------------------------------------------------------------

void PrintView::raiseError(int number, const QString& text) {
    RunError e;
    e.number = number;
    e.description = text;
    raiseError(e);
}

void PrintView::raiseError(const RunError& e) {
    error_ = e;
    if (error_.number == 0) error_.number = ErrDeviceIO;
    ++errorsInDocument_;
    if (onError) onError(*this);
}

bool PrintView::writable() {
    if (open_ || (ended_ && editPage_ >= 0)) return true;
    raiseError(ErrInvalidArgument, QStringLiteral("No document has been begun"));
    return false;
}

// ---- document -----------------------------------------------------------

void PrintView::BeginDocument() {
    contexts().remove(hdc_);
    if (spool_) {
        // A document of its own: nothing sent yet, only the shrink a first
        // drawing found is kept.
        const double fit = spool_->knownFit;
        spool_ = std::make_unique<Spool>();
        spool_->knownFit = fit;
    }
    takePrinterPaper();
    doc_ = PrintModel{};
    pagesGone_ = 0;
    doc_.pages.append(PrintPage{});
    open_ = true;
    ended_ = false;
    sentAtEnd_ = false;
    editPage_ = -1;
    order_ = 0;
    errorsInDocument_ = 0;
    error_ = RunError{};
    pendingHeader_.clear();
    curX_ = marginLeft_;
    curY_ = marginTop_;
    hdc_ = g_nextContext++;
    contexts().insert(hdc_, this);
}

// The printer's own paper, unless the layout chose a size; asked at every
// document, as the printer's setting or its queue may have changed.
void PrintView::takePrinterPaper() {
    if (pageSizeSet_ || deviceName_.isEmpty()) return;
    const DestinationPaper paper = destinationPaper(deviceName_);
    rollDots_ = paper.rasterDots;
    paperWidth_ = paper.width;
    paperHeight_ = paper.isRoll() && paperUse_ == PaperUse::Documents ? kRollDrawingLength : paper.height;
}

namespace {

double rightOf(const PrintItem& it) { return qMax(it.x, it.x + it.w); }

QString itemText(const PrintItem& it) {
    switch (it.kind) {
    case PrintItemKind::Text: case PrintItemKind::TextBox: return it.text;
    case PrintItemKind::TableRow: return it.cells.join(QLatin1Char('|'));
    case PrintItemKind::Picture: return it.label;
    default: return QString();
    }
}

const char* itemKindName(PrintItemKind kind) {
    switch (kind) {
    case PrintItemKind::Text: return "text";
    case PrintItemKind::TableRow: return "row";
    case PrintItemKind::Line: return "line";
    case PrintItemKind::Box: return "box";
    case PrintItemKind::TextBox: return "textbox";
    case PrintItemKind::Picture: return "picture";
    case PrintItemKind::Raw: return "raw";
    }
    return "item";
}

// How far right a page's drawing reaches for the shrink to the roll
// (escPosReach), from `reach` on.
double shrinkReach(const PrintPage& page, double reach) {
    for (const PrintItem& it : page.items)
        if (const double r = escPosReach(it); !std::isnan(r)) reach = qMax(reach, r);
    return reach;
}

// A horizontal rule that starts on the roll and runs past its printable
// width ends at the print edge: a receipt printer rules to its edge, and a
// rule carries nothing that is lost by ending there. Text, tables, boxes and
// pictures are never cut short here.
void clipRuleToWidth(PrintItem& it, double width) {
    if (it.kind != PrintItemKind::Line || it.h != 0) return;
    const double left = qMin(it.x, it.x + it.w);
    if (left >= width || rightOf(it) <= width) return;
    it.x = left;
    it.w = width - left;
}

} // namespace

// Rules are cut at the print edge; the bottom and the widest item of the
// page are taken into `reach`.
void PrintView::measureRollPage(PrintPage& page, RollReach& reach) const {
    const PrintItem* widest = nullptr;
    double widestRight = reach.any ? rightOf(reach.widest) : 0;
    for (PrintItem& it : page.items) {
        if (it.kind == PrintItemKind::Raw) continue;
        clipRuleToWidth(it, PageWidth());
        reach.bottom = qMax(reach.bottom, qMax(it.y, it.y + it.h));
        if ((!reach.any && !widest) || rightOf(it) > widestRight) {
            widest = &it;
            widestRight = rightOf(it);
        }
    }
    if (widest) {
        reach.widest = *widest;
        reach.any = true;
    }
}

// A roll document ends as long as what was drawn (labels keep their
// length).
PrintView::RollReach PrintView::endRollDocument() {
    doc_.rasterDots = rollDots_;
    RollReach reach = spool_ ? spool_->roll : RollReach{};
    for (PrintPage& page : doc_.pages) measureRollPage(page, reach);
    if (paperUse_ == PaperUse::Documents) doc_.pageHeight = qMax(reach.bottom + marginBottom_, qMax(1.0, marginTop_ + marginBottom_));
    doc_.rollPagesKeepHeight = paperUse_ == PaperUse::Labels;
    return reach;
}

// Anything but a rule that reaches past the roll's printable width is
// logged, naming the document and the widest item: the layout is too wide
// for the roll, and its raster is shrunk to fit (renderEscPos).
void PrintView::logTooWide(const RollReach& reach) {
    const PrintItem& widest = reach.widest;
    if (!reach.any || rightOf(widest) <= doc_.pageWidth + 0.5) return;
    WriteLog(QStringLiteral("超出紙寬:%1 印表機:%2 紙寬:%3 最寬:%4 x=%5..%6 \"%7\"")
                 .arg(escapeControls(doc_.jobName), escapeControls(doc_.device))
                 .arg(qRound(doc_.pageWidth))
                 .arg(QString::fromLatin1(itemKindName(widest.kind)))
                 .arg(qRound(qMin(widest.x, widest.x + widest.w)))
                 .arg(qRound(rightOf(widest)))
                 .arg(escapeControls(itemText(widest))));
}

void PrintView::KillDocument() {
    if (!open_) return;
    contexts().remove(hdc_);
    open_ = false;
    ended_ = false;
    sentAtEnd_ = false;
    editPage_ = -1;
    pendingHeader_.clear();
    doc_ = PrintModel{};
    pagesGone_ = 0;
    if (spool_) spool_->job.reset();
}

bool PrintView::EndDocument() {
    if (!open_) {
        raiseError(ErrInvalidArgument, QStringLiteral("No document has been begun"));
        return false;
    }
    if (onEndDocument) onEndDocument(*this);
    editPage_ = -1;
    open_ = false;
    ended_ = true;
    contexts().remove(hdc_);
    // The geometry in force at the end is the document's.
    doc_.jobName = jobName_.isEmpty() ? ProgramTitle() : jobName_;
    doc_.device = deviceName_;
    doc_.pageWidth = PageWidth();
    doc_.pageHeight = PageHeight();
    doc_.marginLeft = marginLeft_;
    doc_.marginTop = marginTop_;
    doc_.marginRight = marginRight_;
    doc_.marginBottom = marginBottom_;
    const bool spooled = spool_ && pagesGone_ > 0;
    if (rollDots_ > 0 && !pageSizeSet_) {
        const RollReach reach = endRollDocument();
        // A drawing that is drawn again says so once, the second time.
        if (!(spooled && spoolRedrawNeeded())) logTooWide(reach);
    }
    if (spooled) return endSpooledDocument();
    writeTraceDump(doc_);
    if (preview_) return true;
    sentAtEnd_ = true;
    return sendJob(0, 0);
}

bool PrintView::PrintDocument(bool all, int first, int last) {
    if (open_ || !ended_) {
        raiseError(ErrInvalidArgument, QStringLiteral("No ended document to print"));
        return false;
    }
    // Printed while it was built: asking again adds no second job.
    if (sentAtEnd_ && all) return errorsInDocument_ == 0;
    if (all) return sendJob(0, 0);
    if (first < 1) first = 1;
    if (last < first) last = first;
    if (first > PageCount()) {
        raiseError(ErrInvalidArgument, QStringLiteral("No page %1 in the document").arg(first));
        return false;
    }
    return sendJob(first, qMin(last, PageCount()));
}

bool PrintView::sendJob(int first, int last) {
    RunError e;
    if (!sendPrintJob(doc_, deviceName_, doc_.jobName, &e, first, last)) {
        raiseError(e);
        return false;
    }
    return true;
}

// ---- spooled documents ---------------------------------------------------

bool PrintView::printSpooled(const std::function<void()>& draw) {
    // Printing page by page ends with the call, also when `draw` throws (a
    // job left open is cancelled).
    struct Done {
        std::unique_ptr<Spool>& spool;
        ~Done() { spool.reset(); }
    } done{spool_};
    spool_ = std::make_unique<Spool>();
    draw();
    bool printed = EndDocument();
    if (spool_->redraw) {
        const double fit = spool_->fit(rollDots_);
        spool_ = std::make_unique<Spool>();
        spool_->knownFit = fit;
        draw();
        printed = EndDocument();
    }
    return printed;
}

// Pages go to the printer as they fill only on a receipt roll taking the
// raster, for a document printed as it ends and written only here.
bool PrintView::spoolable() {
    if (!spool_ || !open_ || preview_ || editPage_ >= 0 || onEndDocument) return false;
    if (rollDots_ <= 0 || pageSizeSet_ || paperUse_ != PaperUse::Documents) return false;
    if (!qEnvironmentVariableIsEmpty("QDX_TRACE_DIR") || doc_.hasRaw()) return false;
    if (spool_->escPos < 0) spool_->escPos = printerInput(deviceName_) == PrinterInput::EscPos ? 1 : 0;
    return spool_->escPos == 1;
}

void PrintView::spoolFailed(const RunError& e) {
    spool_->failed = true;
    spool_->job.reset();
    raiseError(e);
}

// The pages filled so far leave the document: sent to the printer's job,
// opened with the first, at the shrink known so far (none on the first
// drawing), or only measured once something reaches past the roll.
void PrintView::spoolFinishedPages() {
    if (!spool_ || (pagesGone_ == 0 && !spoolable())) return;
    for (PrintPage& page : doc_.pages) {
        measureRollPage(page, spool_->roll);
        spool_->reach = shrinkReach(page, spool_->reach);
        ++pagesGone_;
        if (std::isnan(spool_->knownFit) && spool_->fit(rollDots_) < 1 && !spool_->measureOnly) {
            spool_->measureOnly = true;
            spool_->job.reset();   // what it holds is drawn again
        }
        if (spool_->failed || spool_->measureOnly) continue;
        RunError e;
        if (!spool_->job) {
            spool_->job = std::make_unique<EscPosPageJob>(deviceName_, jobName_.isEmpty() ? ProgramTitle() : jobName_);
            if (!spool_->job->open(&e)) {
                spoolFailed(e);
                continue;
            }
        }
        if (!spool_->job->page(page, spool_->form(rollDots_), &e)) spoolFailed(e);
    }
    doc_.pages.clear();
}

// Whether the pages sent were drawn at a shrink the whole document does not
// have: the first drawing sends them unshrunk.
bool PrintView::spoolRedrawNeeded() {
    if (spool_->failed || !std::isnan(spool_->knownFit)) return false;
    if (spool_->measureOnly) return true;
    double reach = spool_->reach;
    for (const PrintPage& page : doc_.pages) reach = shrinkReach(page, reach);
    return escPosFit(reach, rollDots_) < 1;
}

// The end of a document whose first pages went already: the rest follows
// them and the job ends, unless the document must be drawn again.
bool PrintView::endSpooledDocument() {
    sentAtEnd_ = true;
    if (spool_->failed) return false;
    if (spoolRedrawNeeded()) {
        for (const PrintPage& page : doc_.pages) spool_->reach = shrinkReach(page, spool_->reach);
        spool_->job.reset();
        spool_->redraw = true;
        return false;
    }
    RunError e;
    for (const PrintPage& page : doc_.pages)
        if (!spool_->job->page(page, spool_->form(rollDots_), &e)) {
            spoolFailed(e);
            return false;
        }
    if (!spool_->job->finish(&e)) {
        spoolFailed(e);
        return false;
    }
    spool_->job.reset();
    return true;
}

void PrintView::NewPage() {
    if (!writable()) return;
    if (editPage_ >= 0) {
        // A reopened page stays the one written on.
        return;
    }
    spoolFinishedPages();
    doc_.pages.append(PrintPage{});
    curX_ = marginLeft_;
    curY_ = marginTop_;
}

void PrintView::EditPage(int page) {
    if (page < 1 || page > PageCount()) {
        raiseError(ErrInvalidArgument, QStringLiteral("No page %1 in the document").arg(page));
        return;
    }
    if (page <= pagesGone_) {
        raiseError(ErrInvalidArgument, QStringLiteral("Page %1 went to the printer as it was drawn").arg(page));
        return;
    }
    editPage_ = page - 1 - pagesGone_;
}

void PrintView::EndEditPage() { editPage_ = -1; }

PrintPage& PrintView::targetPage() {
    if (doc_.pages.isEmpty()) doc_.pages.append(PrintPage{});
    return editPage_ >= 0 && editPage_ < doc_.pages.size() ? doc_.pages[editPage_] : doc_.pages.last();
}

void PrintView::addItem(PrintItem item) {
    item.order = ++order_;
    targetPage().items.append(std::move(item));
}

void PrintView::breakPageFor(double height) {
    if (!autoPageBreak_ || editPage_ >= 0) return;
    if (flowBreaksPage(curY_, height, PageHeight(), marginTop_, marginBottom_)) NewPage();
}

// ---- text ---------------------------------------------------------------

PrintAlign PrintView::alignment() const {
    switch (flowAlignOf(textAlign_)) {
    case FlowAlign::Center: return PrintAlign::Center;
    case FlowAlign::Right: return PrintAlign::Right;
    case FlowAlign::Left: break;
    }
    return PrintAlign::Left;
}

double PrintView::linePitch() const {
    const FontMeasure m = measureFont(style_);
    return flowLinePitch(m.height, m.lineSpacing, lineSpacing_);
}

void PrintView::lineEnd() {
    curY_ += linePitch();
    curX_ = marginLeft_;
}

void PrintView::placeSegment(const QString& segment) {
    if (segment.isEmpty()) return;
    const FlowAlign flow = flowAlignOf(textAlign_);
    const double room = flowRoom(marginLeft_, rightEdge());
    if (alignment() == PrintAlign::Left && rightEdge() - curX_ < 1 && curX_ > marginLeft_ + 0.5) lineEnd();
    const double first = flowFirstRoom(flow, room, curX_, rightEdge());
    if (segment.size() > kWrapWindow && placeLongSegment(segment, room, first)) return;
    // Most segments fit: the shaping that measured the segment is the one
    // that draws it. A segment that wraps is shaped again line by line.
    ShapedLine whole = shapeForPlacing(segment);
    if (flowFits(whole.width, first)) {
        placeLine(segment, std::move(whole));
        return;
    }
    const QStringList lines = wrapText(style_, segment, room, first);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0) lineEnd();
        placeLine(lines.at(i), shapeForPlacing(lines.at(i)));
    }
}

// A document held for a preview keeps its text runs' text and place only:
// their glyphs are shaped again when a page is drawn, so a long text held
// costs little more than its text. Printed at once, the runs keep the
// glyphs that measured them.
ShapedLine PrintView::shapeForPlacing(const QString& line) const {
    if (!preview_) return shapeLine(style_, line);
    return ShapedLine{shapedWidth(style_, line), {}};
}

// A segment longer than the wrap window is wrapped a window at a time, and
// each line is placed as it is found: shaping, wrapping and the lines held
// stay the size of a window, so a page that fills goes to the printer
// while the segment is placed (printSpooled), and a line of megabytes
// costs what as many short lines cost. The last line found in a window may
// go on past it: it is wrapped again at the start of the next window, so
// the lines are the ones wrapping the segment whole gives. False, with
// nothing placed, when the first window fits on the line: the segment is
// then placed whole.
bool PrintView::placeLongSegment(const QString& segment, double room, double first) {
    qsizetype start = 0;
    bool placed = false;
    while (start < segment.size()) {
        const qsizetype take = qMin(kWrapWindow, segment.size() - start);
        const bool lastWindow = start + take == segment.size();
        const QString window = segment.mid(start, take);
        QList<qsizetype> lengths = wrapLineLengths(style_, window, room, placed ? room : first);
        if (!placed && lengths.size() == 1) return false;
        if (!lastWindow && lengths.size() > 1) lengths.removeLast();
        qsizetype at = 0;
        for (qsizetype i = 0; i < lengths.size(); ++i) {
            const QString line = wrappedLine(window, at, lengths.at(i), lastWindow && i + 1 == lengths.size());
            at += lengths.at(i);
            if (placed) lineEnd();
            placeLine(line, shapeForPlacing(line));
            placed = true;
        }
        if (at == 0) break;   // nothing taken: never loop on it
        start += at;
    }
    return true;
}

// One line of text at the current position, shaped.
void PrintView::placeLine(const QString& line, ShapedLine shaped) {
    const FontMeasure m = measureFont(style_);
    breakPageFor(m.height);
    const double w = shaped.width;
    const double x = flowLineX(flowAlignOf(textAlign_), curX_, marginLeft_, rightEdge(), w);
    PrintItem it;
    it.kind = PrintItemKind::Text;
    it.x = x;
    it.y = curY_;
    it.w = w;
    it.h = m.height;
    it.ascent = m.ascent;
    it.style = style_;
    it.align = alignment();
    it.text = line;
    it.glyphs = std::move(shaped.runs);
    it.layoutWhenDrawn = preview_;
    addItem(std::move(it));
    curX_ = x + w;
}

void PrintView::WriteText(const QString& text) {
    if (!writable()) return;
    forEachTextLine(text, [this](const QString& line, bool lineEndFollows) {
        placeSegment(line);
        if (lineEndFollows) lineEnd();
    });
}

void PrintView::WriteLine(const QString& text) {
    if (!writable()) return;
    WriteText(text);
    lineEnd();
}

bool PrintView::LoadTextFile(const QString& path) {
    // Only a regular file within the readers' limit: a FIFO would block and
    // a device would never end.
    FileRead r = readRegularFile(path);
    if (!r.ok()) {
        raiseError(fileReadError(r, path));
        return false;
    }
    // The bytes go once they are text: a long file is not held twice while
    // it is laid out.
    const QString text = fromCp950(QByteArrayView(r.bytes));
    r.bytes = QByteArray();
    WriteText(text);
    return true;
}

void PrintView::setPageWidth(double t) {
    if (t <= 0) return;
    pageSizeSet_ = true;
    rollDots_ = 0;
    (orientation_ == 1 ? paperHeight_ : paperWidth_) = t;
}

void PrintView::setPageHeight(double t) {
    if (t <= 0) return;
    pageSizeSet_ = true;
    rollDots_ = 0;
    (orientation_ == 1 ? paperWidth_ : paperHeight_) = t;
}

// ---- tables -------------------------------------------------------------

void PrintView::setTableSeparators(const QString& seps) {
    if (seps.size() >= 2) tableSeparators_ = seps.left(2);
}

void PrintView::printRow(const QList<TableColumn>& cols, const QStringList& cells, qint64 shade, bool header) {
    const double pitch = linePitch();
    PrintItem it;
    it.kind = PrintItemKind::TableRow;
    it.style = style_;
    it.columns = cols;
    it.cells = cells;
    it.cells.squeeze();   // split's room to grow, on every row of a long table
    it.border = tableBorder_;
    it.shade = shade;
    it.header = header;
    it.lineHeight = pitch;
    // A held row keeps its cells only and wraps them again when drawn.
    it.cellLines = wrapTableCells(style_, cols, cells);
    it.layoutWhenDrawn = preview_;
    qsizetype lines = 1;
    for (qsizetype c = 0; c < cols.size(); ++c) {
        lines = qMax(lines, it.cellLines.at(c).size());
        it.w += cols.at(c).width;
    }
    if (preview_) it.cellLines.clear();
    it.h = double(lines) * pitch;
    const int pageBefore = PageCount();
    breakPageFor(it.h);
    if (PageCount() != pageBefore && !header && !pendingHeader_.isEmpty()) {
        // The table goes on on a new page: its header comes first.
        const QChar sep = pendingHeaderSep_, end = tableSeparators_.at(1);
        for (const QStringList& h : splitTableBody(pendingHeader_, sep, end)) printRow(pendingHeaderCols_, h, pendingHeaderShade_, true);
    }
    it.x = marginLeft_;
    it.y = curY_;
    addItem(std::move(it));
    curY_ += double(lines) * pitch;
    curX_ = marginLeft_;
}

void PrintView::PrintTable(const QString& format, const QString& header, const QString& body, TableShade headerShade,
                           TableShade bodyShade, bool repeatHeader) {
    if (!writable()) return;
    QChar sep = tableSeparators_.at(0);
    const QChar end = tableSeparators_.at(1);
    // Report formats are written with "|" whatever the separators are; such
    // a table reads its cells with "|" too.
    if (!format.contains(sep) && format.contains(QLatin1Char('|'))) sep = QLatin1Char('|');
    // Reports print a table a row at a time with one format: it is parsed
    // once, and its rows share the columns.
    if (format != tableFormat_.text || sep != tableFormat_.sep || end != tableFormat_.end)
        tableFormat_ = {format, sep, end, parseTableFormat(format, sep, end)};
    QList<TableColumn> cols = tableFormat_.columns;
    if (cols.isEmpty()) cols.append(TableColumn{qMax(1.0, rightEdge() - marginLeft_), PrintAlign::Left});
    const QList<QStringList> headRows = splitTableBody(header, sep, end);
    if (repeatHeader) {
        pendingHeader_ = header;
        pendingHeaderCols_ = cols;
        pendingHeaderShade_ = headerShade.color;
        pendingHeaderSep_ = sep;
    } else {
        pendingHeader_.clear();
        for (const QStringList& h : headRows) printRow(cols, h, headerShade.color, true);
    }
    for (const QStringList& row : splitTableBody(body, sep, end)) printRow(cols, row, bodyShade.color, false);
    pendingHeader_.clear();
}

// ---- drawing ------------------------------------------------------------

void PrintView::addShape(int kind, double x1, double y1, double x2, double y2) {
    if (!writable()) return;
    PrintItem it;
    it.kind = static_cast<PrintItemKind>(kind);
    it.x = x1;
    it.y = y1;
    it.w = x2 - x1;
    it.h = y2 - y1;
    addItem(std::move(it));
}

void PrintView::DrawLine(double x1, double y1, double x2, double y2) {
    addShape(int(PrintItemKind::Line), x1, y1, x2, y2);
}

void PrintView::DrawBox(double x1, double y1, double x2, double y2) {
    addShape(int(PrintItemKind::Box), x1, y1, x2, y2);
}

void PrintView::TextInBox(const QString& text, double left, double top, double width, double height) {
    if (!writable()) return;
    PrintItem it;
    it.kind = PrintItemKind::TextBox;
    it.x = left;
    it.y = top;
    it.w = width;
    it.h = height;
    it.style = style_;
    it.align = alignment();
    it.text = text;
    it.lineHeight = linePitch();
    it.lines = wrapTextLines(style_, text, qMax(1.0, qAbs(width) - 2 * kTableCellPad));
    addItem(std::move(it));
}

void PrintView::setPicture(const QImage& picture) { DrawPicture(picture, picLeft_, picTop_, picRight_, picBottom_); }

void PrintView::DrawPicture(const QImage& picture, double left, double top, double right, double bottom) {
    if (!writable()) return;
    if (picture.isNull()) return;
    // Without a size the picture keeps its own (96 dpi when it names none).
    const double dpiX = picture.dotsPerMeterX() > 0 ? picture.dotsPerMeterX() * 0.0254 : 96.0;
    const double dpiY = picture.dotsPerMeterY() > 0 ? picture.dotsPerMeterY() * 0.0254 : 96.0;
    if (right <= left) right = left + picture.width() * 1440.0 / dpiX;
    if (bottom <= top) bottom = top + picture.height() * 1440.0 / dpiY;
    addPicture(picture, left, top, right, bottom, QString());
}

void PrintView::addPicture(const QImage& picture, double left, double top, double right, double bottom,
                           const QString& label) {
    PrintItem it;
    it.kind = PrintItemKind::Picture;
    it.x = left;
    it.y = top;
    it.w = right - left;
    it.h = bottom - top;
    it.picture = picture;
    it.label = label;
    addItem(std::move(it));
}

bool PrintView::DrawBarcode(BarcodeSymbology symbology, const QByteArray& data, double left, double top, double right,
                            double bottom) {
    if (!writable()) return false;
    const BarcodePicture bar = makeBarcodePicture(symbology, data);
    if (!bar.ok()) {
        raiseError(ErrInvalidArgument, QStringLiteral("Barcode %1 cannot be drawn: %2").arg(bar.label, bar.error));
        return false;
    }
    if (right <= left || bottom <= top) {
        raiseError(ErrInvalidArgument, QStringLiteral("Barcode %1 has no room to be drawn").arg(bar.label));
        return false;
    }
    addPicture(bar.image, left, top, right, bottom, bar.label);
    return true;
}

void PrintView::addRawBlock(const QByteArray& bytes) {
    if (!open_) {
        raiseError(ErrInvalidArgument, QStringLiteral("No document has been begun"));
        return;
    }
    if (pagesGone_ > 0 && spool_) {
        // The pages sent were raster of a drawn document; raw bytes now would
        // make it another kind of job: the job is cancelled.
        if (!spool_->failed)
            spoolFailed(RunError{ErrInvalidArgument, QStringLiteral("Raw printer bytes cannot follow pages already sent to the printer")});
        return;
    }
    PrintItem it;
    it.kind = PrintItemKind::Raw;
    it.x = curX_;
    it.y = curY_;
    it.raw = bytes;
    addItem(std::move(it));
}

// ---- output -------------------------------------------------------------

QString PrintView::dump() const { return dumpDocument(doc_); }

bool PrintView::writePdf(const QString& path) {
    try {
        writeWholeFile(path, renderPdf(doc_));
    } catch (const QdxError& e) {
        raiseError(e.error());
        return false;
    }
    return true;
}

QStringList PrintView::writePngPages(const QString& stem, double dpi) { return qdx::writePngPages(doc_, stem, dpi); }

} // namespace qdx
