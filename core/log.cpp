/*
 * Writes the program's log lines and error records. WriteLog appends a timed line to LogFilePath
 * in CP950. LogError and ShowErrorBox build a record through errorRecordText; appendRecord gives
 * it to a watcher set by setErrorRecordWatcher and appends it to ErrFilePath. A record that file
 * refuses goes to standard error, and a log line that cannot be written becomes an error record.
 * TrimLogFile and TrimErrFile hold both files to a size given in KB.
 */
#include "core/log.h"

#include "core/clock.h"
#include "core/cp950.h"
#include "core/file_lock.h"
#include "core/lean/control_escape.h"
#include "core/lean/file_bytes.h"
#include "core/lean/log_time.h"
#include "core/regular_file.h"
#include "core/ui.h"
#include "core/val.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace qdx {

QString LogFilePath;
QString ErrFilePath;
QString MsgText;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

QString recordBody(const QString& procedure, const RunError& err) {
    // Lines 2 to 6: a number that is not negative gets a leading blank.
    const QString number = err.number >= 0 ? QStringLiteral(" ") + QString::number(err.number)
                                            : QString::number(err.number);
    // The record ends in two CRLFs, leaving an empty line after each record in the file.
    return QStringLiteral("處理程序: (") + procedure + QStringLiteral(")") + kCrLf +
           QStringLiteral("執行錯誤, 代碼: ") + number + kCrLf +
           QStringLiteral("訊息: ") + kCrLf +
           QStringLiteral("     ") + err.description + kCrLf + kCrLf;
}

QString logTime(const QDateTime& at) {
    // An invalid time gives no text, so the log line then starts with " => ".
    if (!at.isValid()) return QString();
    const QDate d = at.date();
    const QTime t = at.time();
    return QString::fromStdString(logTimeText({d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()}));
}

QString recordTimeLine(const QDateTime& at) {
    return QStringLiteral("**記錄時間 - ") + at.toString(QStringLiteral("yy/MM/dd, HH:mm:ss ")) + kCrLf;
}

ErrorRecordWatcher recordWatcher = nullptr;

// A record the error file did not take goes to standard error, with why,
// so that a failure is never left without any record.
void recordOnStandardError(const QString& record, int why) {
    TellOnStandardError(appendError(why, ErrFilePath).description);
    QString text = record;
    text.replace(kCrLf, QStringLiteral("\n"));
    const QByteArray b = text.toUtf8();
    std::fwrite(b.constData(), 1, static_cast<size_t>(b.size()), stderr);
    std::fflush(stderr);
}

// True when the whole record is on standard error (given to the watcher,
// or not taken by the error file).
bool appendRecord(const QString& procedure, const RunError& err) {
    // With no error file and no watcher the record goes nowhere and false is returned.
    if (ErrFilePath.isEmpty() && !recordWatcher) return false;
    const QString text = errorRecordText(procedure, err, Now());
    // The watcher gets the text before the file is tried, and gets it whether or not the write
    // later fails.
    if (recordWatcher) recordWatcher(text);
    if (ErrFilePath.isEmpty()) return recordWatcher != nullptr;
    const int e = appendToFile(ErrFilePath, toCp950(text).raw());
    // Standard error is used only without a watcher, so a record is never written there twice.
    if (e != 0 && !recordWatcher) recordOnStandardError(text, e);
    return recordWatcher != nullptr || e != 0;
}

qint64 sizeLimit(const QString& sizeKB) {
    const QString t = sizeKB.trimmed();
    // A blank size counts as 100, giving a limit of 102400 bytes.
    return truncToInt64(1024.0 * (t.isEmpty() ? 100.0 : Val(t)));
}

} // namespace

void setErrorRecordWatcher(ErrorRecordWatcher watcher) { recordWatcher = watcher; }

