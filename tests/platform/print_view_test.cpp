// The printing control's document: text flow, alignment, tables, pages, raw
// blocks, the dump, and what a document becomes as a job.
#include "platform/print_document.h"
#include "platform/print_dump.h"
#include "platform/print_font.h"
#include "platform/print_job.h"
#include "platform/print_render.h"
#include "platform/print_view.h"
#include "support/pdf_pages.h"

#include <QFontInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

using namespace qdx;

namespace {

// A slip-like page: 80 mm paper, margins as the order print form sets them.
void slipPage(PrintView& pv) {
    pv.setPageWidth(4535);
    pv.setPageHeight(16838);
    pv.setMarginLeft(90);
    pv.setMarginTop(0);
    pv.setMarginRight(0);
    pv.setMarginBottom(0);
    pv.setFontName(QStringLiteral("細明體"));
    pv.setFontSize(13);
}

QList<PrintItem> itemsOf(const PrintView& pv, int page = 1) { return pv.document().pages.at(page - 1).items; }

} // namespace

TEST(PrintView, WriteTextKeepsThePositionAndLineEndsMoveDown) {
    PrintView pv;
    slipPage(pv);
    pv.BeginDocument();
    const double pitch = pv.linePitch();
    pv.setCurrentX(500);
    pv.setCurrentY(100);
    pv.WriteText(QStringLiteral("桌次: "));
    const double afterFirst = pv.CurrentX();
    pv.WriteText(QStringLiteral("A1-1\r\n"));
    EXPECT_DOUBLE_EQ(pv.CurrentX(), 90) << "a line end goes back to the left margin";
    EXPECT_DOUBLE_EQ(pv.CurrentY(), 100 + pitch);
    pv.WriteLine(QStringLiteral("line"));
    pv.WriteLine();
    pv.WriteText(QStringLiteral("a\rb\nc"));
    const QList<PrintItem> items = itemsOf(pv);
    ASSERT_EQ(items.size(), 6);
    EXPECT_EQ(items[0].x, 500);
    EXPECT_EQ(items[1].x, afterFirst) << "the second run continues the line";
    EXPECT_EQ(items[1].y, 100);
    EXPECT_EQ(items[2].y, 100 + pitch);
    EXPECT_EQ(items[2].x, 90);
    EXPECT_DOUBLE_EQ(items[3].y, 100 + 3 * pitch) << "WriteLine ends the line; an empty WriteLine is an empty line";
    EXPECT_DOUBLE_EQ(items[4].y, 100 + 4 * pitch) << "a lone CR is a line end";
    EXPECT_DOUBLE_EQ(items[5].y, 100 + 5 * pitch) << "a lone LF is a line end";
    EXPECT_GT(items[0].w, 0);
    EXPECT_NEAR(pv.CurrentX(), items[5].x + items[5].w, 0.01);
}

TEST(PrintView, LineSpacingScalesThePitch) {
    PrintView pv;
    slipPage(pv);
    pv.setLineSpacing(100);
    const double single = pv.linePitch();
    pv.setLineSpacing(150);
    EXPECT_NEAR(pv.linePitch(), single * 1.5, 0.01);
    pv.setLineSpacing(10);
    EXPECT_NEAR(pv.linePitch(), measureFont(PrintStyle{QStringLiteral("細明體"), 13}).height, 0.01) << "lines never overprint";
}

TEST(PrintView, TextAlignPlacesTextBetweenTheMargins) {
    const struct { int align; PrintAlign want; } rows[] = {
        {0, PrintAlign::Left}, {6, PrintAlign::Left}, {1, PrintAlign::Center}, {7, PrintAlign::Center},
        {2, PrintAlign::Right}, {8, PrintAlign::Right}, {3, PrintAlign::Left},
    };
    for (const auto& r : rows) {
        PrintView pv;
        slipPage(pv);
        pv.BeginDocument();
        pv.setTextAlign(r.align);
        pv.setCurrentX(700);
        pv.WriteLine(QStringLiteral("總計 120"));
        const PrintItem it = itemsOf(pv).at(0);
        EXPECT_EQ(it.align, r.want) << r.align;
        switch (r.want) {
        case PrintAlign::Left: EXPECT_EQ(it.x, 700) << r.align; break;
        case PrintAlign::Center: EXPECT_NEAR(it.x + it.w / 2, 90 + (4535 - 90) / 2.0, 0.01) << r.align; break;
        case PrintAlign::Right: EXPECT_NEAR(it.x + it.w, 4535, 0.01) << r.align; break;
        }
    }
}

