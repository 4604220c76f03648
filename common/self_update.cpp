/*
 * Brings files from a source folder into a target folder. listSource gathers the candidates, and
 * FolderTrust loads the folder's signed manifest once, on first need. Each file then goes through
 * stageGenuineFile, which checks size and SHA-256 while copying into a locked hidden temporary
 * file beside the destination. StagedFile::place renames that file over the destination.
 * UpdateDirFiles skips files whose whole-second modification times already match; UpdateAP runs it
 * over the EXE and DAT subfolders, while UpdateEXE sorts one flat folder by name. Temporary files
 * left by stopped runs are swept before a new one is made, and the lock on a live one keeps the
 * sweep away from it.
 */
#include "common/self_update.h"

#include "common/files.h"
#include "core/lean/file_bytes.h"
#include "core/log.h"
#include "core/regular_file.h"
#include "core/run_error.h"
#include "core/ui.h"
#include "core/trap.h"
#include "platform/program_paths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace qdx {
namespace {

// Put in MsgText whenever a source or target is the root folder; updateFolders also shows it in a
// box, UpdateDirFiles only records it.
const QString kRootRefused = QStringLiteral("Can Not Use root dir for update..");

struct SourceFile {
    QString name;
    QString path;
    // False for links, devices and fifos; such entries still enter the list, so installFile can
    // refuse each one with a reason.
    bool regular = false;
    qint64 mtime = 0;   // whole seconds
};

// The local 8-bit bytes of a path, as the POSIX calls below need them.
QByteArray encoded(const QString& path) { return QFile::encodeName(path); }

// The root folder, or an empty path: "" + "/" + a name lands in the root too.
bool isRootPath(const QString& path) {
    QString p = path;
    p.replace(u'\\', u'/');
    // cleanPath after absolutePath makes "/tmp/.." or "//" count as the root too.
    return p.isEmpty() || QDir::cleanPath(QDir(p).absolutePath()) == QLatin1String("/");
}

QString withoutTrailingSeparator(QString path) {
    path.replace(u'\\', u'/');
    // One trailing separator goes, so "src/" joined with "/" and "a" gives "src/a".
    if (path.endsWith(u'/')) path.chop(1);
    return path;
}

bool isOwnProgram(const QString& name) {
    const QString own = programFileName();
    // If programFileName() is "qdx", both "QDX" and "qdx.exe" match; an empty program name matches
    // nothing.
    return !own.isEmpty() && (name.compare(own, Qt::CaseInsensitive) == 0 ||
                              name.compare(own + QStringLiteral(".exe"), Qt::CaseInsensitive) == 0);
}

// Modification time of a path itself (a link is not followed); -1 when
// there is nothing there.
qint64 modifiedAt(const QString& path) {
    struct stat st {};
    // Any lstat failure gives -1, a missing file included; callers read -1 as "no destination
    // yet".
    if (::lstat(encoded(path).constData(), &st) != 0) return -1;
    return static_cast<qint64>(st.st_mtim.tv_sec);
}

QString timeText(qint64 secs) {
    // Shown in the local time zone.
    return QDateTime::fromSecsSinceEpoch(secs).toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
}

// The files of a source folder in the order the system lists them, without
// folders, hidden files, the manifest and signature, and the running
// program's own file. False when the folder cannot be read.
bool listSource(const QString& folder, std::vector<SourceFile>& files, int* error) {
    DIR* d = ::opendir(encoded(folder).constData());
    if (!d) {
        *error = errno;
        return false;
    }
    while (const dirent* e = ::readdir(d)) {
        const QByteArray raw(e->d_name);
        // Skips ".", ".." and every hidden file, temporary staged files included.
        if (raw.startsWith('.')) continue;
        SourceFile f;
        f.name = QFile::decodeName(raw);
        // Filtered by name before any stat call.
        if (isUpdateControlFile(f.name) || isOwnProgram(f.name)) continue;
        f.path = folder + u'/' + f.name;
        struct stat st {};
        // An entry that vanished or cannot be examined is passed over silently; with
        // AT_SYMLINK_NOFOLLOW a link describes itself, so it is listed as not regular.
        if (::fstatat(::dirfd(d), raw.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISDIR(st.st_mode)) continue;
        f.regular = S_ISREG(st.st_mode);
        f.mtime = static_cast<qint64>(st.st_mtim.tv_sec);
        files.push_back(f);
    }
    ::closedir(d);
    return true;
}

// The folder's signed manifest, read the first time a file needs it.
class FolderTrust {
public:
    explicit FolderTrust(QString folder) : folder_(std::move(folder)) {}
    // The load runs at most once, even when it fails. The reason for a failed load is kept and
    // handed back on every call, so every file of an unsigned folder is refused with the same
    // reason; the pointer is null then.
    const UpdateManifest* manifest(QString* why) {
        if (!loaded_) {
            manifest_ = UpdateManifest::load(folder_, &why_);
            loaded_ = true;
        }
        *why = why_;
        return manifest_ ? &*manifest_ : nullptr;
    }
private:
    QString folder_;
    bool loaded_ = false;
    std::optional<UpdateManifest> manifest_;
    QString why_;
};

InstallResult refused(const QString& why) { return InstallResult{InstallOutcome::Refused, why, 0}; }
InstallResult failed(int e, const QString& what) {
    // The errno text is appended to the path or name given, and the errno itself is kept for
    // errnoToErrNo.
    return InstallResult{InstallOutcome::Failed, what + QStringLiteral(": ") + QString::fromLocal8Bit(strerror(e)), e};
}

InstallResult installFile(const SourceFile& file, const QString& dest, FolderTrust& trust) {
    // Checked before the manifest, so a link or device is refused without the manifest being
    // loaded.
    if (!file.regular) return refused(QStringLiteral("not a regular file (a symbolic link or a device)"));
    QString why;
    const UpdateManifest* m = trust.manifest(&why);
    // A null manifest makes stageGenuineFile refuse with `why`.
    return installGenuineFile(m, file.path, dest, why);
}

// Source and target of UpdateAP and UpdateEXE without a trailing
// separator; nothing when the source is no folder, or when either is the
// root folder (refused with a message).
std::optional<std::pair<QString, QString>> updateFolders(const QString& source, const QString& target) {
    // A missing source returns silently, with no message.
    if (source.isEmpty() || !DirExists(source)) return std::nullopt;
    // An empty target means the program's own folder.
    const QString tgt = target.isEmpty() ? programFolder() : target;
    if (isRootPath(source) || isRootPath(tgt)) {
        MsgText = kRootRefused;
        MsgBox(MsgText);
        return std::nullopt;
    }
    return std::pair{withoutTrailingSeparator(source), withoutTrailingSeparator(tgt)};
}

void logRefusal(const QString& procedure, const QString& path, const QString& why) {
    // A refusal is both a log line and a permission-denied error record that carries the path and
    // the reason.
    WriteLog(QStringLiteral("UPDATE REFUSED:") + path + QStringLiteral(" (") + why + u')');
    LogError(procedure, RunError{ErrPermissionDenied, describeError(ErrPermissionDenied) + QStringLiteral(" (not genuine: ") +
                                                          path + QStringLiteral(": ") + why + u')'});
}

} // namespace

StagedFile::StagedFile(StagedFile&& other) noexcept
    : temp_(std::exchange(other.temp_, {})), dest_(std::move(other.dest_)), fd_(std::exchange(other.fd_, -1)),
      result_(std::move(other.result_)) {}

StagedFile& StagedFile::operator=(StagedFile&& other) noexcept {
    if (this != &other) {
        // This object's own staged file is removed and closed before it takes over the other's.
        drop();
        temp_ = std::exchange(other.temp_, {});
        dest_ = std::move(other.dest_);
        fd_ = std::exchange(other.fd_, -1);
        result_ = std::move(other.result_);
    }
    return *this;
}

StagedFile::~StagedFile() { drop(); }

void StagedFile::drop() {
    // The temporary file is unlinked only while staged; closing the descriptor also releases its
    // lock.
    if (staged()) ::unlink(temp_.constData());
    temp_.clear();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

InstallResult StagedFile::place() {
    // Not staged: the stored result, a refusal or a failure, is returned unchanged, and a second
    // call after a successful place returns Copied again without renaming.
    if (!staged()) return result_;
    if (::rename(temp_.constData(), dest_.constData()) != 0) {
        const int e = errno;
        // A failed rename removes the temporary file and turns the result into Failed, naming the
        // destination.
        drop();
        return result_ = failed(e, QFile::decodeName(dest_));
    }
    // Cleared first so that drop only closes the descriptor and leaves the renamed file where it
    // now is.
    temp_.clear();
    drop();
    return result_;
}

namespace {

// The temporary files of stopped runs beside `dest`; a live run holds a
// lock on its own.
void removeStaleStagedFiles(const QString& dest) {
    const QFileInfo info(dest);
    const QByteArray folder = encoded(info.absolutePath());
    // For dest "/opt/a/prog" the prefix is ".prog.qdxupd."; only names with exactly six more
    // characters, the mkostemp suffix, are considered.
    const QByteArray prefix = encoded(QStringLiteral(".") + info.fileName() + QStringLiteral(".qdxupd."));
    DIR* d = ::opendir(folder.constData());
    if (!d) return;
    while (const dirent* e = ::readdir(d)) {
        const QByteArray name(e->d_name);
        if (!name.startsWith(prefix) || name.size() != prefix.size() + 6) continue;
        // O_NOFOLLOW refuses a link under that name; O_NONBLOCK and O_NOCTTY keep a fifo or
        // terminal from blocking or taking over.
        const int fd = ::openat(::dirfd(d), name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) continue;
        // `held` describes the opened file and `named` what the name points to now; equal device
        // and inode numbers tie them, and LOCK_NB passes a held file over at once.
        struct stat held {}, named {};
        // Only a file no run holds, and still under that name.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) &&
            ::fstatat(::dirfd(d), name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino)
            ::unlinkat(::dirfd(d), name.constData(), 0);
        ::close(fd);
    }
    ::closedir(d);
}

} // namespace

StagedFile stageGenuineFile(const UpdateManifest* manifest, const QString& source, const QString& dest,
                            const QString& unsignedWhy) {
    // An empty reason is replaced by the default one.
    if (!manifest) return StagedFile(refused(unsignedWhy.isEmpty() ? QStringLiteral("the folder is not signed") : unsignedWhy));
    const QString name = QFileInfo(source).fileName();
    // Looked up by file name alone, not by the folder path.
    const ManifestEntry* entry = manifest->find(name);
    if (!entry) return StagedFile(refused(QStringLiteral("not listed in the signed manifest")));

    int in = -1;
    // A final link is refused; a NotRegular status becomes a refusal, and any other failure uses
    // its errno, or EIO when there is none.
    const FileRead opened = openRegularFile(source, &in, FinalLink::Refuse);
    if (opened.status == FileRead::Status::NotRegular)
        return StagedFile(refused(QStringLiteral("not a regular file (a symbolic link or a device)")));
    if (!opened.ok()) return StagedFile(failed(opened.err ? opened.err : EIO, source));
    struct stat st {};
    if (::fstat(in, &st) != 0) {
        const int e = errno;
        ::close(in);
        return StagedFile(failed(e, source));
    }
    // This early check uses the size seen by fstat, so a file of the wrong size never creates a
    // temporary file.
    if (st.st_size != entry->size) {
        ::close(in);
        return StagedFile(refused(QStringLiteral("size differs from the signed manifest (altered)")));
    }

    // Swept before this run's own temporary file exists, so the sweep cannot take it.
    removeStaleStagedFiles(dest);
    const QFileInfo destInfo(dest);
    // Made in the destination's own folder so the later rename stays on one file system; the
    // leading dot hides it from listSource.
    QByteArray tmp = encoded(destInfo.absolutePath() + QStringLiteral("/.") + destInfo.fileName() + QStringLiteral(".qdxupd.XXXXXX"));
    // mkostemp fills in the XXXXXX and creates the file exclusively, with mode 0600.
    const int out = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (out < 0) {
        const int e = errno;
        ::close(in);
        return StagedFile(failed(e, dest));
    }
    // Undoes a staging half way: both descriptors are closed and the temporary file is removed.
    // The returned object is not staged.
    auto abandon = [&](const InstallResult& r) {
        ::close(in);
        ::close(out);
        ::unlink(tmp.constData());
        return StagedFile(r);
    };
    // Held while the file is staged: the mark of a live copy. Nobody else
    // holds a file just made, unless another run's sweep took it for a
    // stopped run's and is removing it: then this copy fails, without
    // waiting.
    if (::flock(out, LOCK_EX | LOCK_NB) != 0) return abandon(failed(errno, dest));

    Sha256 hash;
    qint64 copied = 0;
    char buf[1 << 16];
    for (;;) {
        const ssize_t n = ::read(in, buf, sizeof buf);
        // An interrupted read is retried; any other read error abandons the copy.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return abandon(failed(errno, source));
        if (n == 0) break;
        hash.add(buf, n);
        copied += n;
        // Stops as soon as more bytes than listed arrive, so a growing file is not copied to its
        // end.
        if (copied > entry->size) return abandon(refused(QStringLiteral("size differs from the signed manifest (altered)")));
        if (const int e = writeAllBytes(out, std::string_view(buf, static_cast<size_t>(n)))) return abandon(failed(e, dest));
    }
    // The bytes written are the bytes checked: a file changed while it was
    // copied cannot slip through.
    if (copied != entry->size || hash.result() != entry->sha256)
        return abandon(refused(QStringLiteral("content differs from the signed manifest (altered)")));
    // The times come from the fstat taken before the copy.
    const timespec times[2] = {st.st_atim, st.st_mtim};
    // The mask drops set-id, sticky and group or other write bits: 0775 becomes 0755 and 04755
    // becomes 0755.
    if (::fchmod(out, st.st_mode & 0755) != 0 || ::fsync(out) != 0 || ::futimens(out, times) != 0)
        return abandon(failed(errno, dest));
    ::close(in);
    // The object keeps the locked descriptor `out` until place or destruction; only `in` is closed
    // here.
    StagedFile staged(InstallResult{InstallOutcome::Copied, QString(), 0});
    staged.temp_ = tmp;
    staged.dest_ = encoded(dest);
    staged.fd_ = out;
    return staged;
}

InstallResult installGenuineFile(const UpdateManifest* manifest, const QString& source, const QString& dest,
                                 const QString& unsignedWhy) {
    StagedFile staged = stageGenuineFile(manifest, source, dest, unsignedWhy);
    // `staged` is destroyed on return; after place its descriptor is already closed.
    return staged.place();
}

void copyFileKeepingTimes(const QString& from, const QString& to) {
    // Unlike staging, a final link in `from` is followed; O_NONBLOCK keeps a fifo from hanging the
    // open.
    const int in = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (in < 0) throw errnoError(errno, from);
    const QByteArray target = QFile::encodeName(to);
    // O_EXCL with O_NOFOLLOW fails when anything, a link included, is already at `to`; the mode
    // stays 0600 until fchmod.
    const int out = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (out < 0) {
        const int e = errno;
        ::close(in);
        throw errnoError(e, to);
    }
    // Builds the error to throw after closing both descriptors and removing the partial file this
    // call made.
    auto fail = [&](int e, const QString& what) {
        ::close(in);
        ::close(out);
        ::unlink(target.constData());
        return errnoError(e, what);
    };
    struct stat st {};
    if (::fstat(in, &st) != 0) throw fail(errno, from);
    char buf[1 << 16];
    for (;;) {
        const ssize_t n = ::read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw fail(errno, from);
        if (n == 0) break;
        if (const int e = writeAllBytes(out, std::string_view(buf, static_cast<size_t>(n)))) throw fail(e, to);
    }
    const timespec times[2] = {st.st_atim, st.st_mtim};
    // Unlike staging, every permission bit (07777) is kept.
    if (::fchmod(out, st.st_mode & 07777) != 0 || ::futimens(out, times) != 0 || ::fsync(out) != 0) throw fail(errno, to);
    ::close(in);
    // A failing close also counts as a failure, and the written file is removed.
    if (::close(out) != 0) {
        const int e = errno;
        ::unlink(target.constData());
        throw errnoError(e, to);
    }
}

bool UpdateDirFiles(const QString& source, const QString& target) {
    const QString proc = QStringLiteral("UpdateDirFiles");
    if (isRootPath(source) || isRootPath(target)) {
        MsgText = kRootRefused;
        // Refused before any listing.
        LogError(proc, RunError{ErrInvalidArgument, describeError(ErrInvalidArgument) + QStringLiteral(" (") + kRootRefused + u')'});
        return false;
    }
    const QString src = withoutTrailingSeparator(source);
    const QString dst = withoutTrailingSeparator(target);
    std::vector<SourceFile> files;
    int error = 0;
    if (!listSource(src, files, &error)) {
        LogError(proc, errnoError(error, src).error());
        return false;
    }
    FolderTrust trust(src);
    bool allGenuine = true;
    for (const SourceFile& f : files) {
        const QString dest = dst + u'/' + f.name;
        const qint64 destTime = modifiedAt(dest);
        // Skipped only when the destination exists and is regular-source-matched to the second.
        // With a source time of 100, a destination at 100 is skipped, while one at 90 or 110 is
        // replaced. A non-regular entry always goes on to be refused.
        if (f.regular && destTime >= 0 && destTime == f.mtime) continue;
        const InstallResult r = installFile(f, dest, trust);
        switch (r.outcome) {
        case InstallOutcome::Copied:
            // "UPDATE:" when the destination existed before the copy, "ADDNEW:" when it did not.
            WriteLog((destTime >= 0 ? QStringLiteral("UPDATE:") : QStringLiteral("ADDNEW:")) + dest);
            break;
        case InstallOutcome::Refused:
            logRefusal(proc, f.path, r.why);
            // A refusal does not stop the walk; only the final result shows it.
            allGenuine = false;
            break;
        case InstallOutcome::Failed:
            LogError(proc, RunError{errnoToErrNo(r.error), describeError(errnoToErrNo(r.error)) + QStringLiteral(" (") + r.why + u')'});
            // Returns at once, leaving the files already copied in place.
            return false;
        }
    }
    return allGenuine;
}

void UpdateAP(const QString& source, const QString& target) {
    try {
        // May show the root-folder message and return nothing.
        const auto folders = updateFolders(source, target);
        if (!folders) return;
        const auto& [src, dst] = *folders;
        // From here a failing step is passed over and the next one runs.
        try { MakeFolderPath(dst + QStringLiteral("/LOG")); } catch (const QdxError&) {}
        for (const QString& sub : {QStringLiteral("EXE"), QStringLiteral("DAT")}) {
            const QString from = src + u'/' + sub;
            // A subfolder missing from the source is passed over without a log line.
            if (!DirExists(from)) continue;
            try { MakeFolderPath(dst + u'/' + sub); } catch (const QdxError&) {}
            // A failure of one subfolder is only logged, and the next one still runs.
            if (!UpdateDirFiles(from, dst + u'/' + sub)) WriteLog(QStringLiteral("Update Dir Failed:") + from);
        }
    } catch (const std::exception& e) {
        // Not the trap: a failure of the runtime is recorded as a path error (75).
        ShowError(QStringLiteral("basBase_UpdateAP"), RunError{ErrPathFileAccess, QString::fromLocal8Bit(e.what())});
    }
}

void UpdateEXE(const QString& source, const QString& target) {
    const QString proc = QStringLiteral("UpdateEXE");
    // The body runs under trapped with this procedure name; the listing failure below is raised
    // into it rather than returned.
    trapped(proc, [&] {
        const auto folders = updateFolders(source, target);
        if (!folders) return;
        const auto& [src, dst] = *folders;
        // A folder that cannot be made is passed over: the copy into it reports its files.
        for (const QString& sub : {QStringLiteral("/EXE"), QStringLiteral("/DAT"), QStringLiteral("/LOG")}) {
            try { MakeFolderPath(dst + sub); } catch (const QdxError&) {}
        }
        std::vector<SourceFile> files;
        int error = 0;
        if (!listSource(src, files, &error)) throw errnoError(error, src);
        FolderTrust trust(src);
        for (const SourceFile& f : files) {
            // Only the last three characters are compared: "tool.Exe" and "makeexe" both go to
            // EXE, while "data.txt" goes to DAT.
            const bool program = f.name.right(3).toUpper() == QLatin1String("EXE");
            const QString dest = dst + (program ? QStringLiteral("/EXE/") : QStringLiteral("/DAT/")) + f.name;
            const qint64 destTime = modifiedAt(dest);
            // Copied when the destination is older or missing (-1). A newer or equal destination
            // is kept, and a non-regular entry goes on to be refused. Unlike UpdateDirFiles, a
            // failed copy is recorded and the loop goes on.
            if (!f.regular || f.mtime > destTime) {
                const InstallResult r = installFile(f, dest, trust);
                if (r.outcome == InstallOutcome::Refused) logRefusal(proc, f.path, r.why);
                else if (r.outcome == InstallOutcome::Failed)
                    LogError(proc, RunError{errnoToErrNo(r.error), describeError(errnoToErrNo(r.error)) + QStringLiteral(" (") + r.why + u')'});
            }
            // Logged for every file, copied or not; a missing destination shows as "0".
            WriteLog(f.name + QStringLiteral(", UpdateTime:") + timeText(f.mtime) + QStringLiteral(", LocalTime:") +
                     (destTime >= 0 ? timeText(destTime) : QStringLiteral("0")));
        }
    });
}

} // namespace qdx
