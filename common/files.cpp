/*
 * Small file helpers of the suite: existence tests, path splitting on either "\" or "/", making
 * folders and files, reading and writing whole CP950 text files, reading one line from a device,
 * and moving a file into a folder. Whole-file reads go through readRegularFile and writes through
 * writeWholeFile. A failure becomes a RunError that is logged or shown, or a QdxError thrown for
 * callers that handle it themselves.
 */
#include "common/files.h"

#include "core/log.h"
#include "core/regular_file.h"
#include "core/run_error.h"
#include "core/safe_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>

namespace qdx {
namespace {

qsizetype lastSeparator(const QString& path) {
    // lastIndexOf gives -1 when a separator is absent, so the result is -1 only when neither
    // separator occurs.
    return std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
}

} // namespace

bool FileExists(const QString& path) {
    if (path.isEmpty()) return false;
    const QFileInfo info(path);
    // A folder does not count as a file here.
    return info.exists() && !info.isDir();
}

bool DirExists(const QString& path) {
    if (path.isEmpty()) return false;
    return QFileInfo(path).isDir();
}

QString GetFileName(const QString& path) {
    const qsizetype i = lastSeparator(path);
    if (i <= 0) return path;
    return path.mid(i + 1);
}

QString GetPath(const QString& path) {
    const qsizetype i = lastSeparator(path);
    // "C:\a\b.txt" gives "C:\a", and a path with no separator gives "".
    if (i < 0) return QString();
    return path.left(i);
}

QString GetFileNameNoExt(const QString& path) {
    const qsizetype i = path.lastIndexOf(u'.');
    if (i < 0) return path;
    return path.left(i);
}

QString GetFileExt(const QString& text) {
    const qsizetype i = text.lastIndexOf(u'.');
    // A trailing dot gives "" just as no dot does: "a." gives "".
    if (i < 0 || i == text.size() - 1) return QString();
    return text.mid(i + 1);
}

QString AddPathSep(const QString& value, const QString& separator) {
    if (value.isEmpty()) return QString();
    // Only the value's last character is compared with the separator.
    if (value.right(1) == separator) return value;
    return value + separator;
}

void MakeFolderPath(const QString& path) {
    if (path.isEmpty()) return;
    QString p = path;
    p.replace(u'\\', u'/');
    // mkpath also succeeds when the folder already exists, and it makes any missing parents.
    if (QDir().mkpath(p)) return;
    // A failed mkpath may leave errno at zero, and that case is reported as EACCES.
    throw errnoError(errno ? errno : EACCES, path);
}

void MakeEmptyFile(const QString& path) {
    try {
        // Writes zero bytes, which empties a file that already exists.
        writeWholeFile(path, {});
    } catch (const QdxError& e) {
        // A folder, FIFO or device at the path, or a missing folder: the
        // caller goes on, the record says why no file was made.
        LogError(QStringLiteral("MakeEmptyFile"), e.error());
    }
}

void ListFolderFiles(QStringList& list, const QString& folder) {
    list.clear();
    QDir dir(folder);
    // Only plain file names come back, with no folder part and in no set order. A missing folder
    // leaves the list empty.
    list = dir.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::NoSort);
}

void TxtLoadFile(const QString& path, QString& text) {
    // A FIFO or a device is not read: it would block or never end.
    const FileRead r = readRegularFile(path);
    if (!r.ok()) {
        // The record names the cause: a missing file, a folder, not a
        // regular file, or the system's refusal.
        const bool folder = r.status == FileRead::Status::NotRegular && QFileInfo(path).isDir();
        ShowError(QStringLiteral("TxtLoadFile"), folder ? errnoError(EISDIR, path).error() : fileReadError(r, path));
        return;
    }
    text = fromCp950(QByteArrayView(r.bytes));
}

// Returns the bytes or throws. A missing file throws `missing` when one is given, with no log. Any
// other failure is logged under `procedure` and thrown as a QdxError, and a missing file without
// `missing` is thrown without a log.
QByteArray readNamedFileOrThrow(const QString& path, const QString& procedure, const std::optional<QdxError>& missing) {
    FileRead r = readRegularFile(path);
    if (r.ok()) return std::move(r.bytes);
    if (r.status == FileRead::Status::Missing && missing) throw *missing;
    const RunError e = fileReadError(r, path);
    if (r.status != FileRead::Status::Missing) LogError(procedure, e);
    throw QdxError(e.number, e.description);
}

void TxtSaveFile(const QString& path, const QString& text) {
    try {
        // A CRLF is added before encoding, so the saved file always ends with one line break.
        writeWholeFile(path, toCp950(text + QStringLiteral("\r\n")).raw());
    } catch (const QdxError& e) {
        ShowError(QStringLiteral("TxtSaveFile"), e.error());
    }
}

// Returns false only when the device is already at its end. A line ends at LF or CRLF, and a lone
// CR or a NUL byte becomes a space: "ab\r\ncd" gives "ab" then "cd", and "a\rb\n" gives "a b".
bool ReadLine(QIODevice& file, Cp950Bytes& line) {
    if (file.atEnd()) return false;
    QByteArray out;
    char c;
    while (file.getChar(&c)) {
        if (c == '\n') break;
        if (c == '\r') {
            char next;
            if (file.getChar(&next)) {
                if (next == '\n') break;
                // The byte after a lone CR is put back so that the next pass reads it.
                file.ungetChar(next);
            }
            out.append(' ');
            continue;
        }
        out.append(c == '\0' ? ' ' : c);
    }
    line = Cp950Bytes::fromRaw(out);
    return true;
}

bool MoveIntoFolder(const QString& file, const QString& folder, QString* error) {
    if (!DirExists(folder)) {
        try {
            MakeFolderPath(folder);
        } catch (const QdxError& e) {
            // The reason goes back to the caller, who reports it.
            if (error) *error = e.description();
            return false;
        }
    }
    // Checked again in case MakeFolderPath returned without making a folder.
    if (!DirExists(folder)) return false;
    const QString target = folder + QLatin1Char('/') + QFileInfo(file).fileName();
    // rename() replaces a file of that name in one step on one file system.
    if (::rename(QFile::encodeName(file).constData(), QFile::encodeName(target).constData()) == 0) return true;
    // EXDEV means the two paths are on different file systems, so the move falls back to a copy.
    // Any other error is returned.
    if (errno != EXDEV) {
        if (error) *error = errnoError(errno, target).description();
        return false;
    }
    // An old .part file is removed first because QFile::copy does not overwrite. Copying to the
    // .part name and then renaming it means the target never appears half-written.
    QFile::remove(target + QStringLiteral(".part"));
    if (!QFile::copy(file, target + QStringLiteral(".part")) ||
        ::rename(QFile::encodeName(target + QStringLiteral(".part")).constData(),
                 QFile::encodeName(target).constData()) != 0 ||
        !QFile::remove(file)) {
        // The original file is removed only after the rename succeeds, so a failure leaves the
        // source in place.
        if (error) *error = QStringLiteral("cannot move ") + file + QStringLiteral(" to ") + target;
        return false;
    }
    return true;
}

} // namespace qdx