TEST(PrintView, LongTextWrapsAtTheRightMarginAndGoesOnAtTheLeftMargin) {
    PrintView pv;
    slipPage(pv);
    pv.BeginDocument();
    pv.setCurrentX(2000);
    const QString text = QStringLiteral("這是一行很長很長的中文字串，會超過紙張的寬度而折行 and some English words too");
    pv.WriteLine(text);
    const QList<PrintItem> items = itemsOf(pv);
    ASSERT_GE(items.size(), 2);
    QString joined;
    for (int i = 0; i < items.size(); ++i) {
        EXPECT_LE(items[i].x + items[i].w, 4535 + 0.5) << i;
        if (i > 0) {
            EXPECT_EQ(items[i].x, 90) << i;
            EXPECT_GT(items[i].y, items[i - 1].y) << i;
        }
        joined += items[i].text;
    }
    EXPECT_EQ(joined.remove(QLatin1Char(' ')), QString(text).remove(QLatin1Char(' ')));
}

// A text of many wrap windows is wrapped a window at a time: the lines are
// those of wrapping it whole, across every window's end (inside a word, a
// Chinese run and a word longer than a line), and pages fill as it goes.
TEST(PrintView, ATextOfManyWrapWindowsWrapsAsItWouldWhole) {
    QString text;
    for (int i = 0; text.size() < 40000; ++i) {   // about five windows of 8,192
        text += QStringLiteral("牛肉麵 大碗 加辣 x%1 ").arg(i);
        if (i % 97 == 0) text += QString(300, QLatin1Char('W'));   // longer than a line: broken anywhere
        if (i % 89 == 0) text += QStringLiteral("這是一行很長很長的中文字串會超過紙張的寬度而折行");
    }
    PrintStyle style;
    style.fontName = QStringLiteral("細明體");
    style.fontSize = 13;
    const QStringList whole = wrapText(style, text, 4535 - 90, 4535 - 2000);

    PrintView pv;
    slipPage(pv);
    pv.BeginDocument();
    pv.setCurrentX(2000);
    pv.WriteText(text);
    QStringList lines;
    double lastY = -1;
    for (int page = 1; page <= pv.PageCount(); ++page)
        for (const PrintItem& it : itemsOf(pv, page)) {
            lines.append(it.text);
            if (page == 1 && lines.size() > 1) EXPECT_GT(it.y, lastY);
            lastY = it.y;
        }
    EXPECT_GT(pv.PageCount(), 1);
    ASSERT_EQ(lines.size(), whole.size());
    for (qsizetype i = 0; i < whole.size(); ++i) ASSERT_EQ(lines.at(i), whole.at(i)) << "line " << i;
}

