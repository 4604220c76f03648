// Files read whole (slips, INI files, text files) are read only when they are
// regular files: a FIFO would block the reader, a device such as /dev/zero
// would never end, and a link to a file of the system must not be printed.
// The file is opened once, without blocking, and read from that open file up
// to a size limit.
#pragma once

#include "core/run_error.h"

#include <QByteArray>
#include <QString>

#include <sys/types.h>

namespace qdx {

// 64 MB: far beyond any slip, INI or text file of the suite.
inline constexpr qint64 kDefaultFileReadLimit = qint64(64) * 1024 * 1024;

struct FileRead {
    // In the order of FileReadStatus (core/lean/file_bytes.h).
    enum class Status { Ok, Missing, NotRegular, TooLarge, Failed, NotText };
    Status status = Status::Failed;
    QByteArray bytes;
    int err = 0;          // errno of a failed open or read
    dev_t device = 0;     // identity of the file that was read
    ino_t inode = 0;
    mode_t mode = 0;      // its type and permission bits
    bool ok() const { return status == Status::Ok; }
};

enum class FinalLink { Follow, Refuse };

// Reads the whole file at `path` (bytes as the file system takes them).
// With FinalLink::Refuse a path whose last part is a symbolic link is not
// followed and counts as not a regular file.
FileRead readRegularFile(const QByteArray& path, qint64 maxBytes = kDefaultFileReadLimit,
                         FinalLink link = FinalLink::Follow);
FileRead readRegularFile(const QString& path, qint64 maxBytes = kDefaultFileReadLimit,
                         FinalLink link = FinalLink::Follow);

// readRegularFile for a settings or text file (readWholeTextFile): UTF-16
// or a NUL byte is NotText. Every settings file is read through here, its
// lines then through forEachTextLine (core/lean/text_lines.h).
FileRead readTextFileBytes(const QString& path, qint64 maxBytes = kDefaultFileReadLimit, FinalLink link = FinalLink::Follow);

// Opens `path` as readRegularFile opens a file, for a reader that streams
// it in pieces instead (a program file of an update may be larger than any
// whole read): the status (no bytes), and when it is Ok the open descriptor
// in *fd, which the caller closes.
FileRead openRegularFile(const QString& path, int* fd, FinalLink link = FinalLink::Follow);

// True when the last part of `path` is a symbolic link (followed or not).
bool isSymbolicLink(const QString& path);

// The error of a read that did not succeed, naming `shown` (the path as a
// person reads it): "not a regular file", "larger than N bytes", "a link to
// nothing", "not text", or the system's reason.
RunError fileReadError(const FileRead& r, const QString& shown, qint64 maxBytes = kDefaultFileReadLimit);

// The error of an append (appendToFile of core/log.h, appendBytesToFile)
// that failed with `e`, naming `shown`: "not a regular file" as the readers
// say it, else the system's reason.
RunError appendError(int e, const QString& shown);

// The bytes of a regular file within the default limit, for a procedure
// that traps its failures: a read that did not succeed throws QdxError with
// fileReadError's number and text.
QByteArray readRegularFileOrThrow(const QString& path);

} // namespace qdx
