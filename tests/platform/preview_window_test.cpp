// The report preview window on a real X server (an Xvfb of its own): the
// page fills the window's view when the window is shown and after a resize,
// and the zoom buttons change the scale it is drawn at. Screenshots are
// taken from the X server. QDX_PREVIEW_SHOT=stem keeps them for a look.
#include "data/report_window.h"
#include "platform/preview_window.h"
#include "platform/print_view.h"
#include "platform/qt_app.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QScrollArea>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

using namespace qdx;

namespace {

// An Xvfb on a display number it chooses itself (-displayfd), for this
// test program only; ended with it.
class OwnXServer {
public:
    OwnXServer() {
        server_.setProgram(QStringLiteral("Xvfb"));
        server_.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                              QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        server_.start();
        if (!server_.waitForStarted(5000)) return;
        // The display number comes as one line once the server listens.
        QByteArray line;
        for (int i = 0; i < 100 && !line.endsWith('\n'); ++i)
            if (server_.waitForReadyRead(100)) line += server_.readAllStandardOutput();
        bool ok = false;
        const int number = line.trimmed().toInt(&ok);
        if (ok) display_ = QStringLiteral(":%1").arg(number);
    }
    ~OwnXServer() {
        if (server_.state() != QProcess::NotRunning) {
            server_.terminate();
            if (!server_.waitForFinished(3000)) server_.kill();
            server_.waitForFinished(3000);
        }
    }
    QString display() const { return display_; }
    QByteArray errors() { return server_.readAllStandardError(); }

private:
    QProcess server_;
    QString display_;
};

// The box of white page pixels inside the viewport, in the shot of the
// top-level window.
QRect whiteBox(const QImage& shot, const QRect& viewport) {
    QRect box;
    for (int y = viewport.top(); y <= viewport.bottom() && y < shot.height(); ++y)
        for (int x = viewport.left(); x <= viewport.right() && x < shot.width(); ++x)
            if ((shot.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF) box |= QRect(x, y, 1, 1);
    return box;
}

class PreviewOnX : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server = new OwnXServer;
        if (server->display().isEmpty()) return;
        qputenv("DISPLAY", server->display().toLocal8Bit());
        qputenv("QT_QPA_PLATFORM", "xcb");
        qunsetenv("QDX_HEADLESS");
        qunsetenv("WAYLAND_DISPLAY");
        ensureApplication();
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    void SetUp() override {
        ASSERT_FALSE(server->display().isEmpty()) << "Xvfb did not come up: " << server->errors().constData();
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    }

    // The preview window the report window's Qt host shows.
    static PreviewWindow* shownPreview() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = dynamic_cast<PreviewWindow*>(w); p && p->isVisible()) return p;
        return nullptr;
    }
    // A screenshot from the X server once the window has settled, and the
    // viewport's place in it.
    static QImage shot(PreviewWindow& win, QRect* viewport, const char* name) {
        QTest::qWait(300);
        QApplication::processEvents();
        QImage img = win.screen()->grabWindow(win.winId()).toImage();
        QWidget* vp = win.pageViewport();
        *viewport = QRect(vp->mapTo(&win, QPoint(0, 0)), vp->size());
        if (!qEnvironmentVariableIsEmpty("QDX_PREVIEW_SHOT"))
            img.save(qEnvironmentVariable("QDX_PREVIEW_SHOT") + QLatin1Char('-') + QLatin1String(name) + QStringLiteral(".png"));
        return img;
    }
    // The page fits the view: as wide or as tall as the view allows (less
    // the window's margin), never a thumbnail.
    static void expectFitted(const QImage& img, const QRect& viewport) {
        const QRect box = whiteBox(img, viewport);
        SCOPED_TRACE(QStringLiteral("page %1x%2 in a view of %3x%4")
                         .arg(box.width()).arg(box.height()).arg(viewport.width()).arg(viewport.height()).toStdString());
        ASSERT_FALSE(box.isEmpty());
        EXPECT_TRUE(box.width() >= viewport.width() - 40 || box.height() >= viewport.height() - 40);
        EXPECT_LE(box.width(), viewport.width());
        EXPECT_LE(box.height(), viewport.height());
    }

    static OwnXServer* server;
};

OwnXServer* PreviewOnX::server = nullptr;

TEST_F(PreviewOnX, PageFillsTheWindowWhenShownAndResizedAndZoomChangesItsScale) {
    ReportWindow w(reportPreviewPolicy());
    w.ResetPage(3);
    w.fvHeader = QStringLiteral("銷售日報表");
    PrintView& v = w.vsp();
    v.BeginDocument();
    for (int i = 1; i <= 30; ++i) v.WriteLine(QStringLiteral("牛肉麵%1#%2#%3").arg(i).arg(i % 7 + 1).arg((i % 7 + 1) * 160));
    v.EndDocument();
    ASSERT_GE(v.PageCount(), 1);

    // As a report shows it: through the Qt host of the window.
    w.Show(false);
    PreviewWindow* win = shownPreview();
    ASSERT_NE(win, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(win));
    QRect viewport;
    QImage img = shot(*win, &viewport, "shown");
    // Maximised on the screen of 1280x1024 even without a window manager.
    EXPECT_GT(viewport.height(), 800);
    expectFitted(img, viewport);
    const double shownScale = win->pageScale();

    win->resize(900, 700);
    img = shot(*win, &viewport, "resized");
    expectFitted(img, viewport);
    EXPECT_NE(win->pageScale(), shownScale);
    const double fitted = win->pageScale();

    win->zoomIn();
    EXPECT_NEAR(win->pageScale(), fitted * 1.25, 1e-9);
    EXPECT_EQ(v.ZoomMode(), 0);
    win->zoomOut();
    win->zoomOut();
    EXPECT_NEAR(win->pageScale(), fitted / 1.25, 1e-9);
    img = shot(*win, &viewport, "smaller");
    EXPECT_LT(whiteBox(img, viewport).height(), viewport.height() - 60);

    // Page width in a landscape view: wider than the whole page, its width
    // filling the view, the rest reached by scrolling.
    win->fitWidth();
    img = shot(*win, &viewport, "width");
    EXPECT_EQ(v.ZoomMode(), 1);
    EXPECT_GT(win->pageScale(), fitted);
    const QRect box = whiteBox(img, viewport);
    EXPECT_GE(box.width(), viewport.width() - 40);
    EXPECT_GE(box.height(), viewport.height() - 2);   // taller than the view

    win->fitPage();
    img = shot(*win, &viewport, "page");
    EXPECT_NEAR(win->pageScale(), fitted, 0.02);
    expectFitted(img, viewport);
    w.cmdExit_Click();
}

} // namespace