TEST(PrintView, TablesTakeWidthsAndAlignmentFromTheFormat) {
    PrintView pv;
    slipPage(pv);
    pv.BeginDocument();
    pv.setCurrentY(1000);
    pv.PrintTable(QStringLiteral("<2250|^700|>700"), QString(), QStringLiteral("      品名|數量|金額;牛肉麵|2|240;"));
    pv.PrintTable(QStringLiteral("2400|>450|>800"), QString(), QStringLiteral("白飯|1|10"));
    pv.setTableSeparators(QStringLiteral("#;"));
    pv.PrintTable(QStringLiteral("<1000#>1000;"), QString(), QStringLiteral("a|b#c;"));
    pv.PrintTable(QStringLiteral("<1000|>1000;"), QString(), QStringLiteral("d|e;"));
    const QList<PrintItem> rows = itemsOf(pv);
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[0].kind, PrintItemKind::TableRow);
    ASSERT_EQ(rows[0].columns.size(), 3);
    EXPECT_EQ(rows[0].columns[0].width, 2250);
    EXPECT_EQ(rows[0].columns[1].align, PrintAlign::Center);
    EXPECT_EQ(rows[0].columns[2].align, PrintAlign::Right);
    EXPECT_EQ(rows[0].x, 90);
    EXPECT_EQ(rows[0].y, 1000);
    EXPECT_EQ(rows[1].y, rows[0].y + rows[0].h);
    EXPECT_EQ(rows[1].cells, (QStringList{QStringLiteral("牛肉麵"), QStringLiteral("2"), QStringLiteral("240")}));
    EXPECT_EQ(rows[2].columns[0].align, PrintAlign::Left) << "a width without a sign is left aligned";
    EXPECT_EQ(rows[2].cells.size(), 3) << "the row end is optional";
    EXPECT_EQ(rows[3].cells, (QStringList{QStringLiteral("a|b"), QStringLiteral("c")})) << "\"#;\" separators";
    EXPECT_EQ(rows[4].cells, (QStringList{QStringLiteral("d"), QStringLiteral("e")})) << "a format written with | reads its body with |";
    EXPECT_DOUBLE_EQ(pv.CurrentY(), rows[4].y + rows[4].h);
    EXPECT_DOUBLE_EQ(pv.CurrentX(), 90);
    EXPECT_TRUE(pv.dump().contains(QStringLiteral("cols=\"<2250|^700|>700\" cells=\"牛肉麵|2|240\"")));
}

TEST(PrintView, TableFormatWidthsThatAreNoPositiveNumberAreZero) {
    const struct {
        const char* format;
        QList<double> widths;
    } cases[] = {
        {"<2150| 650 |>880;<9", {2150, 650, 880}},
        {"<inf|>-inf|^nan|infinity", {0, 0, 0, 0}},
        {"<1e999|-5|abc||", {0, 0, 0}},
    };
    for (const auto& c : cases) {
        QList<double> widths;
        for (const TableColumn& col : parseTableFormat(QString::fromUtf8(c.format), u'|', u';')) widths.append(col.width);
        EXPECT_EQ(widths, c.widths) << c.format;
    }
}

TEST(PrintView, TableCellsWrapInTheirColumnAndHeadersRepeatOnNewPages) {
    PrintView pv;
    slipPage(pv);
    pv.BeginDocument();
    pv.PrintTable(QStringLiteral("<800|>900;"), QString(), QStringLiteral("紅燒牛肉麵加大碗|1;"));
    const PrintItem row = itemsOf(pv).at(0);
    EXPECT_GE(row.cellLines.at(0).size(), 2);
    EXPECT_DOUBLE_EQ(row.h, row.cellLines.at(0).size() * pv.linePitch());

    pv.setPageHeight(3000);
    pv.NewPage();
    pv.PrintTable(QStringLiteral("<1500|>1500;"), QStringLiteral("品名|金額;"), QStringLiteral("x|1;"), true);
    EXPECT_TRUE(itemsOf(pv, 2).at(0).header) << "a header is printed before the body";
    EXPECT_EQ(itemsOf(pv, 2).at(0).shade, -1) << "a flag for a shade is no shade";
    QString body;
    for (int i = 0; i < 30; ++i) body += QStringLiteral("item%1|%1;").arg(i);
    pv.PrintTable(QStringLiteral("<1500|>1500;"), QStringLiteral("品名|金額;"), body, -1, 65535, true);
    ASSERT_GE(pv.PageCount(), 3);
    const QList<PrintItem> p3 = itemsOf(pv, 3);
    EXPECT_TRUE(p3.at(0).header) << "the header comes first on the page the table goes on on";
    EXPECT_EQ(p3.at(0).y, 0);
    EXPECT_FALSE(p3.at(1).header);
    EXPECT_EQ(p3.at(1).shade, 65535);
    int headersOnPage2 = 0;
    for (const PrintItem& it : itemsOf(pv, 2)) headersOnPage2 += it.header;
    EXPECT_EQ(headersOnPage2, 1) << "with repeatHeader the header is not printed before the body";
}

