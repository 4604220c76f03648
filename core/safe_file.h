// One way for the exports and back-ups to write a file: the bytes go into a
// temporary file in the target's folder, and only a finished file is renamed
// over the target. A symbolic link at the target is replaced by the new file,
// never followed, and a write that fails leaves the older file as it was.
//
// A name part that comes from data or from a caller (a report's title, an
// order number, a store code) is checked before it becomes part of a path:
// "/", "\", "..", NUL and control characters are refused, so such a name
// never reaches another folder.
#pragma once

#include "core/file_lock.h"

#include "core/run_error.h"

#include <QString>
#include <QTemporaryFile>

namespace qdx {

// True when `part` may be part of a file name: no "/", "\", "..", NUL or
// control character.
bool isSafeNamePart(const QString& part);
// The error of a refused name part: `what` names the part ("file name",
// "order number", ...).
QdxError unsafeNameError(const QString& what, const QString& value);

// The mode of a written file: that of the regular file it replaces (else
// what a new file gets under the umask); owner-only whatever was there
// (keys, passwords and copies of private settings); or readable by all
// whatever the umask (files published to other users).
enum class FileMode { AsReplaced, Private, Public };

// The name a write error on `device` gives: the target of a SafeFileWriter's
// temporary file, else the file's own name (empty for what is no file).
QString fileNameOf(const QIODevice& device);

class SafeFileWriter {
public:
    explicit SafeFileWriter(const QString& target, FileMode mode = FileMode::AsReplaced);
    ~SafeFileWriter();   // an uncommitted temporary file is removed
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;

    // Creates the temporary file. With `keepOld` the writer appends: at
    // commit() the new bytes go onto the end of the target in place
    // (appendBytesToFile), under the target's own lock, the one every
    // appender takes, so runs and writers appending to one file at once all
    // keep their bytes; a lock held past lockWait() fails the commit. A link
    // at the target counts as no file: it is replaced by a file of the new
    // bytes, never followed. Raises QdxError (errno mapped, the target
    // named) when it cannot be made.
    void open(bool keepOld = false);
    QIODevice& device() { return file_; }
    // The temporary file, for writers that write by path; they write it
    // before commit().
    QString tempPath() const { return file_.fileName(); }
    const QString& target() const { return target_; }
    // True once a write into the temporary file has failed: what it holds
    // is not what was written, and commit() would only fail again.
    bool writeFailed() const { return file_.error() != QFileDevice::NoError; }
    // Flushes and renames the temporary file over the target. Raises
    // QdxError when either fails; the target is then unchanged.
    void commit();
    bool committed() const { return committed_; }

private:
    void commitAppended();

    QString target_;
    FileMode mode_;
    QTemporaryFile file_;
    bool appending_ = false;
    bool committed_ = false;
};

// Makes `folder` owner-only (0700) whatever the umask: the folders missing
// on its path are made so, and the folder itself is set so when it was
// there already. False when it is not a folder afterwards.
bool makePrivateFolder(const QString& folder);


// The whole file at `target` becomes `bytes`, through a SafeFileWriter: a
// link there is replaced, never followed; a folder, FIFO or device there is
// refused. Raises QdxError as open() and commit() do (a short write as a
// device error naming the target).
void writeWholeFile(const QString& target, QByteArrayView bytes, FileMode mode = FileMode::AsReplaced);

} // namespace qdx
