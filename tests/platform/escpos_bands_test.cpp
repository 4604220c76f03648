// A drawn document on a receipt printer: the raster is drawn in strips and
// handed on a strip at a time, and a document printed page by page as it is
// drawn (PrintView::printSpooled) goes to the printer a page at a time. The
// printer must get the bytes of the whole drawing made at once
// (support/whole_image_raster.h), for every kind of item and wherever an
// item falls on a strip's edge.
#include "core/escpos_raster.h"
#include "platform/print_job.h"
#include "platform/print_render.h"
#include "platform/print_view.h"
#include "support/capture_printer.h"
#include "support/test_home.h"
#include "support/whole_image_raster.h"

#include <QImage>

#include <functional>

#include <gtest/gtest.h>

using namespace qdx;
using namespace qdxtest;

namespace {

constexpr double kRollTwips = 576 * 1440 / 203.2;   // 72 mm

// Where two byte strings first differ, for a failure that does not print
// megabytes.
std::string firstDifference(const QByteArray& got, const QByteArray& want) {
    qsizetype i = 0;
    while (i < got.size() && i < want.size() && got.at(i) == want.at(i)) ++i;
    return "sizes " + std::to_string(got.size()) + " and " + std::to_string(want.size()) + ", first difference at byte " +
           std::to_string(i);
}

QImage checkerboard() {
    QImage img(24, 16, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) img.setPixel(x, y, (x / 4 + y / 4) % 2 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    return img;
}

// What `draw` writes on a document one roll wide and `height` twips long,
// from `top` twips down.
PrintModel rollDocument(double height, double top, const std::function<void(PrintView&)>& draw) {
    PrintView pv;
    pv.setPageWidth(kRollTwips);
    pv.setPageHeight(height);
    pv.setMarginLeft(90);
    pv.setMarginRight(0);
    pv.setMarginTop(top);
    pv.setMarginBottom(0);
    pv.BeginDocument();
    draw(pv);
    PrintModel doc = pv.document();
    pv.KillDocument();
    return doc;
}

// Every kind of drawn item, `repeats` times down one tall page, so that
// items fall across the strips' edges at many offsets, from `top` twips
// down the page. `wide` adds a table row wider than the roll and a rule to
// its edge.
PrintModel everyItemDocument(int repeats, bool wide, double top = 0) {
    return rollDocument(1440.0 * 300, top, [&](PrintView& pv) {
        for (int i = 0; i < repeats; ++i) {
            pv.setFontName(QStringLiteral("細明體"));
            pv.setFontSize(13);
            pv.setTextAlign(0);
            pv.WriteText(QStringLiteral("%1 牛肉麵 大碗 x1  240\r\n").arg(i));
            pv.setTextAlign(7);
            pv.setFontBold(true);
            pv.WriteText(QStringLiteral("點單號 - %1\r\n").arg(i, 4, 10, QLatin1Char('0')));
            pv.setFontBold(false);
            pv.setTextAlign(2);
            pv.setTextColor(255);
            pv.WriteText(QStringLiteral("red right\r\n"));
            pv.setTextColor(0);
            pv.setTextAlign(0);
            pv.setWhiteText(true);
            pv.setFontBold(true);
            pv.WriteText(QStringLiteral("外帶 white\r\n"));
            pv.setWhiteText(false);
            pv.setFontBold(false);
            pv.setFontSize(18 + i % 3);
            pv.setFontItalic(i % 2 == 1);
            pv.setFontUnderline(i % 2 == 1);
            pv.WriteText(QStringLiteral("X2 雙倍 %1\r\n").arg(i));
            pv.setFontItalic(false);
            pv.setFontUnderline(false);
            pv.setFontSize(12);
            pv.setTableBorder(i % 2 ? 7 : 6);
            pv.PrintTable(QStringLiteral("<1900|^700|>1300"), QStringLiteral("品名|數量|金額"),
                          QStringLiteral("牛肉麵 加辣 大碗 不要蔥|2|240;紅茶|1|30;"), 0xE0E0E0, i % 3 == 0 ? 0xF0F0F0 : -1);
            if (wide && i == repeats / 2) pv.PrintTable(QStringLiteral("<3000|>3000"), QString(), QStringLiteral("too wide for the roll|9999;"));
            const double y = pv.CurrentY();
            pv.DrawLine(90, y + 20, wide ? kRollTwips + 400 : kRollTwips - 90, y + 20);
            pv.DrawLine(200, y + 60, 1800, y + 700 + 37 * i);
            pv.DrawBox(2000, y + 60, 3900, y + 640);
            pv.setFontSize(10);
            pv.TextInBox(QStringLiteral("一個比框還高的多行文字 text box that runs past its bottom"), 2050, y + 80, 1800, 200);
            pv.DrawPicture(checkerboard(), 300, y + 760, 1200, y + 1300 + 11 * i);
            pv.DrawBarcode(BarcodeSymbology::Code128, QByteArray::number(100000 + i), 1500, y + 760, 3600, y + 1200);
            pv.setCurrentY(y + 1400 + 29 * i);
        }
    });
}

// Drawn runs between raw printer bytes and the printer's bell.
PrintModel mixedDocument() {
    return rollDocument(1440.0 * 300, 1440, [](PrintView& pv) {
        pv.addRawBlock(QByteArray("\x1B\x40", 2));
        for (int i = 0; i < 60; ++i) pv.WriteText(QStringLiteral("第 %1 行 line\r\n").arg(i));
        pv.addRawBlock(QByteArray("\x1B\x61\x01", 3));
        pv.setFontName(QStringLiteral("Control"));
        pv.WriteText(QStringLiteral("C"));
        pv.setFontName(QStringLiteral("細明體"));
        pv.WriteText(QStringLiteral("\r\n"));
        pv.DrawBox(100, pv.CurrentY(), 3000, pv.CurrentY() + 400);
        pv.addRawBlock(QByteArray("\x1D\x56\x00", 3));
    });
}

// Labels cut from a roll: every page keeps the label's height.
PrintModel labelDocument() {
    PrintModel doc = rollDocument(1700, 0, [](PrintView& pv) {
        for (int i = 0; i < 5; ++i) {
            if (i) pv.NewPage();
            pv.setCurrentY(200);
            pv.WriteText(QStringLiteral("標籤 %1\r\n").arg(i));
            pv.DrawBox(100, 150, 3500, 1500);
        }
    });
    doc.rollPagesKeepHeight = true;
    return doc;
}

} // namespace

TEST(EscPosBands, StripsGiveTheBytesOfTheWholeDrawing) {
    const struct {
        const char* name;
        PrintModel doc;
        int dots;
        int minSlices;   // the drawing spans several strips
    } rows[] = {
        {"every kind of item down a long roll", everyItemDocument(14, false), 576, 3 * 8},
        {"the same from lower on the page", everyItemDocument(14, false, 1441.3), 576, 3 * 8},
        {"a drawing wider than the roll, shrunk", everyItemDocument(14, true), 576, 2 * 8},
        {"the same on a 58-mm roll", everyItemDocument(14, false), 384, 2 * 8},
        {"raw bytes and the bell between drawn runs", mixedDocument(), 576, 2},
        {"labels that keep their height", labelDocument(), 576, 5},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QByteArray want = wholeImageEscPos(row.doc, row.dots);
        EXPECT_GE(want.count(QByteArray("\x1D\x76\x30\x00", 4)), row.minSlices);
        const QByteArray got = renderEscPos(row.doc, row.dots);
        EXPECT_TRUE(got == want) << firstDifference(got, want);

        // Handed on a strip at a time: no piece is larger than a strip's
        // slices (or a raw block), however long the drawing.
        qsizetype largest = 0;
        QByteArray pieces;
        ASSERT_TRUE(renderEscPos(row.doc, row.dots, [&](QByteArrayView b) {
            largest = qMax(largest, b.size());
            pieces.append(b);
            return true;
        }));
        EXPECT_TRUE(pieces == want);
        EXPECT_LE(largest, 8 * (kEscPosSliceRows * ((row.dots + 7) / 8) + 8));
    }
}

TEST(EscPosBands, ASinkThatRefusesStopsTheRendering) {
    const PrintModel doc = everyItemDocument(14, false);
    int calls = 0;
    EXPECT_FALSE(renderEscPos(doc, 576, [&](QByteArrayView) { return ++calls < 2; }));
    EXPECT_EQ(calls, 2) << "nothing is drawn after a write failed";
}

namespace {

// A printSpooled document of `lines` lines of text, four times their
// height apart, on a receipt roll, with a line of trailing blanks wider than the roll (the drawing
// shrinks) after `wideAfter` lines (-1: none). Counts the drawings and the
// most pages the document held at once.
struct SpooledSlip {
    int lines = 0, wideAfter = -1;
    int drawings = 0, mostPagesHeld = 0;

