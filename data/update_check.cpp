#include "data/update_check.h"

#include "common/files.h"
#include "common/update_manifest.h"
#include "core/file_lock.h"
#include "core/lean/lock_wait.h"
#include "core/log.h"
#include "core/regular_file.h"
#include "core/trap.h"
#include "platform/program_paths.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qdx {
namespace {

UpdateStager& stagerOverride() {
    static UpdateStager f;
    return f;
}

const QString kProcedure = QStringLiteral("fdQDX6_CheckUpdateEXE");
const QString kLogHead = QStringLiteral("CheckUpdateSelf: ");

// The source file's entry in its folder's signed manifest, matching the
// size and sum of what `fd` (the source, open) holds; the reason in `why`
// otherwise. A program file may be larger than the readers' limit: it is
// summed in pieces, never held whole.
bool genuine(const std::optional<UpdateManifest>& manifest, const QString& source, int fd, QString& why) {
    if (!manifest) return false;
    const ManifestEntry* entry = manifest->find(QFileInfo(source).fileName());
    if (!entry) {
        why = QStringLiteral("not listed in the manifest");
        return false;
    }
    Sha256 sum;
    qint64 size = 0;
    char block[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, block, sizeof block);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        sum.add(block, n);
        size += n;
    }
    if (size != entry->size || sum.result() != entry->sha256) {
        why = QStringLiteral("differs from the manifest");
        return false;
    }
    return true;
}

// One update of a program file at a time: an advisory lock on the file
// itself, held until the object goes. The lock sits on the file's inode and
// an update renames a new inode over the path, so a run that waited checks
// that the path still names the file it locked, and locks again otherwise.
// An update another run holds past the wait ([PORT] WaitSeconds) fails
// with a record naming the file.
class ProgramFileLock {
public:
    explicit ProgramFileLock(const QString& path) {
        const QByteArray p = QFile::encodeName(path);
        const auto deadline = std::chrono::steady_clock::now() + lockWait();
        for (;;) {
            fd_ = ::open(p.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
            if (fd_ < 0) throw errnoError(errno, path);
            const LockWait waited = waitForExclusiveLockUntil(fd_, deadline);
            if (waited != LockWait::Held) {
                ::close(fd_);
                throw waited == LockWait::Busy ? lockHeldError(path, path) : errnoError(ENOLCK, path);
            }
            struct stat held {}, named {};
            if (::fstat(fd_, &held) == 0 && ::stat(p.constData(), &named) == 0 && held.st_dev == named.st_dev &&
                held.st_ino == named.st_ino)
                return;
            ::close(fd_);
        }
    }
    ~ProgramFileLock() { ::close(fd_); }
    ProgramFileLock(const ProgramFileLock&) = delete;
    ProgramFileLock& operator=(const ProgramFileLock&) = delete;

private:
    int fd_ = -1;
};

// The program file as it stands also under the back-up name: a second link
// to it (a copy where the file system has no links), made under a hidden
// name and renamed over an older back-up, so the older back-up goes only
// once the new one stands. Runs under the ProgramFileLock, so the hidden
// name is this run's alone; one left by a run that was stopped is replaced.
void keepAsBackup(const QString& local, const QString& backup) {
    const QFileInfo info(backup);
    const QString hidden = info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".qdxupd");
    const QByteArray from = QFile::encodeName(local), temp = QFile::encodeName(hidden), to = QFile::encodeName(backup);
    ::unlink(temp.constData());
    if (::link(from.constData(), temp.constData()) != 0) {
        if (errno != EPERM && errno != EXDEV && errno != EMLINK && errno != ENOTSUP) throw errnoError(errno, backup);
        copyFileKeepingTimes(local, hidden);
    }
    if (::rename(temp.constData(), to.constData()) != 0) {
        const int e = errno;
        ::unlink(temp.constData());
        throw errnoError(e, backup);
    }
}

} // namespace

void setUpdateStager(UpdateStager stager) { stagerOverride() = std::move(stager); }

bool CheckUpdateEXE(const QString& sourceFolder, const QString& programName) {
    const QString source = AddPathSep(sourceFolder, QStringLiteral("/")) + programName;
    const QString local = programFolder() + u'/' + programName;
    const QString backup = local + QStringLiteral(".bak");
    return trappedLogged(kProcedure, [&] {
        const QFileInfo src(source), loc(local);
        if (programName.isEmpty() || programName.contains(u'/')) {
            WriteLog(kLogHead + QStringLiteral(" Not Found:") + source);
            return false;
        }
        // Nothing there is not found; what is there but no regular file (a
        // folder, a FIFO, a device) or cannot be read is refused with a
        // record. It is opened without waiting, and summed in pieces below.
        int fd = -1;
        const FileRead opened = openRegularFile(source, &fd);
        if (!opened.ok()) {
            if (opened.status == FileRead::Status::Missing) WriteLog(kLogHead + QStringLiteral(" Not Found:") + source);
            else LogError(kProcedure, fileReadError(opened, source));
            return false;
        }
        const struct Closed {
            int fd;
            ~Closed() { ::close(fd); }
        } closed{fd};
        if (!loc.isFile()) {
            WriteLog(kLogHead + QStringLiteral(" local file n/a:") + local);
            return false;
        }
        // A run that waited here finds the file brought up to date by the
        // run before it (the copy carries the source's time).
        const ProgramFileLock lock(local);
        if (src.lastModified().toSecsSinceEpoch() == QFileInfo(local).lastModified().toSecsSinceEpoch()) {
            WriteLog(QStringLiteral("程式版本檢查OK"));
            return false;
        }
        // Nothing is touched for a source that is not shown genuine.
        QString why;
        const std::optional<UpdateManifest> manifest = UpdateManifest::load(src.absolutePath(), &why);
        if (!genuine(manifest, source, fd, why)) {
            WriteLog(kLogHead + QStringLiteral("not genuine:") + source + QStringLiteral(" (") + why + u')');
            return false;
        }

        // The new file is copied and checked beside the program first; the
        // program stays in place all the while, so a run stopped during the
        // copy (a signal, a full disk) leaves it whole.
        StagedFile staged = stagerOverride() ? stagerOverride()(&*manifest, source, local) : stageGenuineFile(&*manifest, source, local);
        if (!staged.staged()) {
            const InstallResult& r = staged.result();
            LogError(kProcedure, RunError{r.error ? errnoToErrNo(r.error) : ErrPathFileAccess,
                                          QStringLiteral("update of ") + local + QStringLiteral(" failed: ") + r.why});
            return false;
        }
        keepAsBackup(local, backup);
        WriteLog(QStringLiteral("更名:") + local + QStringLiteral("..."));
        const InstallResult r = staged.place();
        if (r.outcome != InstallOutcome::Copied) throw errnoError(r.error ? r.error : EIO, local);
        WriteLog(QStringLiteral("更新:") + local + QStringLiteral("OK"));
        return true;
    }, false);
}

} // namespace qdx
