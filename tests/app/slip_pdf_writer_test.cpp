// Our PDF writer against Qt's for the documents it takes: the same text
// (pdftotext -layout), the same fonts (pdffonts: name without the subset
// tag, type, embedded, Unicode map), the same pages at 150 dpi, byte for
// byte, and the same drawing operators with the same numbers (page boxes,
// colours, glyph positions) to the last digit. Documents with anything else
// still go to Qt's writer.
#include "app/print_order.h"
#include "core/cp950.h"
#include "platform/pdf_text_writer.h"
#include "platform/print_dump.h"
#include "platform/print_render.h"
#include "platform/print_view.h"
#include "platform/qt_app.h"
#include "support/pdf_pages.h"

#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

using namespace qdx;
using namespace qdxtest;

namespace {

// What a reader sees of a PDF: its text, its pages and its fonts.
struct Seen : PdfPages {
    QByteArray fonts;
};

Seen look(const QByteArray& pdf, const QString& dir, const QString& name) {
    const QString file = dir + QLatin1Char('/') + name + QStringLiteral(".pdf");
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(pdf);
    f.close();
    Seen s{readPdfPages(file), {}};
    // name type... emb sub uni: the subset tag ("QMAAAA+") is the object's
    // number and may differ.
    const QList<QByteArray> lines = runTool(QStringLiteral("pdffonts"), {file}).out.split('\n');
    for (qsizetype i = 2; i < lines.size(); ++i) {
        QByteArray line = lines.at(i).simplified();
        if (line.isEmpty()) continue;
        const qsizetype plus = line.indexOf('+');
        if (plus == 6) line = line.mid(7);
        // Drop the object number and generation at the end.
        QList<QByteArray> words = line.split(' ');
        if (words.size() > 2) words.resize(words.size() - 2);
        s.fonts += words.join(' ') + '\n';
    }
    return s;
}

bool ours(const QByteArray& pdf) { return pdf.contains(QByteArray("/Producer (\xfe\xff\0Q\0D\0X", 19)); }

// Renders the document both ways and compares what a reader sees.
void expectSameAsQt(const PrintModel& doc, const QString& what, int first = 0, int last = 0) {
    SCOPED_TRACE(what.toStdString());
    ASSERT_TRUE(textPdfCanDraw(doc, first, last));
    const QByteArray mine = renderPdf(doc, first, last);
    ASSERT_TRUE(ours(mine)) << "the document went to Qt's writer";
    const QByteArray qt = renderPdfWithQt(doc, first, last);
    ASSERT_FALSE(ours(qt));
    QTemporaryDir dir;
    const Seen a = look(qt, dir.path(), QStringLiteral("qt")), b = look(mine, dir.path(), QStringLiteral("own"));
    EXPECT_EQ(a.text, b.text);
    EXPECT_EQ(a.fonts, b.fonts);
    const QList<QByteArray> qtDrawing = pdfDrawing(qt), ownDrawing = pdfDrawing(mine);
    EXPECT_GE(qtDrawing.size(), 2 * a.pages.size());   // a box and a page matrix a page at least
    EXPECT_EQ(qtDrawing.join('\n').toStdString(), ownDrawing.join('\n').toStdString());
    EXPECT_FALSE(a.fonts.isEmpty() && doc.itemCount() > 0);
    ASSERT_EQ(a.pages.size(), b.pages.size());
    ASSERT_FALSE(a.pages.isEmpty());
    for (qsizetype i = 0; i < a.pages.size(); ++i) EXPECT_TRUE(a.pages.at(i) == b.pages.at(i)) << "page " << i + 1 << " differs at 150 dpi";
}

class SlipPdfWriter : public ::testing::Test {
protected:
    void SetUp() override { ensureApplication(); }

    PrintModel slip(const QString& text) {
        const QString path = dir_.filePath(QStringLiteral("slip%1.txt").arg(++n_));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(toCp950(text).raw());
        f.close();
        return slipDocument(path);
    }

