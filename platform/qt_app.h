// The Qt application object, made only when a road needs one: the serial
// slip road runs without it. Without a display the offscreen platform is used.
#pragma once

#include "platform/process_args.h"

class QCoreApplication;

namespace qdx {

// The application object, made on first use; an existing one is kept as it
// is. It is a QApplication (widgets) whenever the windows plugin is loaded
// in the process, and a plain QGuiApplication otherwise: the drawn road paints
// without Qt Widgets. On a display the windows library is loaded first, as
// a message box may be needed.
QCoreApplication* ensureApplication();


} // namespace qdx