TEST(PrintView, NewPageAndAutomaticPageBreaks) {
    PrintView pv;
    slipPage(pv);
    pv.setMarginTop(300);
    pv.setMarginBottom(200);
    pv.setPageHeight(2000);
    pv.BeginDocument();
    EXPECT_EQ(pv.PageCount(), 1);
    pv.WriteLine(QStringLiteral("one"));
    pv.NewPage();
    EXPECT_EQ(pv.PageCount(), 2);
    EXPECT_EQ(pv.CurrentY(), 300);
    pv.WriteLine(QStringLiteral("two"));
    EXPECT_EQ(itemsOf(pv, 2).at(0).y, 300);
    for (int i = 0; i < 20; ++i) pv.WriteLine(QStringLiteral("line %1").arg(i));
    ASSERT_GE(pv.PageCount(), 3);
    for (int p = 1; p <= pv.PageCount(); ++p)
        for (const PrintItem& it : itemsOf(pv, p)) EXPECT_LE(it.y + it.h, 2000 - 200 + 0.5) << "page " << p;
    pv.setAutoPageBreak(false);
    const int pages = pv.PageCount();
    pv.setCurrentY(5000);
    pv.WriteLine(QStringLiteral("far below"));
    EXPECT_EQ(pv.PageCount(), pages);

    // A finished document's pages can be reopened for headings and footers.
    pv.onEndDocument = [](PrintView& v) {
        for (int p = 1; p <= v.PageCount(); ++p) {
            v.EditPage(p);
            v.setCurrentY(100);
            v.WriteText(QStringLiteral("頁次:%1/%2").arg(p).arg(v.PageCount()));
            v.EndEditPage();
        }
    };
    pv.setPreview(true);
    pv.EndDocument();
    EXPECT_EQ(itemsOf(pv, 2).last().text, QStringLiteral("頁次:2/%1").arg(pages));
}

TEST(PrintView, RawBlocksKeepPrintingOrderAndDecideTheJob) {
    PrintView pv;
    slipPage(pv);
    pv.BeginDocument();
    EXPECT_NE(pv.DeviceContext(), 0);
    EXPECT_EQ(PrintView::fromDeviceContext(pv.DeviceContext()), &pv);
    pv.addRawBlock(QByteArray("\x1B\x40", 2));
    pv.addRawBlock(QByteArray());
    pv.addRawBlock(QByteArray("ABC\n"));
    EXPECT_EQ(jobFormatOf(pv.document()), PrintJobFormat::Raw);
    EXPECT_EQ(pv.document().rawBytes(), QByteArray("\x1B\x40" "ABC\n"));
    QString format = QStringLiteral("x");
    EXPECT_EQ(jobBytes(pv.document(), &format), QByteArray("\x1B\x40" "ABC\n"));
    EXPECT_TRUE(format.isEmpty()) << "raw-only documents go raw";
    EXPECT_TRUE(pv.dump().contains(QStringLiteral("p1 raw n=2 hex=\"1B 40\"\np1 raw n=0 hex=\"\"\np1 raw n=4 hex=\"41 42 43 0A\"\n")));

    pv.WriteLine(QStringLiteral("中文"));
    pv.addRawBlock(QByteArray("\x1B\x69\x01", 3));
    EXPECT_EQ(jobFormatOf(pv.document()), PrintJobFormat::EscPosMixed);
    const QByteArray escpos = renderEscPos(pv.document());
    const qsizetype init = escpos.indexOf(QByteArray("\x1B\x40", 2));
    const qsizetype raster = escpos.indexOf(QByteArray("\x1D\x76\x30\x00", 4));
    const qsizetype cut = escpos.lastIndexOf(QByteArray("\x1B\x69\x01", 3));
    EXPECT_EQ(init, 0);
    EXPECT_GT(raster, init) << "the drawn text is an image in place";
    EXPECT_GT(cut, raster);
    EXPECT_EQ(cut, escpos.size() - 3);
    EXPECT_EQ(static_cast<unsigned char>(escpos.at(raster + 4)), 72) << "576 dots a row";

    pv.setPreview(true);
    pv.EndDocument();
    EXPECT_EQ(pv.DeviceContext(), 0);
    EXPECT_EQ(PrintView::fromDeviceContext(pv.document().pages.size() ? 0x5100 : 0), nullptr);

    PrintView drawn;
    drawn.BeginDocument();
    drawn.WriteLine(QStringLiteral("x"));
    EXPECT_EQ(jobFormatOf(drawn.document()), PrintJobFormat::Pdf);
    const QByteArray pdf = jobBytes(drawn.document(), &format);
    EXPECT_EQ(format, QStringLiteral("application/pdf"));
    EXPECT_TRUE(pdf.startsWith("%PDF"));
}

