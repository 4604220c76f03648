#include "core/safe_file.h"

#include "core/lean/file_bytes.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qdx {
namespace {

QString tempTemplate(const QString& target) {
    const QFileInfo info(target);
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX.tmp");
}

// Gives `fd` the mode of the regular file it replaces (`old`, null when there
// is none: the mode a newly created file would get under the umask), or the
// fixed mode that `mode` asks for.
void applyMode(int fd, FileMode mode, const struct stat* old) {
    if (mode == FileMode::AsReplaced) {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, old && S_ISREG(old->st_mode) ? (old->st_mode & 0777) : (0666 & ~mask));
    } else {
        ::fchmod(fd, mode == FileMode::Private ? 0600 : 0644);
    }
}

// A device, FIFO or socket at the target.
QdxError notRegularError(const QString& target) {
    return QdxError(ErrPathFileAccess, describeError(ErrPathFileAccess) + QStringLiteral(" (") + target + QStringLiteral(": not a regular file)"));
}

} // namespace

bool isSafeNamePart(const QString& part) {
    if (part.contains(QLatin1Char('/')) || part.contains(QLatin1Char('\\')) || part.contains(QLatin1String(".."))) return false;
    for (const QChar c : part)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) return false;
    return true;
}

QdxError unsafeNameError(const QString& what, const QString& value) {
    QString shown;
    for (const QChar c : value) shown += (c.unicode() < 0x20 || c.unicode() == 0x7F) ? QChar(u'?') : c;
    return QdxError(ErrBadFileName, QStringLiteral("Bad file name: %1 \"%2\" cannot be part of a file name").arg(what, shown));
}

SafeFileWriter::SafeFileWriter(const QString& target, FileMode mode)
    : target_(target), mode_(mode), file_(tempTemplate(target)) {
    // A write error names the file the caller asked for, not the hidden
    // temporary one (fileNameOf).
    file_.setObjectName(target);
}

QString fileNameOf(const QIODevice& device) {
    if (!device.objectName().isEmpty()) return device.objectName();
    const QFile* f = qobject_cast<const QFile*>(&device);
    return f ? f->fileName() : QString();
}

SafeFileWriter::~SafeFileWriter() {
    if (!committed_) file_.setAutoRemove(true);
}

void SafeFileWriter::open(bool keepOld) {
    if (target_.isEmpty()) throw errnoError(ENOENT, target_);
    // A folder in the file's place could never be replaced: said at once.
    // A device, FIFO or socket there is refused too: renaming over it would
    // take away the device node itself (/dev/null, a printer) for everyone.
    struct stat st {};
    const bool exists = ::lstat(QFile::encodeName(target_).constData(), &st) == 0;
    if (exists) {
        if (S_ISDIR(st.st_mode)) throw errnoError(EISDIR, target_);
        if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
            throw notRegularError(target_);
    }
    errno = 0;
    if (!file_.open()) throw errnoError(errno ? errno : EACCES, target_);
    // The mode of the file it replaces (a private file stays private), else
    // the mode a newly created file would get (the temporary one is 0600).
    applyMode(file_.handle(), mode_, exists ? &st : nullptr);
    // The older bytes are put in front only at commit(), under the lock.
    appending_ = keepOld;
}

void SafeFileWriter::commit() {
    if (committed_) return;
    errno = 0;
    if (!file_.isOpen()) throw errnoError(EBADF, target_);
    if (appending_) {
        commitAppended();
        return;
    }
    if (!file_.flush() || ::fsync(file_.handle()) != 0) throw errnoError(errno ? errno : EIO, target_);
    file_.close();
    // rename() replaces whatever the target names, a link included, in one
    // step; it never writes through it.
    if (std::rename(QFile::encodeName(file_.fileName()).constData(), QFile::encodeName(target_).constData()) != 0)
        throw errnoError(errno, target_);
    file_.setAutoRemove(false);
    committed_ = true;
}

bool makePrivateFolder(const QString& folder) {
    const QByteArray path = QFile::encodeName(QFileInfo(folder).absoluteFilePath());
    // Each missing folder is made 0700 (the umask can only take bits away,
    // so it is set again); one that was there is left as it is, but for
    // the folder itself.
    qsizetype at = 0;
    do {
        at = path.indexOf('/', at + 1);
        const QByteArray part = at == -1 ? path : path.left(at);
        if (::mkdir(part.constData(), S_IRWXU) == 0) ::chmod(part.constData(), S_IRWXU);
    } while (at != -1);
    struct stat st {};
    if (::stat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    if ((st.st_mode & 07777) != S_IRWXU) ::chmod(path.constData(), S_IRWXU);
    return true;
}

void SafeFileWriter::commitAppended() {
    errno = 0;
    if (!file_.flush()) throw errnoError(errno ? errno : EIO, target_);
    // The new bytes go onto the end of the file in place, under the file's
    // own lock, which every appender takes: a line another program appends
    // meanwhile stays, before or after them.
    errno = 0;
    if (!file_.seek(0)) throw errnoError(errno ? errno : EIO, target_);
    const QByteArray bytes = file_.readAll();
    if (file_.error() != QFileDevice::NoError) throw errnoError(errno ? errno : EIO, target_);
    const QByteArray path = QFile::encodeName(target_);
    AppendRules rules;
    rules.followFinalLink = false;
    rules.createMode = mode_ == FileMode::Private ? 0600 : 0666;
    if (mode_ != FileMode::AsReplaced) rules.fixedMode = mode_ == FileMode::Private ? 0600 : 0644;
    rules.lockWait = lockWait();
    rules.goOnUnlocked = false;
    rules.sync = true;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int e = appendBytesToFile(path.constData(), std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), rules);
        if (e == 0) {
            committed_ = true;   // the temporary file of the new bytes goes with the writer
            return;
        }
        if (e == kAppendLockBusy) throw lockHeldError(target_, target_);
        if (e == kAppendNotRegular) throw notRegularError(target_);
        if (e != ELOOP || attempt > 0) throw errnoError(e, target_);
        // A link at the path counts as no file: it is replaced by a file of
        // the new bytes, never followed. Under the folder's lock, so two
        // appenders that both found the link never put one file over the
        // other's; one that finds a file there now appends to it.
        const FolderLock lock(target_);
        struct stat st {};
        if (::lstat(path.constData(), &st) != 0 || !S_ISLNK(st.st_mode)) continue;
        errno = 0;
        if (::fsync(file_.handle()) != 0) throw errnoError(errno ? errno : EIO, target_);
        file_.close();
        if (std::rename(QFile::encodeName(file_.fileName()).constData(), path.constData()) != 0) throw errnoError(errno, target_);
        file_.setAutoRemove(false);
        committed_ = true;
        return;
    }
}

void writeWholeFile(const QString& target, QByteArrayView bytes, FileMode mode) {
    SafeFileWriter f(target, mode);
    f.open();
    errno = 0;
    if (f.device().write(bytes.data(), bytes.size()) != bytes.size()) throw errnoError(errno ? errno : EIO, target);
    f.commit();
}

} // namespace qdx
