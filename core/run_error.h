// Run-time failures with the classic error numbers, so that error records read
// the same as the suite's other programs. Procedures trap their own failures
// and pass them to the loggers; nothing is raised to a public caller.
#pragma once

#include <QString>
#include <exception>

namespace qdx {

enum ErrNo : int {
    ErrInvalidArgument = 5,      // Invalid procedure call or argument
    ErrOverflow = 6,
    ErrBadFileName = 52,         // Bad file name or number
    ErrFileNotFound = 53,
    ErrFileAlreadyOpen = 55,
    ErrDeviceIO = 57,
    ErrFileExists = 58,
    ErrDiskFull = 61,
    ErrInputPastEnd = 62,
    ErrDeviceUnavailable = 68,
    ErrPermissionDenied = 70,
    ErrPathFileAccess = 75,
    ErrPathNotFound = 76,
    ErrDatabase = -2147467259,   // provider error (unspecified error)
};

// The description text that goes with a classic number.
QString describeError(int number);

struct RunError {
    int number = 0;
    QString description;
    bool isSet() const { return number != 0; }
};

// Thrown inside a procedure and caught by its own handler.
class QdxError : public std::exception {
public:
    QdxError(int number, QString description = {});
    const RunError& error() const { return err_; }
    int number() const { return err_.number; }
    const QString& description() const { return err_.description; }
    const char* what() const noexcept override { return what_.constData(); }
private:
    RunError err_;
    QByteArray what_;
};

// Maps an errno value of a failed open/read/write onto a classic number.
int errnoToErrNo(int e, bool pathMissing = false);
// A QdxError for errno, with the path or device named in the description.
QdxError errnoError(int e, const QString& what);

// The current error ("Err"): the loggers read it when a caller hands them only
// the procedure text. Set by handlers before they log.
RunError& currentError();
void setCurrentError(const RunError& e);
void clearCurrentError();

} // namespace qdx
