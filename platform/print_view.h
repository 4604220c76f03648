// PrintView: the printing and preview control every print form holds. A
// layout chooses a printer, begins a document, writes text, tables, lines,
// boxes, pictures and raw printer bytes in twips (fonts in points), and ends
// the document; the document then goes to CUPS as one job (print_job.h says
// what a document becomes), is held for a preview, or is written as PDF or
// PNG. With QDX_TRACE_DIR set every ended document is also written there as
// its canonical text dump (print_dump.h).
//
// Text flow: WriteText places text at (CurrentX, CurrentY) and leaves the
// position after it; a CR LF (or a lone CR or LF) inside the text moves to
// the left margin one line pitch down. WriteLine is WriteText followed by a
// line end. Left aligned text starts at CurrentX; centred and right aligned
// text is placed between the margins. Text wider than the room to the right
// margin wraps, at word boundaries where it can, and continues at the left
// margin. The line pitch is the font's line height times LineSpacing / 100.
// A line or a table row that would pass the bottom margin starts a new page
// (AutoPageBreak).
//
// Errors (no printer, a printer that is stopped or refuses jobs, CUPS not
// running, a job CUPS refuses, writing without a document) set ErrorText and
// Error and raise the error event (onError); nothing is thrown.
#pragma once

#include "core/run_error.h"
#include "platform/barcode_picture.h"
#include "platform/print_document.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace qdx {

struct ShapedLine;

// A table shade: a 0xBBGGRR colour, or none. Layouts pass a colour number
// or a flag; a flag (true or false) and a negative number mean no shade.
struct TableShade {
    qint64 color = -1;
    TableShade() = default;
    TableShade(bool) {}
    TableShade(int c) : color(c < 0 ? -1 : c) {}
    TableShade(qint64 c) : color(c < 0 ? -1 : c) {}
    TableShade(unsigned int c) : color(qint64(c)) {}
};

class PrintView {
public:
    PrintView();
    // Takes the control out of the table of running documents, which is
    // never destroyed: a control may be destroyed at any time, at exit too.
    ~PrintView();
    PrintView(const PrintView&) = delete;
    PrintView& operator=(const PrintView&) = delete;

    // Devices: the CUPS destinations, asked afresh by DeviceCount.
    int DeviceCount();
    QString DeviceList(int index);
    // Whether NAME is among the devices (exactly): one look-up of that name,
    // the list is not read.
    bool HasDevice(const QString& name) const;
    QString DeviceName() const { return deviceName_; }
    void setDeviceName(const QString& name) { deviceName_ = name; }
    QString JobName() const { return jobName_; }
    void setJobName(const QString& name) { jobName_ = name; }

    // Off: the document is printed when it ends. On: it is held for a
    // preview until PrintDocument; what is written meanwhile keeps its text
    // and place only, and is laid out again when a page is drawn
    // (PrintItem::layoutWhenDrawn).
    bool Preview() const { return preview_; }
    void setPreview(bool on) { preview_ = on; }

    // Document.
    void BeginDocument();
    // Ends the document: raises onEndDocument (pages may still be edited
    // there), writes the trace dump, and prints unless Preview is on.
    // False when printing failed.
    bool EndDocument();
    // Prints the ended document (every page, or `first` to `last` when `all`
    // is false). A document already printed when it ended (Preview off) is
    // not printed twice: exactly one job per document. False on failure.
    bool PrintDocument(bool all = true, int first = 0, int last = 0);
    // Throws away a begun document: nothing is printed, dumped or kept for
    // a preview (a layout that failed half way).
    void KillDocument();
    // Prints the document `draw` writes (it begins the document; this ends
    // it), as printing it whole would. On a receipt roll, with Preview off
    // and no QDX_TRACE_DIR, each page that fills goes to the printer's job
    // at once and leaves the document, so a long document holds no more
    // than a page; the printer gets the same bytes. `draw` must write drawn
    // items only and never go back to an earlier page (no raw blocks,
    // EditPage or onEndDocument): a raw block after a page went is refused.
    // `draw` runs a second time when pages already sent must be drawn
    // again: a drawing wider than the roll shrinks the whole document.
    // False when printing failed (the error event was raised).
    bool printSpooled(const std::function<void()>& draw);
    void NewPage();
    // Pages of the document, with those a spooled document sent already.
    int PageCount() const { return int(doc_.pages.size()) + pagesGone_; }
    bool isDocumentOpen() const { return open_; }
    // Reopens a page (1-based) of the document so more items go onto it;
    // EndEditPage goes back to the last page.
    void EditPage(int page);
    void EndEditPage();
    bool AutoPageBreak() const { return autoPageBreak_; }
    void setAutoPageBreak(bool on) { autoPageBreak_ = on; }

