// The Qt windows of the small dialogs on the offscreen platform: each is
// driven as an operator would, and a screenshot of each is written to
// <build>/screenshots for review.
#include "common/globals.h"
#include "common/msg_form.h"
#include "common/sure_form.h"
#include "core/ui.h"
#include "platform/qt_app.h"
#include "common/qt_dialogs.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

using namespace qdx;

namespace {

// QDX_BIN_DIR is a string literal joined at compile time, so the folder sits beside the build's
// bin folder.
const QString kShots = QStringLiteral(QDX_BIN_DIR "/../screenshots");

// mkpath does nothing when the folder already exists, and a failed save is recorded as a test
// failure.
void screenshot(QWidget* w, const QString& name) {
    QDir().mkpath(kShots);
    EXPECT_TRUE(w->grab().save(kShots + QLatin1Char('/') + name + QStringLiteral(".png")));
}

// Runs `act` on the modal window named `name` as soon as it shows; a window
// still open after ten seconds is closed so that a failing test cannot hang.
void whenModal(const QString& name, std::function<void(QWidget*)> act) {
    // The poll must be armed before the blocking show call, because that call runs its own event
    // loop and the timer fires inside it every 10 ms. The timer is parented to qApp so it outlives
    // this function, and the start time is held in a shared_ptr so the lambda's copy keeps it
    // alive.
    auto* poll = new QTimer(qApp);
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    QObject::connect(poll, &QTimer::timeout, poll, [poll, name, act, started] {
        QWidget* w = QApplication::activeModalWidget();
        // Matching on objectName skips any other modal window that happens to be active.
        if (w && w->isVisible() && w->objectName() == name) {
            // Stopping before act runs means act is called only once, even if act spins the event
            // loop.
            poll->stop();
            poll->deleteLater();
            act(w);
        } else if (started->elapsed() > 10000) {
            poll->stop();
            poll->deleteLater();
            // Closing the window lets the blocked show call return, so the test can go on and
            // report the failure.
            if (w) w->close();
            ADD_FAILURE() << "window " << name.toStdString() << " did not show";
        }
    });
    poll->start(10);
}

class DialogWindows : public ::testing::Test {
protected:
    // Real Qt hosts make the dialogs open windows; TearDown puts the headless hosts back so other
    // tests open none.
    void SetUp() override {
        ensureApplication();
        setDialogHost(makeQtDialogHost());
        setUiHost(makeQtUiHost());
    }
    void TearDown() override {
        setDialogHost(makeHeadlessDialogHost());
        setUiHost(makeHeadlessUiHost());
    }
};

TEST_F(DialogWindows, ConfirmationShowsItsListAndReturnsTheButtonPressed) {
    SureForm& f = frmSure();
    f.ClearMsgFrom();
    RowSet rs{{"單號", "桌號", "金額"},
              {{QStringLiteral("A0001"), QStringLiteral("12"), 1280}, {QStringLiteral("A0002"), QStringLiteral("外帶"), 95}}};
    struct Case { const char* button; bool result, option; };
    // The three passes press OK, Cancel and the option button. SHOWMSG returns true for OK and for
    // the option button, and only the option button sets BUTTONOPTION.
    for (const Case c : {Case{"cmdOK", true, false}, Case{"cmdCancel", false, false}, Case{"cmdOption", true, true}}) {
        QString listText;
        bool cancelShown = false, listShown = false;
        // Locals are captured by reference; they outlive the lambda's run because SHOWMSG returns
        // only after the lambda has clicked a button.
        whenModal(QStringLiteral("frmSure"), [&](QWidget* w) {
            listShown = w->findChild<QWidget*>(QStringLiteral("elaList"))->isVisible();
            cancelShown = w->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->isVisible();
            auto* fg = w->findChild<GridView*>(QStringLiteral("fgList"));
            // The expected "A0001|95" shows that CellText(0, 1) is the first field of the first
            // data row and CellText(2, 2) is the third field of the second, with row 0 holding the
            // headings.
            listText = fg->grid()->CellText(0, 1) + u'|' + fg->grid()->CellText(2, 2);
            if (QLatin1String(c.button) == QLatin1String("cmdOK")) screenshot(w, QStringLiteral("frmSure"));
            w->findChild<QPushButton*>(QString::fromLatin1(c.button))->click();
        });
        const bool r = f.SHOWMSG(QStringLiteral("下列單據尚未結帳，確定要關帳嗎?"), QStringLiteral("訊息視窗"), QStringLiteral("Y"),
                                 &rs, QStringLiteral("確定"), QStringLiteral("取消"), false, QStringLiteral("選項"));
        EXPECT_EQ(r, c.result) << c.button;
        EXPECT_EQ(f.BUTTONOPTION, c.option) << c.button;
        EXPECT_TRUE(listShown);
        EXPECT_TRUE(cancelShown);
        EXPECT_EQ(listText, QStringLiteral("A0001|95"));
    }

    // "N": a plain message, Cancel hidden and OK centred.
    f.ClearMsgFrom();
    // Starts true so that a lambda that never runs fails the check.
    bool cancelShown = true;
    int okX = 0;
    whenModal(QStringLiteral("frmSure"), [&](QWidget* w) {
        cancelShown = w->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->isVisible();
        auto* ok = w->findChild<QPushButton*>(QStringLiteral("cmdOK"));
        okX = ok->x() + ok->width() / 2;
        screenshot(w, QStringLiteral("frmSure_message"));
        ok->click();
    });
    EXPECT_TRUE(f.SHOWMSG(QStringLiteral("資料已存檔"), QString(), QStringLiteral("n")));
    EXPECT_FALSE(cancelShown);
    // Integer division gives 6195 / 15 = 413 and 413 / 2 = 206, so the centre of OK must be within
    // 2 pixels of x = 206.
    EXPECT_NEAR(okX, 6195 / 15 / 2, 2);

    // Texts that look like markup are shown as they are, tags and all.
    const QString tagged = QStringLiteral("<b>單號</b> <CENTER> A&amp;B");
    QString msgText;
    bool plain = false;
    whenModal(QStringLiteral("frmSure"), [&](QWidget* w) {
        auto* msg = w->findChild<QLabel*>(QStringLiteral("elaMsg"));
        msgText = msg->text();
        plain = msg->textFormat() == Qt::PlainText;
        w->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
    });
    EXPECT_TRUE(f.SHOWMSG(tagged, QString(), QStringLiteral("N")));
    // The label keeps the tags and the entity as written because its text format is plain text.
    EXPECT_EQ(msgText, tagged);
    EXPECT_TRUE(plain);
}

TEST_F(DialogWindows, TimedMessageClosesItself) {
    ShopName = QStringLiteral("好吃餐廳");
    QString shown;
    whenModal(QStringLiteral("frmMsg"), [&](QWidget* w) {
        shown = w->findChild<QTextEdit*>(QStringLiteral("txtMsg"))->toPlainText();
        screenshot(w, QStringLiteral("frmMsg"));
    });
    QElapsedTimer t;
    t.start();
    // No button is clicked, so the call blocks until the window closes itself; the bounds put that
    // between 0.9 and 5 seconds.
    frmMsg().SHOWMSG(QStringLiteral("廚房單已送出\n桌號 12"), 1);
    const qint64 ms = t.elapsed();
    EXPECT_EQ(shown, QStringLiteral("廚房單已送出\n桌號 12"));
    EXPECT_GE(ms, 900) << "it closes at the first tick, one second after it opened";
    EXPECT_LT(ms, 5000);

    // A key press closes it at once.
    whenModal(QStringLiteral("frmMsg"), [](QWidget* w) { QTest::keyClick(w, Qt::Key_A); });
    t.restart();
    frmMsg().SHOWMSG(QStringLiteral("按任意鍵"), 30);
    EXPECT_LT(t.elapsed(), 5000);

    // Without waiting: on top, disabled, and gone after its second.
    frmMsg().ShowGo(QStringLiteral("列印中"), 1);
    MsgWindow* go = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<MsgWindow*>(w); m && m->isVisible()) go = m;
    ASSERT_NE(go, nullptr);
    EXPECT_FALSE(go->isEnabled());
    EXPECT_TRUE(go->windowFlags() & Qt::WindowStaysOnTopHint);
    // The QPointer turns null when the window is deleted, and qWaitFor processes events meanwhile
    // so the window's timer can fire.
    QPointer<MsgWindow> guard(go);
    EXPECT_TRUE(QTest::qWaitFor([&] { return guard.isNull(); }, 5000));
    // Cleared so no later test sees the shop name.
    ShopName.clear();
}