TEST(PrintView, WritingWithoutADocumentRaisesTheErrorEvent) {
    PrintView pv;
    int events = 0;
    pv.onError = [&](PrintView& v) {
        ++events;
        EXPECT_FALSE(v.ErrorText().isEmpty());
    };
    pv.WriteLine(QStringLiteral("x"));
    pv.addRawBlock(QByteArray("x"));
    pv.PrintTable(QStringLiteral("<100"), QString(), QStringLiteral("a"));
    EXPECT_FALSE(pv.EndDocument());
    EXPECT_FALSE(pv.PrintDocument());
    EXPECT_EQ(events, 5);
    EXPECT_EQ(pv.ErrorText(), QStringLiteral("No ended document to print"));
}

TEST(PrintView, DumpIsOneStableLinePerItem) {
    PrintView pv;
    slipPage(pv);
    pv.setJobName(QStringLiteral("slip \"1\""));
    pv.setDeviceName(QStringLiteral("SLIP"));
    pv.setPreview(true);
    pv.BeginDocument();
    pv.DrawLine(90, 300, 3770, 300);
    pv.DrawBox(90, 100, 3890, 8100);
    pv.setFontBold(true);
    pv.setWhiteText(true);
    pv.setTextColor(255);
    pv.setCurrentX(100);
    pv.setCurrentY(400);
    pv.WriteText(QStringLiteral("紅\\字"));
    QImage img(64, 32, QImage::Format_RGB32);
    img.fill(Qt::black);
    pv.DrawPicture(img, 800, 500, 2000, 1100);
    pv.addRawBlock(QByteArray("\x1B\x40", 2));
    pv.EndDocument();
    const PrintStyle st{QStringLiteral("細明體"), 13, true, false, false, 255, true};
    const QString w = QString::number(qRound64(textWidthTwips(st, QStringLiteral("紅\\字"))));
    const QString h = QString::number(qRound64(measureFont(st).height));
    EXPECT_EQ(pv.dump(),
              QStringLiteral("document job=\"slip \\\"1\\\"\" device=\"SLIP\" pages=1 size=4535x16838 margins=90,0,0,0\n"
                             "p1 line x=90 y=300 x2=3770 y2=300\n"
                             "p1 box x=90 y=100 x2=3890 y2=8100\n"
                             "p1 text x=100 y=400 w=%1 h=%2 font=\"細明體\" size=13 bold=1 align=L white=1 color=FF0000 \"紅\\\\字\"\n"
                             "p1 picture x=800 y=500 w=1200 h=600 image=64x32\n"
                             "p1 raw n=2 hex=\"1B 40\"\n")
                  .arg(w, h));
}

TEST(PrintView, TraceDumpIsWrittenPerDocument) {
    QTemporaryDir dir;
    qputenv("QDX_TRACE_DIR", dir.path().toUtf8());
    for (int i = 0; i < 2; ++i) {
        PrintView pv;
        pv.setPreview(true);
        pv.BeginDocument();
        pv.WriteLine(QStringLiteral("doc %1").arg(i));
        pv.EndDocument();
    }
    qunsetenv("QDX_TRACE_DIR");
    const QStringList files = QDir(dir.path()).entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
    ASSERT_EQ(files.size(), 2);
    QFile f(dir.path() + QLatin1Char('/') + files.at(1));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(f.readAll()).contains(QStringLiteral("\"doc 1\"")));
}

