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

// Copies `source` to `dest` when `manifest` vouches for it (null: the
// folder is not signed, `unsignedWhy` says why). The file's bytes are
// hashed as they are copied, and the copy is renamed into place only when
// size and sum match; it gets the source's mode (without group and other
// write) and modification time.
InstallResult installGenuineFile(const UpdateManifest* manifest, const QString& source, const QString& dest,
                                 const QString& unsignedWhy = QString());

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