    void draw(PrintView& pv) {
        ++drawings;
        pv.setMarginLeft(90);
        pv.setMarginRight(0);
        pv.setMarginTop(0);
        pv.setMarginBottom(0);
        pv.BeginDocument();
        pv.setPreview(false);
        pv.setLineSpacing(400);
        for (int i = 0; i < lines; ++i) {
            if (i == wideAfter) pv.WriteText(QStringLiteral("wide") + QString(90, QLatin1Char(' ')) + QStringLiteral("\r\n"));
            pv.WriteText(QStringLiteral("%1 麵 %2\r\n").arg(i, 5, 10, QLatin1Char('0')).arg(i % 900));
            mostPagesHeld = qMax(mostPagesHeld, int(pv.document().pages.size()));
        }
    }
    // The same drawing held whole, as a preview.
    PrintModel whole(const QString& queue) {
        PrintView pv;
        pv.setDeviceName(queue);
        draw(pv);
        pv.setPreview(true);
        pv.EndDocument();
        return pv.document();
    }
};

// Lines of that slip that fill `pages` pages of the queue's roll.
int linesForPages(const QString& queue, double pages) {
    PrintView pv;
    pv.setDeviceName(queue);
    pv.setPreview(true);
    pv.BeginDocument();
    pv.setLineSpacing(400);
    const int lines = int(pages * pv.PageHeight() / pv.linePitch());
    pv.KillDocument();
    return lines;
}

} // namespace

TEST(EscPosBands, ASpooledRollDocumentSendsPagesAsTheyFillWithTheBytesOfTheWholeDocument) {
    CapturePrinter printer;
    CupsQueue queue(QStringLiteral("qdx-spool-"), printer.uri());
    ASSERT_TRUE(queue.ok());
    TestHome home;
    const int lines = linesForPages(queue.name(), 1.4);
    const struct {
        const char* name;
        int wideAfter;
        int drawings;
    } rows[] = {
        {"fits the roll", -1, 1},
        {"wider than the roll on the last page: drawn again, shrunk", lines - 3, 2},
        {"wider than the roll on the first page", 2, 2},
    };
    int jobs = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SpooledSlip slip{lines, row.wideAfter};
        PrintView pv;
        QStringList errors;
        pv.onError = [&](PrintView& v) { errors.append(v.ErrorText()); };
        pv.setDeviceName(queue.name());
        ASSERT_TRUE(pv.printSpooled([&] { slip.draw(pv); }));
        EXPECT_TRUE(pv.PrintDocument()) << "the document printed once";
        EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(slip.drawings, row.drawings);
        EXPECT_EQ(slip.mostPagesHeld, 1) << "a page leaves the document when it fills";
        EXPECT_EQ(pv.PageCount(), 2);
        ASSERT_TRUE(printer.waitForJobs(++jobs));

        SpooledSlip again{lines, row.wideAfter};
        const PrintModel whole = again.whole(queue.name());
        ASSERT_EQ(whole.pages.size(), 2);
        EXPECT_EQ(escPosRasterForm(whole).fit < 1, row.wideAfter >= 0);
        const QByteArray want = escPosRasterJob(whole);
        const QByteArray got = printer.jobs().at(jobs - 1);
        EXPECT_TRUE(got == want) << firstDifference(got, want);
    }
    ASSERT_TRUE(queue.waitIdle());
    EXPECT_EQ(printer.jobs().size(), jobs) << "one job a document";
}

