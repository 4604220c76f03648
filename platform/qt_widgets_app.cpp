#include "platform/qt_widgets_app.h"

#include "core/run_error.h"
#include "platform/qt_app.h"

#include <QApplication>

namespace qdx {
namespace {

QCoreApplication* makeWidgetsApplication(int& argc, char** argv) { return new QApplication(argc, argv); }

// Installed as the library loads, before anything of it can make a window.
const bool factoryInstalled = (setApplicationFactory(&makeWidgetsApplication), true);

} // namespace

QApplication* widgetsApplication() {
    (void)factoryInstalled;
    return qobject_cast<QApplication*>(ensureApplication());
}

QApplication& requireWidgetsApplication() {
    if (QApplication* app = widgetsApplication()) return *app;
    throw QdxError(ErrInvalidArgument,
                   QStringLiteral("No window can be shown: this process was started without Qt Widgets"));
}

} // namespace qdx
