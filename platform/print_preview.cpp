#include "platform/print_preview.h"

#include "core/ui.h"
#include "platform/print_render.h"
#include "platform/print_view.h"
#include "platform/qt_widgets_app.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPixmap>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cstdio>

namespace qdx {
namespace {

QStringList writeHeadlessPreview(PrintView& view) {
    const QString stem = newTraceFileStem(QStringLiteral("preview"), QStringLiteral(".pdf"));
    if (stem.isEmpty()) return {};
    QStringList written;
    if (view.writePdf(stem + QStringLiteral(".pdf"))) written.append(stem + QStringLiteral(".pdf"));
    written += view.writePngPages(stem);
    for (const QString& f : written) std::fprintf(stderr, "preview: %s\n", qPrintable(f));
    return written;
}

} // namespace

QString newTraceFileStem(const QString& prefix, const QString& suffix) {
    const QString dir = qEnvironmentVariable("QDX_TRACE_DIR");
    if (dir.isEmpty()) return {};
    QDir().mkpath(dir);
    static int serial = 0;
    QString stem;
    do {
        ++serial;
        stem = QStringLiteral("%1/%2-%3-%4").arg(dir, prefix).arg(QCoreApplication::applicationPid()).arg(serial, 4, 10, QLatin1Char('0'));
    } while (QFile::exists(stem + suffix));
    return stem;
}

QStringList showPrintPreview(PrintView& view, const QString& caption) {
    if (isHeadless()) return writeHeadlessPreview(view);
    requireWidgetsApplication();
    QDialog dlg;
    dlg.setWindowTitle(caption);
    auto* layout = new QVBoxLayout(&dlg);
    auto* scroll = new QScrollArea(&dlg);
    auto* pages = new QWidget;
    auto* pagesLayout = new QVBoxLayout(pages);
    const PrintModel& doc = view.document();
    for (int p = 0; p < doc.pages.size(); ++p) {
        auto* label = new QLabel;
        label->setPixmap(QPixmap::fromImage(renderPageImage(doc, p + 1, 96)));
        pagesLayout->addWidget(label);
    }
    scroll->setWidget(pages);
    layout->addWidget(scroll);
    dlg.resize(460, 600);
    dlg.exec();
    return {};
}

} // namespace qdx
