// The printer's bell in a drawn document: control-font text rings the
// buzzer in the ESC/POS form of the document and draws nothing on a page.
#include "platform/print_render.h"
#include "platform/print_view.h"
#include "platform/printer_bell.h"
#include "platform/settings_store.h"
#include "support/process_state.h"
#include "support/test_home.h"

#include <gtest/gtest.h>

using namespace qdx;

namespace {

PrintModel bellDocument(const QString& font, const QString& text) {
    PrintView pv;
    pv.BeginDocument();
    pv.setFontName(font);
    pv.setFontSize(10);
    pv.WriteText(text);
    PrintModel doc = pv.document();
    pv.KillDocument();
    return doc;
}

bool pageIsWhite(const PrintModel& doc) {
    const QImage img = renderPageImage(doc, 1, 50);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 250) return false;
    return true;
}

} // namespace

TEST(PrinterBell, ControlFontRingsAndDrawsNothing) {
    qdxtest::ProcessStateGuard guard;
    qdxtest::TestHome home;
    const struct {
        const char* setting;
        QByteArray bytes;
    } cases[] = {
        {"", QByteArray("\x07", 1)},
        {"1B 42 02 02", QByteArray("\x1B\x42\x02\x02", 4)},
        {"1b4203", QByteArray("\x1B\x42\x03", 3)},
        {"bell", QByteArray("\x07", 1)},   // not hex pairs: BEL
        {"1B 4", QByteArray("\x07", 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        SaveSetting(QStringLiteral("QDX6"), QStringLiteral("KP"), QStringLiteral("BellCommand"), QString::fromLatin1(c.setting));
        EXPECT_EQ(printerBellCommand(), c.bytes);
        EXPECT_EQ(renderEscPos(bellDocument(QStringLiteral("Control"), QStringLiteral("C"))), c.bytes);
    }
    SaveSetting(QStringLiteral("QDX6"), QStringLiteral("KP"), QStringLiteral("BellCommand"), QString());
    EXPECT_EQ(controlFontBytes(QStringLiteral("CC")), QByteArray("\x07\x07", 2));
    EXPECT_TRUE(controlFontBytes(QStringLiteral("x")).isEmpty());

    EXPECT_TRUE(pageIsWhite(bellDocument(QStringLiteral("control"), QStringLiteral("C"))));
    EXPECT_FALSE(pageIsWhite(bellDocument(QStringLiteral("Arial"), QStringLiteral("C")))) << "ordinary text is drawn";
    const QByteArray raster = renderEscPos(bellDocument(QStringLiteral("Arial"), QStringLiteral("C")));
    EXPECT_TRUE(raster.startsWith(QByteArray("\x1D\x76\x30\x00", 4)));
}
