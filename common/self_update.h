// Bringing an installation up to date from a source folder (as a rule a
// shared folder on the shop's server): program files into EXE, data files
// into DAT, and LOG made beside them.
//
// Only genuine files are copied: every source folder must carry a manifest
// signed by the publisher (common/update_manifest.h), and a file is copied
// only when it is listed there with its size and SHA-256 sum. Only regular
// files are copied (a symbolic link or device is refused), each through a
// temporary file in the target folder that is renamed over the old file,
// so a reader never sees half a file. The copy keeps the source's
// modification time, which is what tells later runs that the file is
// already up to date.
#pragma once

#include "common/update_manifest.h"

#include <QString>

namespace qdx {

// One file installed from a source folder.
enum class InstallOutcome {
    Copied,
    Refused,   // not shown genuine: not listed, altered, not a regular file
    Failed,    // reading, writing or renaming failed
};
struct InstallResult {
    InstallOutcome outcome = InstallOutcome::Failed;
    QString why;
    int error = 0;   // errno of a failure
};

// A genuine file copied and checked under a hidden temporary name in its
// destination's folder, not yet in place. The temporary file goes with the
// object unless place() renamed it over the destination.
class StagedFile {
public:
    // Nothing staged; `result` says why.
    explicit StagedFile(InstallResult result = {}) : result_(std::move(result)) {}
    StagedFile(StagedFile&& other) noexcept;
    StagedFile& operator=(StagedFile&& other) noexcept;
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;
    ~StagedFile();

    bool staged() const { return !temp_.isEmpty(); }
    // Copied once staged; Refused or Failed with the reason otherwise.
    const InstallResult& result() const { return result_; }
    // Renames the staged file over the destination in one step: a reader
    // sees the old file or the new one, never none.
    InstallResult place();

private:
    friend StagedFile stageGenuineFile(const UpdateManifest*, const QString&, const QString&, const QString&);
    void drop();
    QByteArray temp_, dest_;
    int fd_ = -1;   // the temporary file, locked while it is staged
    InstallResult result_;
};

// Copies `source` beside `dest` when `manifest` vouches for it (null: the
// folder is not signed, `unsignedWhy` says why). Temporary files that runs
// stopped half way (a signal, a power cut) left beside `dest` are removed
// first; one that a live run holds stays. The file's bytes are
// hashed as they are copied, and the copy is kept only when size and sum
// match; it gets the source's mode (without group and other write) and
// modification time, and is written to disk before it counts as staged.
StagedFile stageGenuineFile(const UpdateManifest* manifest, const QString& source, const QString& dest,
                            const QString& unsignedWhy = QString());
// stageGenuineFile, then place().
InstallResult installGenuineFile(const UpdateManifest* manifest, const QString& source, const QString& dest,
                                 const QString& unsignedWhy = QString());

// A copy of the file at `from` as the new file `to` (none may be there),
// with its mode and times, written to disk. Raises QdxError; the part
// written is then removed.
void copyFileKeepingTimes(const QString& from, const QString& to);

// Copies the new and changed regular files of `source` into `target`
// (whose modification time differs, in whole seconds), logging "UPDATE:" or
// "ADDNEW:" with the target path. The running program's own file, hidden
// files and the manifest and signature files are passed over. A file that is
// not genuine is refused with the log line "UPDATE REFUSED:", the source
// path and the reason, and an error record; the walk goes on with the other
// files and the result is then False. A failed copy stops the walk (error
// record, False); files copied before stay copied. "/" is refused as source
// or target.
bool UpdateDirFiles(const QString& source, const QString& target);
// target/EXE and target/DAT brought up to date from source/EXE and
// source/DAT; target/LOG made. Target defaults to the program's folder.
void UpdateAP(const QString& source, const QString& target = QString());
// The files of one flat folder sorted into target/EXE (names ending in
// "EXE", any letter case) and target/DAT (all others), each copied when the
// source is later than the destination; every file is logged with both
// times.
void UpdateEXE(const QString& source, const QString& target = QString());

} // namespace qdx
