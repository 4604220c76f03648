// Where the program lives: its folder (the executable's, or QDX_HOME), and the
// DAT and LOG folders beside it.
#pragma once

#include <QString>

namespace qdx {

// Absolute program folder, without a trailing separator: QDX_HOME when set;
// else, for an installed program, the folder its qdx-home.conf (beside the
// executable) names; else the executable's folder.
QString programFolder();
// Lets a host that is not one of our executables (tests, qdxcall) state the
// executable path it stands for; QDX_HOME still wins.
void setExecutablePath(const QString& path);
QString datFolder();   // <program folder>/../DAT
QString logFolder();   // <program folder>/../LOG
QString bakFolder();   // <program folder>/BAK
// The file name of the running program, without folder ("qdxprintslip").
QString programFileName();

} // namespace qdx