    // Text.
    void WriteText(const QString& text);
    void WriteLine(const QString& text = QString());
    // Writes a text file (CP950) into the document as WriteText would.
    bool LoadTextFile(const QString& path);
    double CurrentX() const { return curX_; }
    void setCurrentX(double twips) { curX_ = twips; }
    double CurrentY() const { return curY_; }
    void setCurrentY(double twips) { curY_ = twips; }
    // 0 or 6 left, 1 or 7 centre, 2 or 8 right; other values left.
    int TextAlign() const { return textAlign_; }
    void setTextAlign(int value) { textAlign_ = value; }

    QString FontName() const { return style_.fontName; }
    void setFontName(const QString& name) { style_.fontName = name; }
    double FontSize() const { return style_.fontSize; }
    void setFontSize(double points) { style_.fontSize = points; }
    bool FontBold() const { return style_.bold; }
    void setFontBold(bool on) { style_.bold = on; }
    bool FontItalic() const { return style_.italic; }
    void setFontItalic(bool on) { style_.italic = on; }
    bool FontUnderline() const { return style_.underline; }
    void setFontUnderline(bool on) { style_.underline = on; }
    // The character set of the font object (kept; fonts are chosen by name).
    int FontCharset() const { return fontCharset_; }
    void setFontCharset(int charset) { fontCharset_ = charset; }
    quint32 TextColor() const { return style_.color; }
    void setTextColor(quint32 bgr) { style_.color = bgr & 0xFFFFFF; }
    bool WhiteText() const { return style_.white; }
    void setWhiteText(bool on) { style_.white = on; }

    double LineSpacing() const { return lineSpacing_; }
    void setLineSpacing(double percent) { lineSpacing_ = percent; }
    double SpacingValue() const { return spacingValue_; }
    void setSpacingValue(double value) { spacingValue_ = value; }
    // The pitch of text lines in the current font, in twips.
    double linePitch() const;

    // Page geometry in twips. Orientation 1 is landscape (width and height
    // swap). Until a layout sets a size, a document takes the paper of its
    // printer when it begins (destinationPaper): a driver's default media
    // (A4 when CUPS names none), or, on a printer that takes raw bytes, the
    // printable width of its receipt roll. A roll has no fixed length: a
    // document ends as long as what was drawn (PageHeight while drawing is
    // 400 inches; a longer one, a long slip, goes on on a new page, and
    // printSpooled sends each page as it fills). A horizontal rule that
    // runs past its width ends at the print edge; other drawn items that
    // reach past it are logged, naming the document and the widest.
    // Labels (PaperUse::Labels) are cut from a roll one page each, of the
    // roll's label length.
    double MarginLeft() const { return marginLeft_; }
    void setMarginLeft(double t) { marginLeft_ = t; }
    double MarginTop() const { return marginTop_; }
    void setMarginTop(double t) { marginTop_ = t; }
    double MarginRight() const { return marginRight_; }
    void setMarginRight(double t) { marginRight_ = t; }
    double MarginBottom() const { return marginBottom_; }
    void setMarginBottom(double t) { marginBottom_ = t; }
    double PageWidth() const { return orientation_ == 1 ? paperHeight_ : paperWidth_; }
    void setPageWidth(double t);
    double PageHeight() const { return orientation_ == 1 ? paperWidth_ : paperHeight_; }
    void setPageHeight(double t);
    int Orientation() const { return orientation_; }
    void setOrientation(int value) { orientation_ = value == 1 ? 1 : 0; }
    enum class PaperUse { Documents, Labels };
    PaperUse paperUse() const { return paperUse_; }
    void setPaperUse(PaperUse use) { paperUse_ = use; }
    // The document's paper is a receipt roll (0 dots: a sheet).
    int rollDots() const { return rollDots_; }
    // The page has no end while it is drawn (a roll document): a foot a
    // layout would place some way above the page's end goes right below
    // what was drawn instead.
    bool pageHasNoEnd() const { return rollDots_ > 0 && paperUse_ == PaperUse::Documents; }