TEST(PrintView, KilledDocumentLeavesNoDumpAndTheNextStartsClean) {
    QTemporaryDir dir;
    qputenv("QDX_TRACE_DIR", dir.path().toUtf8());
    PrintView pv;
    pv.setPreview(true);
    pv.BeginDocument();
    pv.WriteLine(QStringLiteral("half built"));
    pv.KillDocument();
    EXPECT_FALSE(pv.isDocumentOpen());
    EXPECT_EQ(pv.DeviceContext(), 0);
    int errors = 0;
    pv.onError = [&errors](PrintView&) { ++errors; };
    pv.WriteLine(QStringLiteral("nowhere"));
    EXPECT_EQ(errors, 1) << "writing after the kill needs a new document";
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    pv.BeginDocument();
    pv.WriteLine(QStringLiteral("next"));
    EXPECT_TRUE(pv.EndDocument());
    qunsetenv("QDX_TRACE_DIR");
    const QString dump = pv.dump();
    EXPECT_TRUE(dump.contains(QStringLiteral("\"next\"")));
    EXPECT_FALSE(dump.contains(QStringLiteral("half built")));
}

TEST(PrintView, TraceDumpThatCannotBeWrittenWholeLeavesNoFile) {
    // A file-size limit makes the write fail part way, as a full disk would.
    QTemporaryDir dir;
    PrintModel doc;
    doc.jobName = QStringLiteral("big");
    doc.pages.resize(1);
    for (int i = 0; i < 200; ++i) {
        PrintItem it;
        it.kind = PrintItemKind::Text;
        it.text = QStringLiteral("line %1 of a long slip").arg(i);
        doc.pages[0].items.append(it);
    }
    qputenv("QDX_TRACE_DIR", dir.path().toUtf8());
    // Each test runs in a process of its own: the limit is lowered here only
    // around the one write and put back at once.
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    const rlimit lim{512, before.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &lim), 0);
    const QString written = writeTraceDump(doc);
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);
    qunsetenv("QDX_TRACE_DIR");
    EXPECT_TRUE(written.isEmpty()) << "a cut dump is reported as not written";
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty()) << "and no cut dump is left";
}

TEST(PrintFont, WindowsNamesDrawWithTheArphicFaces) {
    const struct { const char16_t* name; const char* family; } rows[] = {
        {u"細明體", "AR PL UMing TW"}, {u"新細明體", "AR PL UMing TW"}, {u"標楷體", "AR PL UKai TW"}, {u"Arial", "Arial"},
    };
    for (const auto& r : rows) EXPECT_EQ(printFontFamily(QString::fromUtf16(r.name)), QString::fromLatin1(r.family));
    for (const auto& r : {rows[0], rows[2]}) {
        const QFontInfo info(printQFont(PrintStyle{QString::fromUtf16(r.name), 12}));
        EXPECT_EQ(info.family(), QString::fromLatin1(r.family)) << "the font package is installed";
    }
    const PrintStyle st{QStringLiteral("細明體"), 12};
    EXPECT_NEAR(textWidthTwips(st, QStringLiteral("中")), 240, 24) << "a Chinese character is about one em wide";
    EXPECT_NEAR(measureFont(PrintStyle{QStringLiteral("細明體"), 0}).height, measureFont(PrintStyle{QStringLiteral("細明體"), kDefaultPointSize}).height, 0.01);
}

TEST(PrintView, TextInBoxWrapsInsideTheBoxAndPicturesKeepTheirSize) {
    PrintView pv;
    slipPage(pv);
    pv.BeginDocument();
    pv.setTextAlign(1);
    pv.TextInBox(QStringLiteral("吹上吹上吹上吹上\r\nok"), 2900, -120, 500, 1000);
    const PrintItem box = itemsOf(pv).at(0);
    EXPECT_EQ(box.kind, PrintItemKind::TextBox);
    EXPECT_EQ(box.align, PrintAlign::Center);
    EXPECT_GE(box.lines.size(), 3);
    for (const QString& line : box.lines) EXPECT_LE(textWidthTwips(box.style, line), 500 - 2 * kTableCellPad + 0.5);
    EXPECT_EQ(box.lines.last(), QStringLiteral("ok"));

    QImage logo(96, 48, QImage::Format_RGB32);
    logo.setDotsPerMeterX(int(96 / 0.0254));
    logo.setDotsPerMeterY(int(96 / 0.0254));
    pv.setPictureLeft(800);
    pv.setPictureTop(500);
    pv.setPicture(logo);
    const PrintItem pic = itemsOf(pv).at(1);
    EXPECT_NEAR(pic.w, 1440, 1) << "96 pixels at 96 dpi are one inch";
    EXPECT_NEAR(pic.h, 720, 1);
}

