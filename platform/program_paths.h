// Where the program lives: its folder (the executable's, or QDX_HOME), and the
// DAT and LOG folders beside it.
#pragma once

#include <QString>

namespace qdx {

// Absolute program folder, without a trailing separator: QDX_HOME when set;
// else, for an installed program, the folder its qdx-home.conf (beside the
// executable) names; else the executable's folder. When qdx-home.conf is
// there but names no folder (see enterProgramFolder), the file itself, in
// which nothing can be made.
QString programFolder();
// Makes the program folder the current folder. False, with `why` as the
// programs say it ("Path not found (program folder …)"), when it cannot be
// entered: QDX_HOME names no folder, or is not UTF-8 (the program could
// not name it); qdx-home.conf is there and cannot be used (not a regular
// file, unreadable, or a first line that is not an absolute path).
bool enterProgramFolder(QString* why);
// Lets a host that is not one of our executables (tests, qdxcall) state the
// executable path it stands for; QDX_HOME still wins.
void setExecutablePath(const QString& path);
// DAT and LOG beside the program folder as the kernel finds them: beside
// its target when the program folder is reached through a link.
QString datFolder();   // <program folder>/../DAT
QString logFolder();   // <program folder>/../LOG
QString bakFolder();   // <program folder>/BAK
// The file name of the running program, without folder ("qdxprintslip").
QString programFileName();

} // namespace qdx