    // Tables: separators "|;" (cell, row end) or "#;"; formats as
    // "<2150|^650|>880". Each body row is one row of the table at
    // (MarginLeft, CurrentY); cells wrap in their columns. A header is printed
    // before the body, or, with `repeatHeader`, only at the top of each page
    // the table continues on. Shades are 0xBBGGRR colours, negative for none.
    QString TableSeparators() const { return tableSeparators_; }
    void setTableSeparators(const QString& seps);
    int TableBorder() const { return tableBorder_; }
    void setTableBorder(int style) { tableBorder_ = style; }
    void PrintTable(const QString& format, const QString& header, const QString& body, TableShade headerShade = {},
                    TableShade bodyShade = {}, bool repeatHeader = false);

    // Drawing, at once, in twips.
    void DrawLine(double x1, double y1, double x2, double y2);
    void DrawBox(double x1, double y1, double x2, double y2);
    void TextInBox(const QString& text, double left, double top, double width, double height);
    double PictureLeft() const { return picLeft_; }
    void setPictureLeft(double t) { picLeft_ = t; }
    double PictureTop() const { return picTop_; }
    void setPictureTop(double t) { picTop_ = t; }
    double PictureRight() const { return picRight_; }
    void setPictureRight(double t) { picRight_ = t; }
    double PictureBottom() const { return picBottom_; }
    void setPictureBottom(double t) { picBottom_ = t; }
    // Draws the picture in the rectangle PictureLeft/Top/Right/Bottom (its
    // own size at 1440 dpi when right or bottom is not past left or top).
    void setPicture(const QImage& picture);
    void DrawPicture(const QImage& picture, double left, double top, double right, double bottom);
    // Draws a barcode as a picture stretched to the rectangle; the dump shows
    // its symbology and data. Data the symbology cannot hold draws nothing
    // and gives false (ErrorText names the reason).
    bool DrawBarcode(BarcodeSymbology symbology, const QByteArray& data, double left, double top, double right,
                     double bottom);

    // Raw printer bytes in printing order on the current page: the
    // passthrough of receipt layouts. Only an open document takes them.
    void addRawBlock(const QByteArray& bytes);
    // The handle of the running job: not 0 between BeginDocument and
    // EndDocument; fromDeviceContext finds the control again.
    qint64 DeviceContext() const { return open_ ? hdc_ : 0; }
    static PrintView* fromDeviceContext(qint64 handle);

    // Settings kept for the preview window and the set-up of print forms.
    double Zoom() const { return zoom_; }
    void setZoom(double z) { zoom_ = z; }
    int ZoomMode() const { return zoomMode_; }
    void setZoomMode(int m) { zoomMode_ = m; }
    int PreviewPage() const { return previewPage_; }
    void setPreviewPage(int p) { previewPage_ = p; }
    double PreviewSettingA() const { return previewSettingA_; }
    void setPreviewSettingA(double v) { previewSettingA_ = v; }
    double PreviewSettingB() const { return previewSettingB_; }
    void setPreviewSettingB(double v) { previewSettingB_ = v; }
    bool SetupFlagA() const { return setupFlagA_; }
    void setSetupFlagA(bool on) { setupFlagA_ = on; }
    bool SetupFlagB() const { return setupFlagB_; }
    void setSetupFlagB(bool on) { setupFlagB_ = on; }
    int SetupNumberA() const { return setupNumberA_; }
    void setSetupNumberA(int v) { setupNumberA_ = v; }