    QTemporaryDir dir_;
    int n_ = 0;
};

TEST_F(SlipPdfWriter, SlipsLookAsQtDrawsThem) {
    const QString rule(34, QLatin1Char('-'));
    QString many;
    for (int i = 1; i <= 150; ++i) many += QStringLiteral("%1 牛肉麵 大碗 加辣      x1   %2\r\n").arg(i, 3, 10, QLatin1Char('0')).arg(i * 5 + 80);
    const struct {
        const char* what;
        QString text;
    } cases[] = {
        {"every tag",
         QStringLiteral("<CENTER>\r\n<X2>\r\n好味小館\r\n<RESET>\r\n<RIGHT>\r\n右邊 Right\r\n<LEFT>\r\n左邊 Left\r\n") + rule +
             QStringLiteral("\r\n<BOLD>\r\n粗體 Bold 123\r\n<RESET>\r\n<WHITE>\r\n 謝謝光臨 \r\n<RESET>\r\n<X2>\r\n<WHITE>\r\n大 白\r\n"
                            "<RESET>\r\n<center>\r\n<bold>\r\n置中粗體\r\n<reset>\r\n")},
        {"Big5 with full-width punctuation and Latin",
         QStringLiteral("珍珠奶茶（少冰），半糖；\r\n「外帶」：Coffee & Tea — 12.50 元！\r\nABC xyz 0123456789 #$%@*()[]\r\n　全形空白　之後\r\n")},
        {"many pages", many},
        {"empty", QString()},
        {"blank lines only", QStringLiteral("\r\n\r\n   \r\n")},
    };
    for (const auto& c : cases) expectSameAsQt(slip(c.text), QString::fromLatin1(c.what));
}

TEST_F(SlipPdfWriter, SampleSlipOnSheetAndRollAndPageRanges) {
    QFile sample(QStringLiteral(QDX_SOURCE_DIR "/samples/sample-slip.txt"));
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    const QString path = dir_.filePath(QStringLiteral("sample.txt"));
    ASSERT_TRUE(sample.copy(path));
    PrintModel doc = slipDocument(path);
    expectSameAsQt(doc, QStringLiteral("sample on A4"));
    // An 80-mm roll's printable width and an odd length: the page box and
    // the page matrix follow Qt's rounding to whole points.
    doc.pageWidth = 4082.5;
    doc.pageHeight = 7211.3;
    expectSameAsQt(doc, QStringLiteral("sample on a roll"));

    QString many;
    for (int i = 1; i <= 150; ++i) many += QStringLiteral("%1 滷肉飯 %2\r\n").arg(i).arg(i * 3);
    const PrintModel pages = slip(many);
    ASSERT_GE(pages.pages.size(), 3);
    expectSameAsQt(pages, QStringLiteral("second page only"), 2, 2);
    expectSameAsQt(pages, QStringLiteral("from the second page"), 2, 0);
}

TEST_F(SlipPdfWriter, ColouredTextAndOtherFaces) {
    PrintView pv;
    pv.BeginDocument();
    pv.setFontName(QStringLiteral("細明體"));
    pv.setFontSize(13);
    pv.WriteText(QStringLiteral("黑字 black\r\n"));
    pv.setTextColor(255);
    pv.WriteText(QStringLiteral("紅字 red\r\n"));
    pv.setTextColor(0x336699);
    pv.WriteText(QStringLiteral("藍灰 0x336699\r\n"));
    pv.setTextColor(0);
    pv.setFontName(QStringLiteral("標楷體"));
    pv.setFontBold(true);
    pv.WriteText(QStringLiteral("楷書粗體 Kai bold\r\n"));
    pv.setFontName(QStringLiteral("Arial"));
    pv.setFontBold(false);
    pv.setFontSize(9.5);
    pv.WriteText(QStringLiteral("Latin face 9.5 pt, 中文 falls back\r\n"));
    pv.setFontBold(true);
    pv.WriteText(QStringLiteral("Latin bold\r\n"));
    pv.setPreview(true);
    pv.EndDocument();
    expectSameAsQt(pv.document(), QStringLiteral("colours and faces"));
}

TEST_F(SlipPdfWriter, WhatItCannotDrawGoesToQt) {
    const PrintModel slipDoc = slip(QStringLiteral("<BOLD>\r\n一行\r\n"));
    ASSERT_TRUE(textPdfCanDraw(slipDoc));
    const struct {
        const char* what;
        std::function<void(PrintItem&)> change;
    } cases[] = {
        {"a table row", [](PrintItem& it) { it.kind = PrintItemKind::TableRow; it.columns = {TableColumn{2000, PrintAlign::Left}}; it.cellLines = {{it.text}}; }},
        {"a line", [](PrintItem& it) { it.kind = PrintItemKind::Line; it.w = 2000; it.h = 0; }},
        {"text without its glyph runs", [](PrintItem& it) { it.glyphs.clear(); }},
        {"underlined text", [](PrintItem& it) { it.style.underline = true; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PrintModel doc = slipDoc;
        c.change(doc.pages[0].items[0]);
        EXPECT_FALSE(textPdfCanDraw(doc));
        const QByteArray pdf = renderPdf(doc);
        EXPECT_TRUE(pdf.startsWith("%PDF-"));
        EXPECT_FALSE(ours(pdf));
    }
    // Only the pages asked count: a picture on page 2 leaves page 1 ours.
    PrintModel twoPages = slipDoc;
    PrintItem picture;
    picture.kind = PrintItemKind::Picture;
    picture.w = picture.h = 100;
    twoPages.pages.append(PrintPage{{picture}});
    EXPECT_TRUE(textPdfCanDraw(twoPages, 1, 1));
    EXPECT_FALSE(textPdfCanDraw(twoPages));
    EXPECT_TRUE(ours(renderPdf(twoPages, 1, 1)));
}

} // namespace

// A document held for a preview keeps its text runs without their glyphs
// (a long text file held them at some twenty bytes a character) and its
// table rows without their wrapped cell lines, and lays them out when a page
// is drawn: its dump, its PDF (ours, or Qt's once a table row is on the
// page) and its pages are those of the same document built to be printed
// at once, whose items keep what measured them.
TEST_F(SlipPdfWriter, AHeldDocumentIsLaidOutWhenDrawn) {
    const auto draw = [](PrintView& pv, bool table) {
        pv.BeginDocument();
        pv.setFontName(QStringLiteral("標楷體"));
        pv.setFontSize(10);
        pv.WriteText(QStringLiteral("000001 2026/03/01 招牌牛肉麵 大碗 加辣   x1    160\r\n"));
        pv.setTextAlign(7);
        pv.setFontBold(true);
        pv.WriteLine(QStringLiteral("銷售明細表 Sales（全日）"));
        pv.setTextAlign(8);
        pv.setFontName(QStringLiteral("Arial"));
        pv.WriteLine(QStringLiteral("Latin face, 中文 falls back: 1,234.50"));
        pv.setTextAlign(6);
        pv.setFontBold(false);
        pv.setFontName(QStringLiteral("細明體"));
        for (int i = 0; i < 80; ++i) pv.WriteText(QStringLiteral("%1 珍珠奶茶（少冰） x%2\r\n").arg(i, 4, 10, QLatin1Char('0')).arg(i % 9 + 1));
        if (table)
            pv.PrintTable(QStringLiteral("<2000|>1200;"), QStringLiteral("品名|金額;"),
                          QStringLiteral("招牌牛肉麵 大碗 加辣 外帶 Beef noodles|6,840;\r\n合計\r\n(含稅)|7,182;"));
    };
    const auto masked = [](QByteArray pdf) {
        const qsizetype at = pdf.indexOf("/CreationDate (D:");
        if (at >= 0) pdf.replace(at, pdf.indexOf(')', at) - at, "/CreationDate (D:");
        return pdf;
    };
    QTemporaryDir dir;
    for (const bool table : {false, true}) {
        SCOPED_TRACE(table ? "with a table row" : "text only");
        PrintView held;
        held.setPreview(true);
        draw(held, table);
        ASSERT_TRUE(held.EndDocument());
        PrintView atOnce;
        draw(atOnce, table);
        PrintModel printed = atOnce.document();   // as built, before it would go to a printer
        atOnce.KillDocument();
        const PrintModel& kept = held.document();
        printed.jobName = kept.jobName;
        ASSERT_GE(kept.pages.size(), 2);
        int runs = 0, rows = 0, wrapped = 0;
        for (const PrintPage& page : kept.pages)
            for (const PrintItem& it : page.items) {
                EXPECT_TRUE(it.glyphs.isEmpty() && it.cellLines.isEmpty()) << it.text.toStdString();
                runs += it.kind == PrintItemKind::Text;
                rows += it.kind == PrintItemKind::TableRow;
                wrapped += it.kind == PrintItemKind::TableRow && it.h > it.lineHeight * 1.5;
            }
        EXPECT_GT(runs, 80);
        EXPECT_EQ(rows, table ? 3 : 0);
        EXPECT_EQ(wrapped, table ? 2 : 0);
        EXPECT_EQ(dumpDocument(kept).toStdString(), dumpDocument(printed).toStdString());
        const QByteArray a = renderPdf(kept), b = renderPdf(printed);
        EXPECT_EQ(ours(a), !table);
        if (!table) EXPECT_EQ(masked(a), masked(b));
        EXPECT_EQ(pdfDrawing(a).join('\n').toStdString(), pdfDrawing(b).join('\n').toStdString());
        const int last = int(kept.pages.size());
        EXPECT_TRUE(renderPageImage(kept, last) == renderPageImage(printed, last)) << "the preview's picture of the last page differs";
        if (!havePoppler()) continue;
        const Seen sa = look(a, dir.path(), QStringLiteral("held%1").arg(table)), sb = look(b, dir.path(), QStringLiteral("printed%1").arg(table));
        EXPECT_EQ(sa.text, sb.text);
        EXPECT_EQ(sa.fonts, sb.fonts);
        ASSERT_EQ(sa.pages.size(), sb.pages.size());
        for (qsizetype i = 0; i < sa.pages.size(); ++i) EXPECT_TRUE(sa.pages.at(i) == sb.pages.at(i)) << "page " << i + 1 << " differs at 150 dpi";
    }
}
