/*
 * Implements the Qt windows behind the dialog host. QtDialogs answers each request by building a
 * SureWindow, MsgWindow or CodeWindow, or a standard file dialog, running it over the active
 * window and reading its result after it closes. Every call first requires a widgets application.
 * Sizes are given in twips and converted by px, and each window centres itself as the last step of
 * its constructor. A timed message that is not waited for is built on the heap and deletes itself
 * when it closes.
 */
#include "common/qt_dialogs.h"

#include "common/globals.h"
#include "core/grid.h"
#include "common/sure_form.h"
#include "platform/qt_widgets_app.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>
#include <QTimer>

namespace qdx {
namespace {

// Adding 0.5 before truncating rounds to the nearest pixel for non-negative twips: at 15 twips per
// pixel, 6015 gives 401 and 795 gives 53.
int px(double twips) { return static_cast<int>(twips / TwipsPerPixel + 0.5); }

// May be null when no window of the program is active, so the dialogs then open without an owner.
QWidget* ownerWindow() { return QApplication::activeWindow(); }

// The window in the middle of the screen, 25 pixels (375 twips) kept free for
// the task bar.
void centreOnScreen(QWidget* w) {
    // A window not yet shown may have no screen of its own, so the primary screen stands in; with
    // neither, the window is left where it is.
    const QScreen* s = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (!s) return;
    const QRect g = s->geometry();
    // Example: on a 1920×1080 screen a 401×300 window goes to x = (1920 − 401) / 2 = 759 and y =
    // (1080 − 300 − 25) / 2 = 377.
    w->move(g.x() + (g.width() - w->width()) / 2, g.y() + (g.height() - w->height() - 25) / 2);
}

QFont buttonFont() {
    QFont f(QStringLiteral("新細明體"));
    f.setPointSizeF(14.25);
    f.setBold(true);
    return f;
}

class QtDialogs : public DialogHost {
public:
    SureAnswer showSure(const SureView& view) override {
        requireWidgetsApplication();
        SureWindow w(view, ownerWindow());
        w.exec();
        // answer_ starts as Cancel, so closing with the title-bar box reports Cancel.
        return w.answer();
    }

    void showTimedMessage(const QString& text, int seconds, bool wait) override {
        requireWidgetsApplication();
        if (wait) {
            MsgWindow w(text, seconds, ownerWindow());
            w.exec();
            return;
        }
        // Without a parent and disabled, this window takes no clicks or keys, so only its timer
        // closes it; WA_DeleteOnClose then frees it.
        auto* w = new MsgWindow(text, seconds);
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->setWindowFlag(Qt::WindowStaysOnTopHint);
        w->setEnabled(false);
        w->show();
    }

    int showPicker(const PickView& view, bool& closedByBox) override {
        requireWidgetsApplication();
        CodeWindow w(view, ownerWindow());
        w.exec();
        // Read after exec, so it tells a close by the title-bar box apart from Esc or a pick.
        closedByBox = w.closedByBox();
        return w.picked();
    }

    QString chooseOpenFile(const QString& title, const QString& filter, const QString& folder) override {
        requireWidgetsApplication();
        // Like the other choosers, gives an empty string when the user cancels.
        return QFileDialog::getOpenFileName(ownerWindow(), title, folder, filter);
    }
    QString chooseSaveFile(const QString& title, const QString& filter) override {
        requireWidgetsApplication();
        return QFileDialog::getSaveFileName(ownerWindow(), title, QString(), filter);
    }
    QString chooseSaveFileAs(const QString& title, const QString& filter, const QString& defaultName) override {
        requireWidgetsApplication();
        return QFileDialog::getSaveFileName(ownerWindow(), title, defaultName, filter);
    }
    QString chooseFolder(const QString& prompt) override {
        requireWidgetsApplication();
        return QFileDialog::getExistingDirectory(ownerWindow(), prompt);
    }
};

} // namespace

std::unique_ptr<DialogHost> makeQtDialogHost() { return std::make_unique<QtDialogs>(); }

} // namespace qdx