TEST(EscPosBands, ASpooledDocumentThePrinterRefusesRaisesOneErrorAndPrintsNothing) {
    CapturePrinter printer;
    CupsQueue queue(QStringLiteral("qdx-spool-down-"), printer.uri());
    ASSERT_TRUE(queue.ok());
    queue.disable();
    SpooledSlip slip{linesForPages(queue.name(), 1.5)};
    PrintView pv;
    QStringList errors;
    pv.onError = [&](PrintView& v) { errors.append(v.ErrorText()); };
    pv.setDeviceName(queue.name());
    EXPECT_FALSE(pv.printSpooled([&] { slip.draw(pv); }));
    EXPECT_FALSE(pv.PrintDocument());
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors.at(0), QStringLiteral("Printer not available: ") + queue.name() + QStringLiteral(" is stopped"));
    EXPECT_EQ(slip.drawings, 1);
    EXPECT_EQ(slip.mostPagesHeld, 1) << "the pages of a refused job are not held either";
    queue.enable();
    ASSERT_TRUE(queue.waitIdle());
    EXPECT_TRUE(printer.jobs().isEmpty());

    // Raw bytes cannot follow a page that went as raster.
    PrintView mixed;
    mixed.onError = [&](PrintView& v) { errors.append(v.ErrorText()); };
    mixed.setDeviceName(queue.name());
    SpooledSlip two{linesForPages(queue.name(), 1.2)};
    EXPECT_FALSE(mixed.printSpooled([&] {
        two.draw(mixed);
        mixed.addRawBlock(QByteArray("\x1B\x40", 2));
    }));
    ASSERT_EQ(errors.size(), 2);
    EXPECT_TRUE(errors.at(1).startsWith(QStringLiteral("Raw printer bytes cannot follow"))) << errors.at(1).toStdString();
    ASSERT_TRUE(queue.waitIdle());
    EXPECT_TRUE(printer.jobs().isEmpty()) << "the job of the pages sent is cancelled";
}