// Barcodes drawn as pictures must scan back to their data once printed:
// the page is rendered as a printer would and read by zbarimg.
TEST(PrintView, BarcodePicturesScanBackToTheirDataAndDumpTheirLabel) {
    struct Case {
        BarcodeSymbology symbology;
        QByteArray data;
        QString zbarType;
    };
    const Case cases[] = {
        {BarcodeSymbology::Code39, "0456", QStringLiteral("CODE-39")},
        {BarcodeSymbology::Code39, "K01A01-0078", QStringLiteral("CODE-39")},
        {BarcodeSymbology::Code128, "231201001200235", QStringLiteral("CODE-128")},
        {BarcodeSymbology::Ean13, "471234567890", QStringLiteral("EAN-13")},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data.toStdString());
        PrintView pv;
        slipPage(pv);
        pv.BeginDocument();
        ASSERT_TRUE(pv.DrawBarcode(c.symbology, c.data, 300, 300, 4200, 1100));
        const PrintItem bar = itemsOf(pv).at(0);
        EXPECT_EQ(bar.label, barcodeSymbologyName(c.symbology) + QLatin1Char(':') + QString::fromLatin1(c.data));
        EXPECT_TRUE(pv.dump().contains(QStringLiteral("label=\"") + bar.label + QLatin1Char('"')));
        const QImage page = renderPageImage(pv.document(), 1, 300).copy(0, 0, 900, 500);
        const QString png = dir.filePath(QStringLiteral("bar.png"));
        ASSERT_TRUE(page.save(png));
        QProcess zbar;
        zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("-q"), png});
        ASSERT_TRUE(zbar.waitForFinished(30000)) << "zbarimg (zbar-tools) is needed";
        const QString read = QString::fromLatin1(zbar.readAllStandardOutput()).trimmed();
        QString want = c.zbarType + QLatin1Char(':') + QString::fromLatin1(c.data);
        if (c.symbology == BarcodeSymbology::Ean13) want += QLatin1Char('0');  // the check digit zint adds
        EXPECT_EQ(read, want);
    }

    PrintView pv;
    slipPage(pv);
    pv.BeginDocument();
    EXPECT_FALSE(pv.DrawBarcode(BarcodeSymbology::Code39, "abc!", 300, 300, 4200, 1100)) << "not in Code 39";
    EXPECT_FALSE(pv.DrawBarcode(BarcodeSymbology::Code39, "", 300, 300, 4200, 1100));
    EXPECT_TRUE(pv.document().pages.at(0).items.isEmpty());
    EXPECT_TRUE(pv.ErrorText().contains(QStringLiteral("code39:")));
}

TEST(PrintView, WritePdfReportsADeviceThatIsFull) {
    PrintView pv;
    slipPage(pv);
    pv.setPreview(true);
    pv.BeginDocument();
    pv.WriteLine(QStringLiteral("點單號 - 0007"));
    pv.EndDocument();
    QTemporaryDir dir;
    EXPECT_TRUE(pv.writePdf(dir.filePath(QStringLiteral("slip.pdf"))));
    QFile written(dir.filePath(QStringLiteral("slip.pdf")));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll().startsWith("%PDF"));

    // A slip's PDF fits the file's buffer: the full device shows only at the
    // flush, and must not be taken for a written file.
    int events = 0;
    pv.onError = [&](PrintView&) { ++events; };
    EXPECT_FALSE(pv.writePdf(QStringLiteral("/dev/full")));
    EXPECT_EQ(events, 1);
    EXPECT_TRUE(pv.ErrorText().contains(QStringLiteral("/dev/full")));
}

