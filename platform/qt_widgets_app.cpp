#include "platform/qt_widgets_app.h"

#include "core/run_error.h"
#include "platform/qt_app.h"

#include <QApplication>

namespace qdx {
QApplication* widgetsApplication() {
    // ensureApplication() asks this plugin for a QApplication, as the
    // process holds it.
    return qobject_cast<QApplication*>(ensureApplication());
}

QApplication& requireWidgetsApplication() {
    if (QApplication* app = widgetsApplication()) return *app;
    throw QdxError(ErrInvalidArgument,
                   QStringLiteral("No window can be shown: this process was started without Qt Widgets"));
}

} // namespace qdx
