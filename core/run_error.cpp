/*
 * Maps classic error numbers to their texts and errno values onto those numbers, and builds
 * QdxError exceptions from them. errnoError joins both mappings: it takes the number from
 * errnoToErrNo and adds the path and the system's strerror text to the describeError text. The
 * current error is thread_local, so each thread's handlers and loggers see only their own.
 */
#include "core/run_error.h"

#include <cerrno>
#include <cstring>

namespace qdx {

// Any number not listed, including ErrDatabase and 0, gets the generic application-defined text.
QString describeError(int number) {
    switch (number) {
    case ErrInvalidArgument: return QStringLiteral("Invalid procedure call or argument");
    case ErrOverflow: return QStringLiteral("Overflow");
    case ErrBadFileName: return QStringLiteral("Bad file name or number");
    case ErrFileNotFound: return QStringLiteral("File not found");
    case ErrFileAlreadyOpen: return QStringLiteral("File already open");
    case ErrDeviceIO: return QStringLiteral("Device I/O error");
    case ErrFileExists: return QStringLiteral("File already exists");
    case ErrDiskFull: return QStringLiteral("Disk full");
    case ErrInputPastEnd: return QStringLiteral("Input past end of file");
    case ErrDeviceUnavailable: return QStringLiteral("Device unavailable");
    case ErrPermissionDenied: return QStringLiteral("Permission denied");
    case ErrPathFileAccess: return QStringLiteral("Path/File access error");
    case ErrPathNotFound: return QStringLiteral("Path not found");
    default: return QStringLiteral("Application-defined or object-defined error");
    }
}

// An empty description is replaced by the number's standard text. what_ keeps a UTF-8 copy, so
// what() stays valid for the object's life.
QdxError::QdxError(int number, QString description)
    : err_{number, description.isEmpty() ? describeError(number) : std::move(description)},
      what_(err_.description.toUtf8()) {}

// pathMissing matters only for ENOENT: 53 without it, 76 with it. Any errno not listed becomes
// ErrPathFileAccess (75).
int errnoToErrNo(int e, bool pathMissing) {
    switch (e) {
    case ENOENT: return pathMissing ? ErrPathNotFound : ErrFileNotFound;
    case ENOTDIR: return ErrPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS: return ErrPermissionDenied;
    case EIO:
    case EPIPE:
    case ECONNRESET:
    case ETIMEDOUT:
    case EAGAIN: return ErrDeviceIO;
    case ENOSPC: return ErrDiskFull;
    case ENXIO:
    case ENODEV:
    case ECONNREFUSED:
    case EHOSTUNREACH:
    case ENETUNREACH: return ErrDeviceUnavailable;
    case EINVAL: return ErrInvalidArgument;
    default: return ErrPathFileAccess;
    }
}

// For example, EACCES with "/tmp/a" gives number 70 and "Permission denied (/tmp/a: " plus the
// system's text and ")".
QdxError errnoError(int e, const QString& what) {
    const int n = errnoToErrNo(e);
    return QdxError(n, describeError(n) + QStringLiteral(" (") + what + QStringLiteral(": ") +
                           QString::fromLocal8Bit(strerror(e)) + QStringLiteral(")"));
}

// A function-local thread_local: each thread starts with number 0, so isSet() is false until a
// handler sets it.
RunError& currentError() {
    thread_local RunError err;
    return err;
}

void setCurrentError(const RunError& e) { currentError() = e; }
void clearCurrentError() { currentError() = RunError{}; }

} // namespace qdx
