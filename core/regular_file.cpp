/*
 * Wraps the lean readers of core/lean/file_bytes.h for Qt callers: each reader encodes the path
 * with QFile::encodeName, maps FinalLink::Refuse to not following the final link, and copies the
 * lean result into a FileRead. fileReadError turns a failed FileRead into a RunError that names
 * the path as shown. appendError and readRegularFileOrThrow both go through it, so appends and
 * trapped procedures word their failures the same way.
 */
#include "core/regular_file.h"

#include "core/lean/file_bytes.h"

#include <QFile>

#include <cerrno>
#include <sys/stat.h>

namespace qdx {

namespace {

// Moves the bytes out, leaving `read` empty. The status is cast by position, so FileRead::Status
// must list its values in FileReadStatus order.
FileRead fromBytesRead(FileBytesRead<QByteArray>& read) {
    FileRead r;
    r.status = static_cast<FileRead::Status>(read.status);
    r.bytes = std::move(read.bytes);
    r.err = read.err;
    r.device = read.device;
    r.inode = read.inode;
    r.mode = read.mode;
    return r;
}

} // namespace

// The QByteArray path goes to the reader as it is, with no encoding.
FileRead readRegularFile(const QByteArray& path, qint64 maxBytes, FinalLink link) {
    FileBytesRead<QByteArray> read;
    readWholeFile(path.constData(), maxBytes, link == FinalLink::Refuse, read);
    return fromBytesRead(read);
}

FileRead readTextFileBytes(const QString& path, qint64 maxBytes, FinalLink link) {
    FileBytesRead<QByteArray> read;
    readWholeTextFile(QFile::encodeName(path).constData(), maxBytes, link == FinalLink::Refuse, read);
    return fromBytesRead(read);
}

FileRead readRegularFile(const QString& path, qint64 maxBytes, FinalLink link) {
    return readRegularFile(QFile::encodeName(path), maxBytes, link);
}

// *fd gets o.fd whatever the status; only an Ok status makes it a descriptor for the caller to
// close.
FileRead openRegularFile(const QString& path, int* fd, FinalLink link) {
    const OpenedForReading o = openForReading(QFile::encodeName(path).constData(), link == FinalLink::Refuse);
    FileRead r;
    r.status = static_cast<FileRead::Status>(o.status);
    r.err = o.err;
    r.device = o.st.st_dev;
    r.inode = o.st.st_ino;
    r.mode = o.st.st_mode;
    *fd = o.fd;
    return r;
}

// lstat does not follow the last part, and a path that cannot be examined gives false.
bool isSymbolicLink(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

RunError fileReadError(const FileRead& r, const QString& shown, qint64 maxBytes) {
    switch (r.status) {
    case FileRead::Status::Ok: return {};
    // A Missing read with no errno still counts as ENOENT, so it becomes ErrFileNotFound (53).
    case FileRead::Status::Missing: return errnoError(r.err ? r.err : ENOENT, shown).error();
    case FileRead::Status::NotRegular:
        return {ErrBadFileName, describeError(ErrBadFileName) + QStringLiteral(" (") + shown + QStringLiteral(": not a regular file)")};
    case FileRead::Status::TooLarge:
        return {ErrPathFileAccess, describeError(ErrPathFileAccess) + QStringLiteral(" (") + shown +
                                       QStringLiteral(": larger than %1 bytes)").arg(maxBytes)};
    case FileRead::Status::NotText:
        return {ErrBadFileName, describeError(ErrBadFileName) + QStringLiteral(" (") + shown +
                                    QStringLiteral(": not text: UTF-16 or a NUL byte)")};
    case FileRead::Status::Failed:
        // Missing is kept for a name with no entry: ENOENT here is a link
        // whose target is not there.
        if (r.err == ENOENT)
            return {ErrPathFileAccess, describeError(ErrPathFileAccess) + QStringLiteral(" (") + shown +
                                           QStringLiteral(": a link to nothing)")};
        break;
    }
    // Failed reads other than a dangling link end here; with no errno recorded, EIO gives
    // ErrDeviceIO (57).
    return errnoError(r.err ? r.err : EIO, shown).error();
}

// kAppendNotRegular is no errno, so it borrows the readers' NotRegular wording (ErrBadFileName)
// instead of errnoError.
RunError appendError(int e, const QString& shown) {
    if (e != kAppendNotRegular) return errnoError(e, shown).error();
    FileRead r;
    r.status = FileRead::Status::NotRegular;
    return fileReadError(r, shown);
}

// The path itself is the shown name in the thrown description.
QByteArray readRegularFileOrThrow(const QString& path) {
    FileRead r = readRegularFile(path);
    if (!r.ok()) {
        const RunError e = fileReadError(r, path);
        throw QdxError(e.number, e.description);
    }
    return std::move(r.bytes);
}

} // namespace qdx
