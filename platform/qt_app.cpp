#include "platform/qt_app.h"

#include "core/ui.h"
#include "platform/font_config.h"

#include <QApplication>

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
    // Nothing has asked fontconfig for fonts yet: its set-up can be the short one.
    loadSystemFontConfig();
    static QApplication* app = new QApplication(processArgc(), processArgv());
    return app;
}

} // namespace qdx
