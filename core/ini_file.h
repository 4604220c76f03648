// INI files of the suite (CP950 text): "[section]" lines, "key=value" lines,
// ";" comment lines. Sections and keys match without regard to letter case;
// keys and values are trimmed of blanks, and a value wholly enclosed in a
// pair of double or single quotes loses them. Values are read whole.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace qdx {

// The value of a key, or nothing when the file, section or key is missing.
std::optional<QString> readIniValue(const QString& path, const QString& section, const QString& key);

// Writes key=value into the section, creating the file, the section or the key
// as needed and keeping every other line as it was. The file is replaced
// through a temporary file (a private file stays private). A link at the
// path is replaced by a file that holds only what is written, as for a
// missing file: its target is neither read into the new file nor changed.
// False when it cannot be written (a folder, FIFO or device at the path).
bool writeIniValue(const QString& path, const QString& section, const QString& key, const QString& value);

// All keys of a section in file order (empty when missing).
QStringList iniSectionKeys(const QString& path, const QString& section);

// The suite's INI routines: a missing file, section or key reads as the empty
// text. Only regular files are read (anything else reads as empty, with an
// error record). SetINIValue refuses a section, key or value holding a line
// break (False and an error record) and is False when the file cannot be
// written.
QString INIValue(const QString& path, const QString& section, const QString& key);
bool SetINIValue(const QString& path, const QString& section, const QString& key, const QString& value);

} // namespace qdx