    // Errors.
    QString ErrorText() const { return error_.description; }
    int Error() const { return error_.number; }
    // Errors raised since the last BeginDocument.
    int errorsInDocument() const { return errorsInDocument_; }
    std::function<void(PrintView&)> onError;
    std::function<void(PrintView&)> onEndDocument;

    // The document (the one being built, or the last one ended; of a
    // spooled document, the pages not yet sent).
    const PrintModel& document() const { return doc_; }
    QString dump() const;
    bool writePdf(const QString& path);
    QStringList writePngPages(const QString& stem, double dpi = 150);

private:
    void raiseError(int number, const QString& text);
    void raiseError(const RunError& e);
    bool writable();
    PrintPage& targetPage();
    void addItem(PrintItem item);
    void addPicture(const QImage& picture, double left, double top, double right, double bottom, const QString& label);
    void breakPageFor(double height);
    void placeSegment(const QString& segment);
    bool placeLongSegment(const QString& segment, double room, double first);
    ShapedLine shapeForPlacing(const QString& line) const;
    void placeLine(const QString& line, ShapedLine shaped);
    // Characters of text wrapped at a time (placeLongSegment).
    static constexpr qsizetype kWrapWindow = 8192;
    void addShape(int kind, double x1, double y1, double x2, double y2);
    void lineEnd();
    void printRow(const QList<TableColumn>& cols, const QStringList& cells, qint64 shade, bool header);
    PrintAlign alignment() const;
    double rightEdge() const { return PageWidth() - marginRight_; }
    bool sendJob(int first, int last);
    void takePrinterPaper();
    struct RollReach;
    void measureRollPage(PrintPage& page, RollReach& reach) const;
    RollReach endRollDocument();
    void logTooWide(const RollReach& reach);
    struct Spool;
    bool spoolable();
    void spoolFinishedPages();
    bool spoolRedrawNeeded();
    bool endSpooledDocument();
    void spoolFailed(const RunError& e);

    QString deviceName_, jobName_;
    bool preview_ = false;
    bool open_ = false, ended_ = false, sentAtEnd_ = false;
    bool autoPageBreak_ = true;
    PrintModel doc_;
    int editPage_ = -1;
    qint64 order_ = 0;
    qint64 hdc_ = 0;
    QStringList devices_;

    double curX_ = 1440, curY_ = 1440;
    int textAlign_ = 0;
    PrintStyle style_;
    int fontCharset_ = 1;
    double lineSpacing_ = 100, spacingValue_ = 80;
    double marginLeft_ = 1440, marginTop_ = 1440, marginRight_ = 1440, marginBottom_ = 1440;
    static constexpr double kA4Width = 11906, kA4Height = 16838;
    double paperWidth_ = kA4Width, paperHeight_ = kA4Height;
    bool pageSizeSet_ = false;   // the layout chose the size: keep it
    int rollDots_ = 0;           // the paper in force is a roll of that raster width
    PaperUse paperUse_ = PaperUse::Documents;
    // Length of a roll page while it is drawn: more than any layout's slip,
    // so only a long slip file goes on on a new page.
    static constexpr double kRollDrawingLength = 1440.0 * 400;
    int orientation_ = 0;
    QString tableSeparators_ = QStringLiteral("|;");
    int tableBorder_ = 0;
    struct ParsedFormat {
        QString text;
        QChar sep, end;
        QList<TableColumn> columns;
    } tableFormat_;
    QString pendingHeader_;
    QList<TableColumn> pendingHeaderCols_;
    qint64 pendingHeaderShade_ = -1;
    QChar pendingHeaderSep_ = QLatin1Char('|');
    double picLeft_ = 0, picTop_ = 0, picRight_ = 0, picBottom_ = 0;
    double zoom_ = 100, previewSettingA_ = 0, previewSettingB_ = 0;
    int zoomMode_ = 0, previewPage_ = 1, setupNumberA_ = 0;
    bool setupFlagA_ = false, setupFlagB_ = false;
    RunError error_;
    int errorsInDocument_ = 0;
    // Set while printSpooled draws: the document goes to the printer a page
    // at a time.
    std::unique_ptr<Spool> spool_;
    int pagesGone_ = 0;   // pages of the document that went to the printer
};

} // namespace qdx
