// Replacing one program file of the program folder by a newer one from a
// source folder (the shop server's share), keeping the old one as N.bak.
//
// The source file must be genuine: listed with its size and SHA-256 sum in
// the source folder's signed manifest (QDXUPDATE.MF / QDXUPDATE.SIG, checked
// as the self-update does). Only a different modification time asks for the
// copy (an older source is copied too). The new file is copied and checked
// under a temporary name beside the program first, the program then stays
// also under N.bak (a second link to it), and the new file is renamed over
// the program in one step: stopped at any point, the folder still holds a
// whole program. Runs on one file wait for each other.
#pragma once

#include "common/self_update.h"

#include <QString>

#include <functional>

namespace qdx {

// True when the local program file was replaced.
bool CheckUpdateEXE(const QString& sourceFolder, const QString& programName);

// The copy step (stageGenuineFile); replaceable so that tests can make it
// fail. An empty function restores the real one.
using UpdateStager = std::function<StagedFile(const UpdateManifest*, const QString&, const QString&)>;
void setUpdateStager(UpdateStager stager);

} // namespace qdx
