// The drawn road sets fontconfig up itself, with a configuration of its own
// (platform/font_config.h). What it draws must not change for it: every
// font name layouts use resolves to the same face (Latin names and signs
// the Ming face lacks included), and the PDF's text, its pages rendered by
// poppler and the control's own PNG pages are the same as with fontconfig's
// own start-up and the full system configuration.
#include "support/golden.h"
#include "support/pdf_pages.h"
#include "support/test_home.h"

#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

using namespace qdxtest;

namespace {

// The helper with the drawn road's font set-up ("own") or fontconfig's own
// with the system configuration ("fontconfig"); no configuration named by
// the environment, so each side loads its own.
RunResult fonts(const TestHome& home, const QString& mode, const QStringList& args) {
    QProcessEnvironment env = home.env();
    env.remove(QStringLiteral("FONTCONFIG_FILE"));
    env.remove(QStringLiteral("FONTCONFIG_PATH"));
    return runProgram(QStringLiteral("qdxtestfonts"), QStringList{mode} + args, env);
}

// The bench's demo slip: centred, double size, 38 lines of one dish.
QByteArray demoSlip() {
    QString text = QStringLiteral("<CENTER>\r\n<X2>\r\n");
    for (int i = 1; i <= 38; ++i)
        text += QStringLiteral("%1 牛肉麵 大碗 加辣      x1   %2\r\n").arg(i, 2, 10, QLatin1Char('0')).arg(i * 5 + 80, 3);
    return big5(text);
}

} // namespace

TEST(DrawnFonts, EveryFontNameResolvesToTheFaceFontconfigGives) {
    TestHome home;
    const RunResult config = fonts(home, QStringLiteral("own"), {QStringLiteral("config")});
    EXPECT_TRUE(config.out.trimmed().endsWith("/qdx-print-fonts.conf")) << "the drawn slips' configuration is installed";
    const RunResult own = fonts(home, QStringLiteral("own"), {QStringLiteral("resolve")});
    const RunResult plain = fonts(home, QStringLiteral("fontconfig"), {QStringLiteral("resolve")});
    ASSERT_EQ(own.exitCode, 0) << own.err.constData();
    ASSERT_EQ(plain.exitCode, 0) << plain.err.constData();
    EXPECT_EQ(own.out, plain.out);
    // The control's Windows names reach the AR PL faces.
    const QString table = QString::fromUtf8(own.out);
    EXPECT_TRUE(table.contains(QStringLiteral("細明體: AR PL UMing TW/"))) << own.out.constData();
    EXPECT_TRUE(table.contains(QStringLiteral("標楷體: AR PL UKai TW/"))) << own.out.constData();
}

TEST(DrawnFonts, DrawnOutputIsTheSameAsWithFontconfigsOwnStartUp) {
    if (!havePoppler()) GTEST_SKIP() << "pdftotext and pdftoppm (poppler-utils) are needed";
    TestHome home;
    const QString slip = home.write(QStringLiteral("slip.txt"), demoSlip());
    for (const QString& mode : {QStringLiteral("own"), QStringLiteral("fontconfig")}) {
        QDir().mkpath(home.path(mode));
        const RunResult s = fonts(home, mode, {QStringLiteral("sample"), home.path(mode + QStringLiteral("/sample.pdf"))});
        ASSERT_EQ(s.exitCode, 0) << s.err.constData();
        const RunResult d = fonts(home, mode, {QStringLiteral("slip"), slip, home.path(mode + QStringLiteral("/slip"))});
        ASSERT_EQ(d.exitCode, 0) << d.err.constData();
    }
    for (const QString& doc : {QStringLiteral("sample"), QStringLiteral("slip")}) {
        SCOPED_TRACE(doc.toStdString());
        const PdfPages own = readPdfPages(home.path(QStringLiteral("own/") + doc + QStringLiteral(".pdf")));
        const PdfPages plain = readPdfPages(home.path(QStringLiteral("fontconfig/") + doc + QStringLiteral(".pdf")));
        EXPECT_FALSE(own.text.trimmed().isEmpty());
        EXPECT_EQ(own.text, plain.text);
        ASSERT_FALSE(own.pages.isEmpty());
        ASSERT_EQ(own.pages.size(), plain.pages.size());
        for (int i = 0; i < own.pages.size(); ++i) EXPECT_TRUE(own.pages[i] == plain.pages[i]) << "page " << i + 1;
    }
    // The control's own PNG pages of the slip.
    for (int page = 1; page <= 2; ++page) {
        const QString name = QStringLiteral("/slip-%1.png").arg(page);
        const QByteArray own = readAll(home.path(QStringLiteral("own") + name));
        EXPECT_FALSE(own.isEmpty()) << "page " << page;
        EXPECT_TRUE(own == readAll(home.path(QStringLiteral("fontconfig") + name))) << "page " << page;
    }
}

TEST(DrawnFonts, DemoSlipTextIsTheGoldenText) {
    if (!havePoppler()) GTEST_SKIP() << "pdftotext (poppler-utils) is needed";
    TestHome home;
    const QString slip = home.write(QStringLiteral("slip.txt"), demoSlip());
    const RunResult d = fonts(home, QStringLiteral("own"), {QStringLiteral("slip"), slip, home.path(QStringLiteral("slip"))});
    ASSERT_EQ(d.exitCode, 0) << d.err.constData();
    const QByteArray text = readPdfPages(home.path(QStringLiteral("slip.pdf"))).text;
    EXPECT_TRUE(matchesGoldenText(QStringLiteral("drawn_road"), QStringLiteral("demo_slip"), QString::fromUtf8(text)));
}
