// INI files of the suite (CP950 text): "[section]" lines, "key=value" lines,
// ";" comment lines. Sections and keys match without regard to letter case;
// keys and values are trimmed of blanks, and a value wholly enclosed in a
// pair of double or single quotes loses them. Values are read whole.
#pragma once

#include "core/run_error.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace qdx {

// The value of a key, or nothing when the file, section or key is missing.
// A byte-order mark in front of the file is skipped; lines end at CR LF, LF
// or a lone CR (core/lean/text_lines.h).
std::optional<QString> readIniValue(const QString& path, const QString& section, const QString& key);

// As readIniValue, for a file whose absence picks a default (a port's
// device, a database): a file that is there but cannot be read (another
// user's, a folder or FIFO at the path, one past the size limit) is no
// missing file and throws QdxError naming it.
std::optional<QString> readIniValueOrThrow(const QString& path, const QString& section, const QString& key);

// Writes key=value into the section, creating the file, the section or the key
// as needed and keeping every other line as it was. The file is replaced
// through a temporary file (a private file stays private). A link at the
// path is replaced by a file that holds only what is written, as for a
// missing file: its target is neither read into the new file nor changed.
// Edits of one file by several programs at once take turns (FileEditLock),
// so none loses another's key. False when it cannot be written (a line break
// in a name or the value, a folder, FIFO or device at the path, a full
// disk, an edit lock that cannot be had or that another program held past
// the wait, a section name holding "]" or a key holding "=" or any other
// name that would not read back as given), with the reason in `failure`
// when given; the file is then as it was. A byte-order mark in front of the
// file stays there.
bool writeIniValue(const QString& path, const QString& section, const QString& key, const QString& value,
                   RunError* failure = nullptr);

// All keys of a section in file order (empty when missing).
QStringList iniSectionKeys(const QString& path, const QString& section);

// The suite's INI routines: a missing file, section or key reads as the empty
// text. Only regular files are read: anything else, and a file the user
// cannot read, reads as empty with an error record. SetINIValue refuses what writeIniValue refuses (a line
// break, a "]" in a section name, a "=" in a key name), and is False when the
// file cannot be written; both with an error record saying why.
QString INIValue(const QString& path, const QString& section, const QString& key);
bool SetINIValue(const QString& path, const QString& section, const QString& key, const QString& value);

} // namespace qdx
