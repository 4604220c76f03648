// The log file (one time-stamped line per event) and the error file (one
// five-line record per trapped failure), both CP950, each line or record
// appended whole or not at all (appendBytesToFile) so that several copies
// of the program can share them and a full disk leaves no piece of one.
#pragma once

#include "core/run_error.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

namespace qdx {

// Process-wide values of the logging road.
extern QString LogFilePath;
extern QString ErrFilePath;
extern QString MsgText;   // shared buffer: text of the next log line or box

void WriteLog(const QString& text, const QString& path = QString());
// An outside value (a printer name, a file name) as it goes into a log line:
// control characters escaped ("\n", "\r", "\t", "\xHH"), so one event
// stays one line.
QString escapeControls(const QString& text);

// Error records. The one-argument forms describe the current error
// (currentError()); the two-argument forms make `err` the current error first.
void LogError(const QString& procedure);
void LogError(const QString& procedure, const RunError& err);
void ShowError(const QString& procedure);
void ShowError(const QString& procedure, const RunError& err);
int ShowErrorBox(const QString& procedure);
int ShowErrorBox(const QString& procedure, const RunError& err);

// Called with each error record's text as it is written (qdxcall shows it
// on standard error); nullptr for none. With a watcher set, ShowError and
// ShowErrorBox leave out a box that would go to standard error (headless):
// the watcher has put the whole record there already. Without one, a record
// the error file cannot take (a folder the user cannot write, a full disk)
// goes to standard error whole, after a line that says why, and a headless
// box is left out the same way.
using ErrorRecordWatcher = void (*)(const QString& record);
void setErrorRecordWatcher(ErrorRecordWatcher watcher);

// The record as written (lines 1 to 6, CR LF each), for a given time.
QString errorRecordText(const QString& procedure, const RunError& err, const QDateTime& at);

// Size in KB as a number or number text; default 100.
void TrimLogFile(const QString& sizeKB = QStringLiteral("100"));
void TrimErrFile(const QString& sizeKB = QStringLiteral("100"));

void WriteTEXT(const QString& text, const QString& path);
QVariant WriteStrCode(const QString& text, const QString& path);

// Appends bytes to a regular file (created when missing), whole or not at
// all, as appendBytesToFile does; 0 or its failure (appendError).
int appendToFile(const QString& path, const QByteArray& bytes);

} // namespace qdx
