// The Qt application object, made only when a road needs one: the serial
// slip road runs without it. Without a display the offscreen platform is used.
#pragma once

#include "platform/process_args.h"

class QCoreApplication;

namespace qdx {

// A QApplication (widgets), made on first use; an existing core or GUI
// application object is kept as it is.
QCoreApplication* ensureApplication();

} // namespace qdx