namespace qdx {


SureWindow::SureWindow(const SureView& v, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmSure"));
    setWindowTitle(v.title);
    const SureLayout& l = v.layout;
    const int width = px(SureMetrics::BarWidth);
    // The button bar is a fixed 795 twips high, and the upper frame takes the rest of the height.
    const int barHeight = px(795);
    // The window heights count the caption bar, as the form's do.
    const int height = px(l.windowHeight) - 34;
    setFixedSize(width, height);

    auto* upper = new QFrame(this);
    upper->setObjectName(QStringLiteral("vsElastic2"));
    upper->setGeometry(0, 0, width, height - barHeight);

    int y = 4;
    auto* msg = new QLabel(v.message, upper);
    msg->setObjectName(QStringLiteral("elaMsg"));
    msg->setTextFormat(Qt::PlainText);
    msg->setWordWrap(true);
    msg->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    msg->setFrameShape(QFrame::StyledPanel);
    QFont mf(QStringLiteral("新細明體"));
    mf.setPointSizeF(12);
    msg->setFont(mf);
    msg->setContentsMargins(6, 6, 6, 6);
    const int listHeight = px(SureMetrics::ListHeight);
    // Capped so the message, the list when shown and their 4-pixel gaps fit inside the upper
    // frame; a negative result is clamped to zero on the next line.
    const int msgHeight = std::min(px(l.messageHeight), upper->height() - y - (l.listVisible ? listHeight + 4 : 0) - 4);
    msg->setGeometry(4, y, width - 8, std::max(0, msgHeight));
    msg->setVisible(l.messageVisible);
    // When the message is hidden the list moves up to the top margin.
    if (l.messageVisible) y += msgHeight + 4;

    auto* listPanel = new QFrame(upper);
    listPanel->setObjectName(QStringLiteral("elaList"));
    listPanel->setGeometry((width - px(6015)) / 2, y, px(6015), listHeight);
    listPanel->setVisible(l.listVisible);
    // The list is optional; GridView takes a non-const Grid, hence the const_cast.
    if (v.list) {
        auto* fg = new GridView(const_cast<Grid*>(v.list), listPanel);
        fg->setObjectName(QStringLiteral("fgList"));
        fg->setGeometry(0, 0, listPanel->width(), listPanel->height());
    }

    auto* bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("elaSure"));
    bar->setGeometry(0, height - barHeight, width, barHeight);
    bar->setFrameShape(QFrame::StyledPanel);
    const int bw = px(SureMetrics::ButtonWidth), bh = px(SureMetrics::ButtonHeight), by = (barHeight - bh) / 2;
    auto button = [&](const char* name, const QString& text, double left, bool visible, SureAnswer a) {
        auto* b = new QPushButton(text, bar);
        b->setObjectName(QString::fromLatin1(name));
        b->setFont(buttonFont());
        b->setGeometry(px(left), by, bw, bh);
        b->setVisible(visible);
        // The answer is stored before the window closes; only Cancel rejects, so exec's result
        // alone cannot separate OK from Option.
        connect(b, &QPushButton::clicked, this, [this, a] {
            answer_ = a;
            a == SureAnswer::Cancel ? reject() : accept();
        });
        return b;
    };
    button("cmdOption", v.optionTitle, l.optionLeft, l.optionVisible, SureAnswer::Option);
    QPushButton* ok = button("cmdOK", v.okTitle, l.okLeft, true, SureAnswer::OK);
    button("cmdCancel", v.cancelTitle, l.cancelLeft, l.cancelVisible, SureAnswer::Cancel);
    // Enter presses OK, whatever buttons are visible.
    ok->setDefault(true);
    ok->setFocus();
    centreOnScreen(this);
}

