// The Qt application object, made only when a road needs one: the serial
// slip road runs without it. Without a display the offscreen platform is used.
#pragma once

class QCoreApplication;

namespace qdx {

void setProcessArgs(int argc, char** argv);
// A QApplication (widgets), made on first use; an existing core or GUI
// application object is kept as it is.
QCoreApplication* ensureApplication();

} // namespace qdx
