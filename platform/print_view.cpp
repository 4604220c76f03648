#include "platform/print_view.h"

#include "core/cp950.h"
#include "core/lean/text_flow.h"
#include "core/log.h"
#include "core/safe_file.h"
#include "core/ui.h"
#include "platform/cups_destinations.h"
#include "platform/print_dump.h"
#include "platform/print_font.h"
#include "platform/print_job.h"
#include "platform/print_render.h"
#include "platform/qt_app.h"

#include <QFile>
#include <QHash>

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

// Text split at CR LF, a lone CR or a lone LF; `breaks[i]` tells whether a
// line end follows piece i.
QStringList splitLines(const QString& text, QList<bool>* breaks) {
    QStringList pieces;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n')) continue;
        pieces.append(text.mid(start, i - start));
        breaks->append(true);
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) ++i;
        start = i + 1;
    }
    if (start < text.size() || pieces.isEmpty()) {
        pieces.append(text.mid(start));
        breaks->append(false);
    }
    return pieces;
}

} // namespace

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
    takePrinterPaper();
    doc_ = PrintModel{};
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

// A roll document ends as long as what was drawn (labels keep their
// length). Rules are cut at the print edge; anything else that reaches past
// the roll's printable width is logged, naming the document and the widest
// item: the layout is too wide for the roll, and its raster is shrunk to fit
// (renderEscPos).
void PrintView::endRollDocument() {
    doc_.rasterDots = rollDots_;
    double bottom = 0;
    const PrintItem* widest = nullptr;
    for (PrintPage& page : doc_.pages)
        for (PrintItem& it : page.items) {
            if (it.kind == PrintItemKind::Raw) continue;
            clipRuleToWidth(it, doc_.pageWidth);
            bottom = qMax(bottom, qMax(it.y, it.y + it.h));
            if (!widest || rightOf(it) > rightOf(*widest)) widest = &it;
        }
    if (paperUse_ == PaperUse::Documents) doc_.pageHeight = qMax(bottom + marginBottom_, qMax(1.0, marginTop_ + marginBottom_));
    doc_.rollPagesKeepHeight = paperUse_ == PaperUse::Labels;
    if (widest && rightOf(*widest) > doc_.pageWidth + 0.5)
        WriteLog(QStringLiteral("超出紙寬:%1 印表機:%2 紙寬:%3 最寬:%4 x=%5..%6 \"%7\"")
                     .arg(escapeControls(doc_.jobName), escapeControls(doc_.device))
                     .arg(qRound(doc_.pageWidth))
                     .arg(QString::fromLatin1(itemKindName(widest->kind)))
                     .arg(qRound(qMin(widest->x, widest->x + widest->w)))
                     .arg(qRound(rightOf(*widest)))
                     .arg(escapeControls(itemText(*widest))));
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
    if (rollDots_ > 0 && !pageSizeSet_) endRollDocument();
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

void PrintView::NewPage() {
    if (!writable()) return;
    if (editPage_ >= 0) {
        // A reopened page stays the one written on.
        return;
    }
    doc_.pages.append(PrintPage{});
    curX_ = marginLeft_;
    curY_ = marginTop_;
}

void PrintView::EditPage(int page) {
    if (page < 1 || page > PageCount()) {
        raiseError(ErrInvalidArgument, QStringLiteral("No page %1 in the document").arg(page));
        return;
    }
    editPage_ = page - 1;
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
    const FontMeasure m = measureFont(style_);
    const PrintAlign align = alignment();
    const FlowAlign flow = flowAlignOf(textAlign_);
    const double room = flowRoom(marginLeft_, rightEdge());
    if (align == PrintAlign::Left && rightEdge() - curX_ < 1 && curX_ > marginLeft_ + 0.5) lineEnd();
    const double first = flowFirstRoom(flow, room, curX_, rightEdge());
    // Most segments fit: the shaping that measured the segment is the one
    // that draws it. A segment that wraps is shaped again line by line.
    ShapedLine whole = shapeLine(style_, segment);
    const bool fits = flowFits(whole.width, first);
    const QStringList lines = fits ? QStringList{segment} : wrapText(style_, segment, room, first);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0) lineEnd();
        breakPageFor(m.height);
        const QString& line = lines.at(i);
        ShapedLine shaped = fits ? std::move(whole) : shapeLine(style_, line);
        const double w = shaped.width;
        const double x = flowLineX(flow, curX_, marginLeft_, rightEdge(), w);
        PrintItem it;
        it.kind = PrintItemKind::Text;
        it.x = x;
        it.y = curY_;
        it.w = w;
        it.h = m.height;
        it.ascent = m.ascent;
        it.style = style_;
        it.align = align;
        it.text = line;
        it.glyphs = std::move(shaped.runs);
        addItem(std::move(it));
        curX_ = x + w;
    }
}

void PrintView::WriteText(const QString& text) {
    if (!writable()) return;
    QList<bool> breaks;
    const QStringList pieces = splitLines(text, &breaks);
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        placeSegment(pieces.at(i));
        if (breaks.at(i)) lineEnd();
    }
}

void PrintView::WriteLine(const QString& text) {
    if (!writable()) return;
    WriteText(text);
    lineEnd();
}

bool PrintView::LoadTextFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        raiseError(ErrFileNotFound, QStringLiteral("Cannot read ") + path + QStringLiteral(": ") + f.errorString());
        return false;
    }
    WriteText(fromCp950(QByteArrayView(f.readAll())));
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
    it.border = tableBorder_;
    it.shade = shade;
    it.header = header;
    it.lineHeight = pitch;
    qsizetype lines = 1;
    for (qsizetype c = 0; c < cols.size(); ++c) {
        const QString cell = c < cells.size() ? cells.at(c) : QString();
        QList<bool> breaks;
        QStringList wrapped;
        for (const QString& piece : splitLines(cell, &breaks))
            wrapped += wrapText(style_, piece, qMax(1.0, cols.at(c).width - 2 * kTableCellPad));
        lines = qMax(lines, wrapped.size());
        it.cellLines.append(wrapped);
        it.w += cols.at(c).width;
    }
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
    QList<TableColumn> cols = parseTableFormat(format, sep, end);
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
    QList<bool> breaks;
    for (const QString& piece : splitLines(text, &breaks))
        it.lines += wrapText(style_, piece, qMax(1.0, qAbs(width) - 2 * kTableCellPad));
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