// The printer test asks CUPS for one name; its answer must be the list's:
// every listed name is found, and a name that differs only in case, in a
// blank or by an instance suffix is not (CUPS itself matches names regardless
// of case). Other programs add and remove queues on the same server, so only
// names the list held (or lacked) both before and after the answers count.
TEST(PrintView, HasDeviceAnswersAsTheDeviceList) {
    PrintView pv;
    auto snapshot = [&pv] {
        QStringList names;
        const int n = pv.DeviceCount();
        for (int i = 0; i < n; ++i) names << pv.DeviceList(i);
        return names;
    };
    const QStringList before = snapshot();
    if (before.isEmpty()) GTEST_SKIP() << "no CUPS queue";
    QList<std::pair<QString, bool>> answers;
    for (const QString& name : before)
        for (const QString& asked : {name, name.toUpper(), name.toLower(), name + QLatin1Char(' '),
                                     QLatin1Char(' ') + name, name + QStringLiteral("/copy")})
            answers.append({asked, pv.HasDevice(asked)});
    const QStringList after = snapshot();
    int compared = 0;
    for (const auto& [asked, found] : answers) {
        if (before.contains(asked) != after.contains(asked)) continue;
        ++compared;
        EXPECT_EQ(found, before.contains(asked)) << asked.toStdString();
    }
    EXPECT_GT(compared, 0);
    EXPECT_FALSE(pv.HasDevice(QString()));
    EXPECT_FALSE(pv.HasDevice(QStringLiteral("qdx-no-such-printer")));
}

// A text run is shaped once, as it is placed: the width the layout takes
// from that shaping must be the one text is measured with everywhere else,
// and the PDF drawn from its glyphs must read and look as the PDF drawn from
// the text (poppler's text and its pages at 150 dpi).
TEST(PrintView, ShapedTextMeasuresAndDrawsAsTheText) {
    const char16_t* texts[] = {u"01 牛肉麵 大碗 加辣      x1    85", u"Total 1,234.50", u"  blanks before and after  ",
                               u"單據印表機:K1", u"a\tb", u"全形　空白", u"€ ½ № ①", u"x"};
    PrintStyle plain;
    plain.fontName = QStringLiteral("細明體");
    plain.fontSize = 12;
    PrintStyle bold = plain;
    bold.bold = true;
    bold.underline = true;
    bold.fontSize = 20;
    PrintStyle latin;
    latin.fontName = QStringLiteral("Arial");
    latin.fontSize = 9;
    latin.italic = true;
    latin.color = 255;
    PrintModel doc;
    doc.pageWidth = 9000;
    doc.pages.append(PrintPage{});
    double y = 100;
    for (const PrintStyle& style : {plain, bold, latin}) {
        const FontMeasure m = measureFont(style);
        for (const char16_t* t : texts) {
            const QString text = QString::fromUtf16(t);
            SCOPED_TRACE(style.fontName.toStdString() + " " + text.toStdString());
            ShapedLine shaped = shapeLine(style, text);
            EXPECT_EQ(shaped.width, textWidthTwips(style, text));
            EXPECT_FALSE(shaped.runs.isEmpty());
            PrintItem it;
            it.kind = PrintItemKind::Text;
            it.x = 100;
            it.y = y;
            it.w = shaped.width;
            it.h = m.height;
            it.ascent = m.ascent;
            it.style = style;
            it.text = text;
            it.glyphs = std::move(shaped.runs);
            doc.pages[0].items.append(it);
            y += m.lineSpacing;
        }
    }
    if (!qdxtest::havePoppler()) GTEST_SKIP() << "pdftotext and pdftoppm (poppler-utils) are needed";
    QTemporaryDir dir;
    // The text and the (one) page at 150 dpi.
    auto read = [&](const PrintModel& model, const QString& name) {
        const QString pdf = dir.filePath(name + QStringLiteral(".pdf"));
        QFile f(pdf);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(renderPdf(model));
        f.close();
        const qdxtest::PdfPages read = qdxtest::readPdfPages(pdf);
        return std::pair{read.text, read.pages.value(0)};
    };
    const auto fromGlyphs = read(doc, QStringLiteral("glyphs"));
    PrintModel asText = doc;
    for (PrintItem& it : asText.pages[0].items) it.glyphs.clear();
    const auto fromText = read(asText, QStringLiteral("text"));
    EXPECT_TRUE(fromText.first.contains("1,234.50")) << fromText.first.constData();
    EXPECT_EQ(fromGlyphs.first, fromText.first);
    EXPECT_FALSE(fromText.second.isEmpty());
    EXPECT_TRUE(fromGlyphs.second == fromText.second) << "the pages at 150 dpi differ";
}
