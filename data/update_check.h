// Replacing one program file of the program folder by a newer one from a
// source folder (the shop server's share), keeping the old one as N.bak.
//
// The source file must be genuine: listed with its size and SHA-256 sum in
// the source folder's signed manifest (QDXUPDATE.MF / QDXUPDATE.SIG, checked
// as the self-update does). It is copied through a temporary file and
// renamed into place with the source's modification time. Only a different
// modification time asks for the copy (an older source is copied too).
// When the copy fails after the old file was renamed to N.bak, the old file
// is put back.
#pragma once

#include "common/self_update.h"

#include <QString>

#include <functional>

namespace qdx {

// True when the local program file was replaced.
bool CheckUpdateEXE(const QString& sourceFolder, const QString& programName);

// The copy step (installGenuineFile); replaceable so that tests can make it
// fail. An empty function restores the real one.
using UpdateInstaller = std::function<InstallResult(const UpdateManifest*, const QString&, const QString&)>;
void setUpdateInstaller(UpdateInstaller installer);

} // namespace qdx
