// Path tests, path texts, folders, and whole files moved in and out of text.
// Both "\" and "/" separate folders in the path texts, as stored paths of the
// suite use either.
#pragma once

#include "core/cp950.h"
#include "core/run_error.h"

#include <QIODevice>
#include <QString>
#include <QStringList>

#include <optional>

namespace qdx {

bool FileExists(const QString& path);
bool DirExists(const QString& path);
QString GetFileName(const QString& path);
QString GetPath(const QString& path);
QString GetFileNameNoExt(const QString& path);
QString GetFileExt(const QString& text);
QString AddPathSep(const QString& value, const QString& separator);
// Creates every missing folder along the path; throws QdxError when one
// cannot be made.
void MakeFolderPath(const QString& path);
// The file at the path becomes empty (a link there is replaced). A folder,
// FIFO or device at the path, or a missing folder, leaves things as they
// are with an error record "MakeEmptyFile".
void MakeEmptyFile(const QString& path);
// Names of the ordinary (not hidden) files of a folder.
void ListFolderFiles(QStringList& list, const QString& folder);
// The whole file as text (CP950), and text written as the whole file + CR LF.
// A file written whole (here and by MakeEmptyFile) replaces a link at the
// path, never writes through it.
void TxtLoadFile(const QString& path, QString& text);
// The bytes of a file a call names, for a call that raises its failures:
// read as every file is (readRegularFile: a regular file within the
// readers' limit, opened without waiting). A file that is there but cannot
// be read (a FIFO, a folder, a device, another user's file, one past the
// limit) raises QdxError after an error record of `procedure` naming the
// file; a missing one raises `missing` (the call's own answer; by default
// the reader's error) without a record.
QByteArray readNamedFileOrThrow(const QString& path, const QString& procedure, const std::optional<QdxError>& missing = {});
void TxtSaveFile(const QString& path, const QString& text);

// One line of an open file. A line ends at CR LF or at a lone LF; a lone CR
// and a zero byte are kept as blanks. True with the line (an empty line
// included); False only at the end of the file.
bool ReadLine(QIODevice& file, Cp950Bytes& line);

// Moves a printed file into `folder` under its own name, replacing a file of
// that name there. Creates the folder when missing. Returns false (the file
// stays where it was) when the folder cannot be made or the move fails.
bool MoveIntoFolder(const QString& file, const QString& folder, QString* error = nullptr);

} // namespace qdx