int appendToFile(const QString& path, const QByteArray& bytes) {
    return appendBytesToFile(QFile::encodeName(path).constData(), std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

QString errorRecordText(const QString& procedure, const RunError& err, const QDateTime& at) {
    return recordTimeLine(at) + recordBody(procedure, err);
}

QString escapeControls(const QString& text) {
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Any C0 control, DEL or C1 control sends the whole text, as UTF-8, through
        // escapeControlsUtf8.
        if (u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0)) return QString::fromStdString(escapeControlsUtf8(text.toStdString()));
    }
    return text;   // the common case: nothing to escape
}

void WriteLog(const QString& text, const QString& path) {
    const QString target = path.isEmpty() ? LogFilePath : path;
    const QString line = logTime(Now()) + QStringLiteral(" => ") + text + kCrLf;
    // An empty target is treated as a failed append (ENOENT), so a missing log path still leaves
    // an error record.
    const int e = target.isEmpty() ? ENOENT : appendToFile(target, toCp950(line).raw());
    if (e != 0) LogError(QStringLiteral("WriteLog"), appendError(e, target));
}

void LogError(const QString& procedure) { appendRecord(procedure, currentError()); }

void LogError(const QString& procedure, const RunError& err) {
    // The error is made current first, so a later LogError or ShowErrorBox without one reports it.
    setCurrentError(err);
    appendRecord(procedure, err);
}

int ShowErrorBox(const QString& procedure) {
    const RunError err = currentError();
    Beep();
    // Beep comes before the record is written; the answer decides below whether a box is shown.
    const bool onStandardError = appendRecord(procedure, err);
    int answer = 0;
    if (onStandardError && ui().boxesGoToStandardError()) {
        // The whole record is on standard error; a headless box would only
        // write lines 2 to 5 there a second time.
        answer = headlessAnswer(vbOKOnly | vbExclamation);
    } else {
        QString body = recordBody(procedure, err);
        // The body ends "description CRLF CRLF"; one CRLF is cut, leaving the box text ending
        // after the description.
        body.chop(kCrLf.size());   // the box shows lines 2 to 5
        answer = MsgBox(body, vbOKOnly | vbExclamation, ProgramTitle());
    }
    ui().setDefaultCursor();
    return answer;
}

int ShowErrorBox(const QString& procedure, const RunError& err) {
    setCurrentError(err);
    return ShowErrorBox(procedure);
}

void ShowError(const QString& procedure) { ShowErrorBox(procedure); }
void ShowError(const QString& procedure, const RunError& err) { ShowErrorBox(procedure, err); }

void TrimLogFile(const QString& sizeKB) {
    if (LogFilePath.isEmpty()) return;
    // The back-up is a rename: an append of another copy lands in one file or
    // the other, never in a file being copied.
    const QByteArray from = QFile::encodeName(LogFilePath);
    const QByteArray to = QFile::encodeName(LogFilePath + QStringLiteral(".Bak"));
    // The log file's oversized content is moved to LogFilePath plus ".Bak".
    trimOversizedFile(from.constData(), sizeLimit(sizeKB), to.constData(), lockWait());
}

void TrimErrFile(const QString& sizeKB) {
    if (ErrFilePath.isEmpty()) return;
    // No back-up name is passed for the error file.
    trimOversizedFile(QFile::encodeName(ErrFilePath).constData(), sizeLimit(sizeKB), nullptr, lockWait());
}

void WriteTEXT(const QString& text, const QString& path) {
    // A failed append is recorded through LogError; no box is shown, unlike WriteStrCode.
    const int e = appendToFile(path, toCp950(text + kCrLf).raw());
    if (e != 0) LogError(QStringLiteral("WriteTEXT"), appendError(e, path));
}

QVariant WriteStrCode(const QString& text, const QString& path) {
    QByteArray bytes;
    bytes.reserve(text.size() * 2 + 2);
    for (QChar c : text) {
        // Each UTF-16 unit is written low byte first: 'A' (0x0041) gives 41 00. The closing CR LF
        // is two single bytes, not UTF-16 units.
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
        bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    bytes.append('\r').append('\n');
    const int e = appendToFile(path, bytes);
    if (e != 0) ShowError(QStringLiteral("basBase_WriteStrCode"), appendError(e, path));
    return QVariant();
}

} // namespace qdx