MsgWindow::MsgWindow(const QString& text, int seconds, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), seconds_(seconds) {
    setObjectName(QStringLiteral("frmMsg"));
    setWindowTitle(ProgramTitle());
    const int width = px(7155), height = px(5205) - 34;
    setFixedSize(width, height);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x00, 0x00, 0x80));
    setPalette(pal);
    setAutoFillBackground(true);

    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    frame->setGeometry(0, 0, width, height);
    // Together with the text box's filters below, a click or key anywhere in the window closes it
    // early.
    frame->installEventFilter(this);

    QFont labelFont(QStringLiteral("新細明體"));
    labelFont.setPointSizeF(14.25);
    labelFont.setBold(true);
    auto* logo = new QLabel(frame);
    logo->setObjectName(QStringLiteral("imgLogo"));
    logo->setGeometry(12, 10, 64, 48);
    if (!LogoFilePath.isEmpty() && QFileInfo::exists(LogoFilePath)) {
        QPixmap pm(LogoFilePath);
        if (!pm.isNull()) logo->setPixmap(pm.scaled(logo->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    auto* shop = new QLabel(ShopName, frame);
    shop->setObjectName(QStringLiteral("lblCustName"));
    shop->setGeometry(84, 10, width - 96, 48);
    shop->setFont(labelFont);
    shop->setStyleSheet(QStringLiteral("color: white;"));

    auto* msg = new QTextEdit(frame);
    msg->setObjectName(QStringLiteral("txtMsg"));
    msg->setReadOnly(true);
    QFont tf(QStringLiteral("Times New Roman"));
    tf.setPointSizeF(15.75);
    tf.setBold(true);
    msg->setFont(tf);
    msg->setStyleSheet(QStringLiteral("QTextEdit { background: #FFFFC0; color: #800000; }"));
    msg->setPlainText(text);
    msg->setGeometry(12, 66, width - 24, height - 66 - 58);
    // A QTextEdit receives mouse presses on its viewport, so the filter must be installed there as
    // well as on the widget itself.
    msg->viewport()->installEventFilter(this);
    msg->installEventFilter(this);

    auto* desc = new QLabel(ProgramTitle(), frame);
    desc->setObjectName(QStringLiteral("lblMsg"));
    desc->setGeometry(12, height - 46, width - 140, 34);
    desc->setStyleSheet(QStringLiteral("color: #C0C0FF;"));

    auto* exit = new QPushButton(QStringLiteral("離開"), frame);
    exit->setObjectName(QStringLiteral("cmdExit"));
    exit->setFont(labelFont);
    exit->setGeometry(width - 118, height - 50, 106, 40);
    connect(exit, &QPushButton::clicked, this, &QDialog::accept);

    timer_ = new QTimer(this);
    timer_->setInterval(1000);
    // Ticks once a second; tick counts them toward seconds_.
    connect(timer_, &QTimer::timeout, this, &MsgWindow::tick);
    timer_->start();
    centreOnScreen(this);
}

// With seconds 3 the window closes on the third tick, about three seconds after opening; zero or a
// negative count closes it on the first tick.
void MsgWindow::tick() {
    ++count_;
    if (count_ >= seconds_) {
        timer_->stop();
        close();
    }
}

bool MsgWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress) {
        // Any mouse press or key press on a watched widget closes the window and is swallowed, so
        // the text box never handles it.
        accept();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Keys that reach the dialog itself, not one of its filtered children, also close it.
void MsgWindow::keyPressEvent(QKeyEvent*) { accept(); }

CodeWindow::CodeWindow(const PickView& v, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), fixedRows_(v.grid->FixedRowCount()) {
    setObjectName(QStringLiteral("frmCode"));
    setWindowTitle(v.caption);
    resize(px(4275), px(5190) - 34);
    view_ = new GridView(v.grid, this);
    view_->setObjectName(QStringLiteral("fgCode"));
    view_->setGeometry(0, 0, width(), height());
    // The first data row is selected only when the grid has one.
    if (v.grid->RowCount() > fixedRows_) view_->selectRow(fixedRows_);
    connect(view_, &GridView::Click, this, [this](int row) {
        // Clicks on heading rows are ignored.
        if (row >= fixedRows_) pick(row);
    });
    connect(view_, &GridView::KeyDown, this, [this](int key, int) {
        // Key 27 is Esc: closing_ is set first so closeEvent does not count this as a close by the
        // box.
        if (key == 27) {
            closing_ = true;
            reject();
        } else if (view_->currentIndex().isValid() && view_->currentIndex().row() >= fixedRows_) {
            pick(view_->currentIndex().row());
        }
    });
    centreOnScreen(this);
}

void CodeWindow::pick(int row) {
    // picked_ stays −1 unless a row is picked; closing_ keeps closeEvent from counting the pick as
    // a close by the box.
    picked_ = row;
    closing_ = true;
    accept();
}

void CodeWindow::closeEvent(QCloseEvent* event) {
    // Only a close that neither a pick nor Esc set up is counted as the title-bar box.
    if (!closing_) closedByBox_ = true;
    QDialog::closeEvent(event);
}

} // namespace qdx