TEST_F(DialogWindows, CodePickerReturnsTheClickedRow) {
    // The fetcher answers any query with three fixed rows and ignores the SQL and its parameters,
    // so later calls can pass just "q".
    setRowFetcher([](const QString&, const QVariantList&, RowSet& out, QString&) {
        out.fields = {"Code", "Dscp"};
        out.rows = {{QStringLiteral("01"), QStringLiteral("現金")},
                    {QStringLiteral("02"), QStringLiteral("信用卡")},
                    {QStringLiteral("03"), QStringLiteral("悠遊卡")}};
        return true;
    });
    CodeForm& f = frmCode();
    QString code, desc;
    whenModal(QStringLiteral("frmCode"), [](QWidget* w) {
        screenshot(w, QStringLiteral("frmCode"));
        auto* view = w->findChild<GridView*>(QStringLiteral("fgCode"));
        // Model row 2 is the second data row, "02", because row 0 holds the headings.
        const QRect cell = view->visualRect(view->model()->index(2, 1));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    });
    // ShowPick returns true even when nothing is picked, as the Esc case below shows. The pick
    // comes back in code, desc and fvCode.
    ASSERT_TRUE(f.ShowPick(QStringLiteral("SELECT Code, Dscp FROM xxCODE WHERE CodeType = ?"), {QStringLiteral("PAY")},
                           code, &desc));
    EXPECT_EQ(f.fvCode, QStringLiteral("02"));
    EXPECT_EQ(code, QStringLiteral("02"));
    EXPECT_EQ(desc, QStringLiteral("信用卡"));

    // The heading row picks nothing and leaves the window open; Esc closes it.
    code = desc = QStringLiteral("keep");
    bool openAfterHeading = false;
    whenModal(QStringLiteral("frmCode"), [&](QWidget* w) {
        auto* view = w->findChild<GridView*>(QStringLiteral("fgCode"));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(0, 0)).center());
        openAfterHeading = w->isVisible();
        QTest::keyClick(view, Qt::Key_Escape);
    });
    ASSERT_TRUE(f.ShowPick(QStringLiteral("q"), {}, code, &desc));
    EXPECT_TRUE(openAfterHeading);
    EXPECT_EQ(f.fvCode, QString());
    EXPECT_EQ(code, QStringLiteral("keep"));

    // Enter picks the current row; the close box forgets the query.
    whenModal(QStringLiteral("frmCode"), [](QWidget* w) {
        auto* view = w->findChild<GridView*>(QStringLiteral("fgCode"));
        // Model row 3 is the third data row, "03".
        view->setCurrentIndex(view->model()->index(3, 0));
        QTest::keyClick(view, Qt::Key_Return);
    });
    ASSERT_TRUE(f.ShowPick(QStringLiteral("q"), {}, code));
    EXPECT_EQ(code, QStringLiteral("03"));
    whenModal(QStringLiteral("frmCode"), [](QWidget* w) { w->close(); });
    ASSERT_TRUE(f.ShowPick(QStringLiteral("q"), {}, code));
    EXPECT_EQ(f.lastQuery(), QString());
    // Removes the fake fetcher so later tests do not get these rows.
    setRowFetcher({});
}

// This poll looks for any QMessageBox rather than for a window name. Pressing No must make MsgBox
// return vbNo, and vbQuestion must give the Question icon.
TEST_F(DialogWindows, MessageBoxesAreQtMessageBoxes) {
    int style = 0;
    bool plain = false;
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, &style, &plain] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        poll->stop();
        poll->deleteLater();
        style = box->icon() == QMessageBox::Question ? 1 : 0;
        plain = box->textFormat() == Qt::PlainText;
        box->button(QMessageBox::No)->click();
    });
    poll->start(10);
    EXPECT_EQ(MsgBox(QStringLiteral("<b>要列印嗎?</b>"), vbYesNo | vbQuestion), vbNo);
    EXPECT_EQ(style, 1);
    EXPECT_TRUE(plain) << "a box text is shown as it is, never as markup";
}

} // namespace
