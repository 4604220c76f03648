/*
 * Builds the preview window and draws the control's current page as a pixmap inside a scroll area.
 * The tool bar buttons pass their clicks to the given actions. The zoom buttons instead change the
 * zoom state held in the PrintView and redraw. drawPage is the single place the scale is chosen.
 * It runs after refresh, after each zoom change, when the window is shown, and when the viewport
 * is resized while a fit mode is active.
 */
#include "platform/preview_window.h"

#include "platform/print_render.h"
#include "platform/print_view.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QShowEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>

namespace qdx {

PreviewWindow::PreviewWindow(PrintView& view, PreviewActions actions, QWidget* parent)
    : QWidget(parent), view_(view), actions_(std::move(actions)) {
    setWindowTitle(QStringLiteral("報表預覽畫面"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0, 0, 0x80));   // the windows' dark blue
    setPalette(pal);

    toolbar_ = new QWidget(this);
    toolbar_->setAutoFillBackground(true);
    auto* bar = new QHBoxLayout(toolbar_);
    auto button = [&](const QString& text, const QString& tip, const std::function<void()>& act) {
        auto* b = new QPushButton(text, toolbar_);
        if (!tip.isEmpty()) b->setToolTip(tip);
        // The action is captured by value. An action left empty makes its button do nothing when
        // clicked.
        connect(b, &QPushButton::clicked, this, [act] { if (act) act(); });
        bar->addWidget(b);
        return b;
    };
    button(QStringLiteral("指定印表機"), QString(), actions_.setupPrinter);
    button(QStringLiteral("|◀"), QStringLiteral("第一頁"), actions_.first);
    button(QStringLiteral("◀"), QStringLiteral("上一頁"), actions_.previous);
    button(QStringLiteral("▶"), QStringLiteral("下一頁"), actions_.next);
    button(QStringLiteral("▶|"), QStringLiteral("最後一頁"), actions_.last);
    saveXls_ = button(QStringLiteral("存檔XLS"), QString(), actions_.saveXls);
    saveCsv_ = button(QStringLiteral("存檔CSV"), QString(), actions_.saveCsv);
    button(QStringLiteral("放大"), QStringLiteral("放大"), [this] { zoomIn(); });
    button(QStringLiteral("縮小"), QStringLiteral("縮小"), [this] { zoomOut(); });
    button(QStringLiteral("頁寬"), QStringLiteral("符合頁寬"), [this] { fitWidth(); });
    button(QStringLiteral("整頁"), QStringLiteral("整頁"), [this] { fitPage(); });
    button(QStringLiteral("列印本頁"), QString(), actions_.printPage);
    print_ = button(QStringLiteral("&P 列印"), QString(), actions_.print);
    auto* exit = button(QStringLiteral("離開"), QString(), actions_.exit);
    // Escape clicks the exit button, so it runs the same exit action as a click.
    new QShortcut(QKeySequence(Qt::Key_Escape), this, [exit] { exit->click(); });
    pageNo_ = new QLabel(toolbar_);
    pageNo_->setStyleSheet(QStringLiteral("color: white"));
    bar->addWidget(pageNo_);
    bar->addStretch();

    page_ = new QLabel;
    page_->setAlignment(Qt::AlignCenter);
    scroll_ = new QScrollArea(this);
    scroll_->setWidget(page_);
    scroll_->setWidgetResizable(true);
    scroll_->setAlignment(Qt::AlignCenter);
    // The filter watches the viewport for resizes so that a fitted page can be drawn again for its
    // new room.
    scroll_->viewport()->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(toolbar_);
    layout->addWidget(scroll_, 1);
    // The window starts with the export buttons hidden and the page counter set.
    refresh(false);
}

void PreviewWindow::refresh(bool exportShown) {
    saveXls_->setVisible(exportShown);
    saveCsv_->setVisible(exportShown);
    const int pages = view_.PageCount();
    // With no pages the lower bound is 0 too, so the counter reads "0 / 0". Otherwise the page is
    // clamped to 1..pages.
    const int shown = qBound(pages > 0 ? 1 : 0, view_.PreviewPage(), pages);
    pageNo_->setText(QStringLiteral("%1 / %2").arg(shown).arg(pages));
    drawPage();
}

QWidget* PreviewWindow::pageViewport() const { return scroll_->viewport(); }

double PreviewWindow::fittedScale(bool widthOnly) const {
    // The room of the viewport less a margin; for the width, less the
    // vertical scroll bar whether it shows yet or not, so that a fitted
    // page does not bring in the bar that would make it too wide.
    constexpr int margin = 16;
    const QScrollBar* bar = scroll_->verticalScrollBar();
    // A scroll bar that is already shown has been taken out of the viewport's width, so only a
    // hidden bar's width is subtracted.
    const int barWidth = bar->isVisible() ? 0 : bar->sizeHint().width();
    const QSize room = scroll_->viewport()->size();
    const PrintModel& doc = view_.document();
    // Twips to pixels at 96 dots an inch. For example, A4's 11906 twips is about 793.7 px.
    const double widthPx = doc.pageWidth / 1440.0 * 96, heightPx = doc.pageHeight / 1440.0 * 96;
    if (widthPx <= 0 || heightPx <= 0) return 1;
    // Example: a viewport 816 px wide with a 16 px hidden bar gives (816 - 16 - 16) / 793.7 ≈
    // 0.988.
    const double byWidth = (room.width() - margin - (widthOnly ? barWidth : 0)) / widthPx;
    const double byHeight = (room.height() - margin) / heightPx;
    return qMax(0.05, widthOnly ? byWidth : qMin(byWidth, byHeight));
}

void PreviewWindow::drawPage() {
    const int pages = view_.PageCount();
    // While there is no page, or while the control's document is still open, nothing is drawn. A
    // scale of 0 makes the zoom buttons start from the control's Zoom.
    if (pages == 0 || view_.isDocumentOpen()) {
        page_->clear();
        scale_ = 0;
        return;
    }
    const int shown = qBound(1, view_.PreviewPage(), pages);
    const int mode = view_.ZoomMode();
    // For example, Zoom 150 in mode 0 gives a scale of 1.5, and the page is rendered at 144 dots
    // an inch.
    scale_ = mode == 0 ? qMax(0.05, view_.Zoom() / 100.0) : fittedScale(mode == 1);
    page_->setPixmap(QPixmap::fromImage(renderPageImage(view_.document(), shown, 96 * scale_)));
}

void PreviewWindow::setZoomPercent(double percent) {
    // Any zoom step switches to mode 0, so later resizes stop refitting the page.
    view_.setZoom(qBound(10.0, percent, 800.0));
    view_.setZoomMode(0);
    drawPage();
}

// The step starts from the scale shown. A fitted page at 0.988 zooms in to 123.5%.
void PreviewWindow::zoomIn() { setZoomPercent((scale_ > 0 ? scale_ * 100 : view_.Zoom()) * 1.25); }

void PreviewWindow::zoomOut() { setZoomPercent((scale_ > 0 ? scale_ * 100 : view_.Zoom()) / 1.25); }

void PreviewWindow::fitWidth() {
    view_.setZoomMode(1);
    drawPage();
}

void PreviewWindow::fitPage() {
    view_.setZoomMode(3);
    drawPage();
}

void PreviewWindow::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // The viewport has its real size only once the window is shown, so a fitted scale is worked
    // out again here.
    drawPage();
}

bool PreviewWindow::eventFilter(QObject* watched, QEvent* e) {
    // The room of the page changed: a fitted page is drawn for it.
    if (watched == scroll_->viewport() && e->type() == QEvent::Resize && view_.ZoomMode() != 0) drawPage();
    return QWidget::eventFilter(watched, e);
}

void PreviewWindow::setBusy(bool busy) {
    print_->setEnabled(!busy);
    // Qt stacks override cursors, so each setBusy(true) must be matched by one setBusy(false).
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void PreviewWindow::mousePressEvent(QMouseEvent* e) {
    // A press reaches the window only where no child takes it, such as between the tool bar's
    // buttons. Both positions are in the window's coordinates.
    if (toolbar_->geometry().contains(e->pos()) && actions_.toolbarClick) actions_.toolbarClick();
    QWidget::mousePressEvent(e);
}

} // namespace qdx
