#include "platform/qt_app.h"

#include "core/ui.h"
#include "core/windows.h"
#include "platform/font_config.h"

#include <QGuiApplication>

#include <sys/stat.h>
#include <unistd.h>

namespace qdx {
QCoreApplication* ensureApplication() {
    if (QCoreApplication::instance()) return QCoreApplication::instance();
    if (isHeadless() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        // Services and cron jobs have none; Qt wants a private one.
        const QByteArray dir = "/tmp/runtime-" + QByteArray::number(::getuid());
        ::mkdir(dir.constData(), S_IRWXU);
        struct stat st {};
        if (::stat(dir.constData(), &st) == 0 && st.st_uid == ::getuid() && (st.st_mode & 077) == 0)
            qputenv("XDG_RUNTIME_DIR", dir);
    }
    // On a display a box may be asked for later, and a widget cannot be made
    // on a plain QGuiApplication: the windows plugin makes the application
    // object then, and whenever the process holds the plugin already. Should
    // it be missing, the boxes fall back to standard error.
    Windows* w = (!isHeadless() || windowsInProcess()) ? windows() : nullptr;
    // Nothing has asked fontconfig for fonts yet: its set-up can be the short one.
    loadSystemFontConfig();
    static QCoreApplication* app =
        w ? w->makeApplication(processArgc(), processArgv()) : new QGuiApplication(processArgc(), processArgv());
    return app;
}

} // namespace qdx
