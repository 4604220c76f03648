#include "platform/qt_app.h"

#include "common/ui.h"

#include <QApplication>

namespace qdx {
namespace {
int g_argc = 1;
char g_arg0[] = "qdxprintslip";
char* g_defaultArgv[] = {g_arg0, nullptr};
char** g_argv = g_defaultArgv;
} // namespace

void setProcessArgs(int argc, char** argv) {
    g_argc = 1;   // Qt gets the program name only; the rest is ours
    g_argv = argc > 0 ? argv : g_defaultArgv;
}

QCoreApplication* ensureApplication() {
    if (QCoreApplication::instance()) return QCoreApplication::instance();
    if (isHeadless() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = new QApplication(g_argc, g_argv);
    return app;
}

} // namespace qdx
