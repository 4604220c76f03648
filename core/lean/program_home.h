// The program folder an installed program's qdx-home.conf names, read
// without Qt, so that the plain slip programs and the Qt programs take the
// same folder from the same file, or refuse it alike; and QDX_HOME made
// absolute once, as every program starts.
#pragma once

#include <string>
#include <string_view>

namespace qdx {

// Makes a relative QDX_HOME absolute in the environment, against the
// current folder. Every program calls it first in main, before it enters
// the program folder: the folder is then taken once, from the folder the
// program was started in, and the programs it starts inherit that same
// folder. Later callers that still find it relative (a host that did not
// call it first) get it resolved against the current folder then. Nothing
// changes when QDX_HOME is unset, empty or absolute, nor when the current
// folder cannot be told: a relative QDX_HOME then names no folder, and the
// programs refuse it.
void anchorProgramHome();
// Whether QDX_HOME, set and not empty, is relative: only when
// anchorProgramHome could not make it absolute.
bool programHomeIsRelative();

// `path` made absolute from `base` (when relative), with its "." and ".."
// parts and doubled "/" taken out by their text, and no "/" at its end
// (except the root).
std::string cleanAbsolutePath(std::string_view path, const std::string& base);

// What qdx-home.conf beside an executable says.
struct InstalledHome {
    enum class Kind {
        None,       // there is no such file: the executable's folder is the program folder
        Folder,     // its first line names the program folder
        Unusable,   // it is there but names no folder one can rely on
    };
    Kind kind = Kind::None;
    std::string folder;   // Folder: the absolute path of its first line, cleaned
    std::string file;     // the qdx-home.conf path
};

// Reads `exeFolder`/qdx-home.conf as every settings file is read (a
// byte-order mark skipped, lines ending at CR LF, LF or CR). Never waits:
// the file is opened without blocking and read only when it is a regular
// file, so a FIFO, a device or a folder put there is Unusable, as are a
// link to nothing or a loop, a file that cannot be read, UTF-16 or a NUL
// byte, and a first line (blanks around it aside) that is not an absolute
// path of printable characters.
InstalledHome readInstalledHome(const std::string& exeFolder);

} // namespace qdx
