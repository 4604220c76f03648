// Draws with fontconfig set up as the drawn road sets it up (MODE "own":
// the drawn slips' configuration, loaded by the program) or by fontconfig's
// own start-up with the system configuration (MODE "fontconfig"), so a test
// can compare the two.
//   qdxtestfonts MODE config           the drawn slips' configuration file
//   qdxtestfonts MODE resolve          the face each font name draws with
//   qdxtestfonts MODE sample OUT.pdf   fonts, a table and a barcode as PDF
//   qdxtestfonts MODE slip SLIP STEM   a slip as the drawn road draws it
#include "app/print_order.h"
#include "platform/font_config.h"
#include "platform/print_font.h"
#include "platform/print_view.h"
#include "platform/qt_app.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QRawFont>
#include <QTextLayout>

#include <cstdio>

using namespace qdx;

namespace {

void print(const QString& line) { std::printf("%s\n", line.toUtf8().constData()); }

// Family, style and a digest of the face's own tables: the same digest is
// the same face of the same font file.
QString faceOf(const QRawFont& raw) {
    QCryptographicHash h(QCryptographicHash::Sha1);
    h.addData(raw.fontTable("head"));
    h.addData(raw.fontTable("name"));
    h.addData(raw.fontTable("cmap"));
    return raw.familyName() + QLatin1Char('/') + raw.styleName() + QLatin1Char('/') +
           QString::fromLatin1(h.result().toHex().left(12));
}

void resolve() {
    const char16_t* names[] = {u"細明體", u"新細明體", u"標楷體", u"MingLiU", u"DFKai-SB", u"", u"Arial",
                               u"Courier New", u"Times New Roman", u"Tahoma", u"Verdana", u"微軟正黑體",
                               u"Microsoft JhengHei", u"SimSun", u"sans-serif", u"serif", u"monospace",
                               u"DejaVu Sans", u"Nimbus Sans", u"No Such Font"};
    // Latin, CJK and signs the Ming face may lack: the faces each run falls to.
    const QString text = QStringLiteral("Total 1,234 € → ✓ ☺ 牛肉麵 ㄅㄆ");
    for (const char16_t* name : names) {
        for (bool bold : {false, true}) {
            PrintStyle style;
            style.fontName = QString::fromUtf16(name);
            style.fontSize = 12;
            style.bold = bold;
            const QFont font = printQFont(style);
            QStringList runs;
            QTextLayout layout(text, font, twipsDevice());
            layout.beginLayout();
            layout.createLine();
            layout.endLayout();
            for (const QGlyphRun& run : layout.glyphRuns()) runs.append(faceOf(run.rawFont()));
            runs.sort();   // the runs come in no fixed order
            print(style.fontName + (bold ? QStringLiteral(" bold: ") : QStringLiteral(": ")) +
                  faceOf(QRawFont::fromFont(font)) + QStringLiteral(" | ") + runs.join(QStringLiteral(", ")));
        }
    }
}

bool sample(const QString& out) {
    PrintView pv;
    pv.setPageWidth(4535);
    pv.setPageHeight(8000);
    pv.setMarginLeft(90);
    pv.setMarginTop(0);
    pv.setMarginRight(0);
    pv.setMarginBottom(0);
    pv.BeginDocument();
    struct Line { const char16_t* font; double size; bool bold; const char16_t* text; };
    const Line lines[] = {
        {u"細明體", 13, false, u"桌次: A1-1  人數: 4"},
        {u"新細明體", 18, true, u"牛肉麵 大碗 加辣 x1 120"},
        {u"標楷體", 13, false, u"謝謝光臨 歡迎再來"},
        {u"標楷體", 13, true, u"外帶 No.0042"},
        {u"Arial", 12, false, u"Total 1,234 TWD"},
        {u"Arial", 12, true, u"Thank you! 收據"},
        {u"Courier New", 10, false, u"Order 20261215-0042"},
        {u"Times New Roman", 11, false, u"Served by: Mary"},
    };
    for (const Line& l : lines) {
        pv.setFontName(QString::fromUtf16(l.font));
        pv.setFontSize(l.size);
        pv.setFontBold(l.bold);
        pv.WriteLine(QString::fromUtf16(l.text));
    }
    pv.setFontName(QStringLiteral("細明體"));
    pv.setFontSize(11);
    pv.setFontBold(false);
    pv.setTableBorder(3);
    pv.PrintTable(QStringLiteral("<2150|^650|>880"), QStringLiteral("品名|數量|金額"),
                  QStringLiteral("滷肉飯|2|70;貢丸湯 Soup|1|35;"));
    const double y = pv.CurrentY() + 200;
    pv.DrawBarcode(BarcodeSymbology::Code39, "A1234567", 300, y, 4000, y + 700);
    pv.setPreview(true);
    pv.EndDocument();
    return pv.writePdf(out);
}

} // namespace

int main(int argc, char** argv) {
    const QByteArray mode = argc > 2 ? QByteArray(argv[1]) : QByteArray();
    const QByteArray what = argc > 2 ? QByteArray(argv[2]) : QByteArray();
    if (mode != "own" && mode != "fontconfig") {
        std::fprintf(stderr, "usage: qdxtestfonts own|fontconfig resolve|sample OUT.pdf|slip SLIP STEM\n");
        return 2;
    }
    // fontconfig's own start-up: an application object made before the
    // program's, so ensureApplication() keeps it and sets nothing up.
    static int qtArgc = 1;
    if (mode == "fontconfig") new QApplication(qtArgc, argv);
    else if (!loadPrintFontConfig()) return 3;
    ensureApplication();
    if (what == "config") {
        print(printFontConfigPath());
        return 0;
    }
    if (what == "resolve") {
        resolve();
        return 0;
    }
    if (what == "sample" && argc == 4) return sample(QString::fromLocal8Bit(argv[3])) ? 0 : 1;
    if (what == "slip" && argc == 5)
        return previewSlipFile(QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4])).isEmpty() ? 1 : 0;
    return 2;
}
