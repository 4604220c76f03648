// The windows' application object. Qt widgets need a QApplication, while the
// drawn road paints with a plain QGuiApplication and never loads Qt Widgets.
// This module lives in the windows plugin: platform/qt_app.h's
// ensureApplication() has the plugin make a QApplication in every process
// that can show a window.
#pragma once

class QApplication;

namespace qdx {

// The QApplication, made on first use; nullptr when the process already made
// a plain QGuiApplication, on which no widget may be built.
QApplication* widgetsApplication();

// As widgetsApplication(), for windows that cannot do without one: throws a
// run error instead of giving nullptr.
QApplication& requireWidgetsApplication();

} // namespace qdx
