#include "platform/preview_window.h"

#include "platform/print_render.h"
#include "platform/print_view.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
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
    button(QStringLiteral("列印本頁"), QString(), actions_.printPage);
    print_ = button(QStringLiteral("&P 列印"), QString(), actions_.print);
    auto* exit = button(QStringLiteral("離開"), QString(), actions_.exit);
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

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(toolbar_);
    layout->addWidget(scroll_, 1);
    refresh(false);
}

void PreviewWindow::refresh(bool exportShown) {
    saveXls_->setVisible(exportShown);
    saveCsv_->setVisible(exportShown);
    const int pages = view_.PageCount();
    const int shown = qBound(pages > 0 ? 1 : 0, view_.PreviewPage(), pages);
    pageNo_->setText(QStringLiteral("%1 / %2").arg(shown).arg(pages));
    if (pages == 0 || view_.isDocumentOpen()) {
        page_->clear();
        return;
    }
    // Zoom mode 0: the zoom in percent; otherwise the page fits the window.
    const double zoom = view_.ZoomMode() == 0 ? view_.Zoom() / 100.0 : 0;
    QImage img = renderPageImage(view_.document(), shown, 96 * (zoom > 0 ? zoom : 1));
    if (zoom <= 0) {
        const QSize room = scroll_->viewport()->size() - QSize(16, 16);
        if (room.isValid() && room.width() > 50) img = img.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    page_->setPixmap(QPixmap::fromImage(img));
}

void PreviewWindow::setBusy(bool busy) {
    print_->setEnabled(!busy);
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void PreviewWindow::mousePressEvent(QMouseEvent* e) {
    if (toolbar_->geometry().contains(e->pos()) && actions_.toolbarClick) actions_.toolbarClick();
    QWidget::mousePressEvent(e);
}

} // namespace qdx
