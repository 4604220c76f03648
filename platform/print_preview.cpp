/*
 * Shows a print view's finished document: with a display it goes to the window's page viewer, and
 * headless it is written as a PDF and PNG pages under a fresh QDX_TRACE_DIR stem. newTraceFileStem
 * picks that stem.
 */
#include "platform/print_preview.h"

#include "core/run_error.h"
#include "core/ui.h"
#include "core/windows.h"
#include "platform/print_view.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>

namespace qdx {
namespace {

QStringList writeHeadlessPreview(PrintView& view) {
    const QString stem = newTraceFileStem(QStringLiteral("preview"), QStringLiteral(".pdf"));
    // An empty stem means QDX_TRACE_DIR is unset, so nothing is written and the list is empty.
    if (stem.isEmpty()) return {};
    QStringList written;
    // The PNG pages are still tried when the PDF fails; only files actually written are listed.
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
    // The counter is shared by every prefix for the process's life, e.g. prefix "preview", pid
    // 4242, serial 7 gives "<dir>/preview-4242-0007".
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
    QString why;
    Windows* w = windows(&why);
    // Having a display but no window layer is an error, not a silent skip.
    if (!w) throw QdxError(ErrInvalidArgument, QStringLiteral("No window can be shown: ") + why);
    w->showPages(caption, view.document());
    return {};
}

} // namespace qdx
