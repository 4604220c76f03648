// The program folder an installed program's qdx-home.conf names, read
// without Qt, so that the plain slip programs and the Qt programs take the
// same folder from the same file, or refuse it alike.
#pragma once

#include <string>
#include <string_view>

namespace qdx {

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
