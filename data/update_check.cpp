#include "data/update_check.h"

#include "common/files.h"
#include "common/update_manifest.h"
#include "core/log.h"
#include "core/trap.h"
#include "platform/program_paths.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>

namespace qdx {
namespace {

UpdateInstaller& installerOverride() {
    static UpdateInstaller f;
    return f;
}

const QString kProcedure = QStringLiteral("fdQDX6_CheckUpdateEXE");
const QString kLogHead = QStringLiteral("CheckUpdateSelf: ");

// The source file's entry in its folder's signed manifest, matching its
// present size and sum; the reason in `why` otherwise.
bool genuine(const std::optional<UpdateManifest>& manifest, const QString& source, QString& why) {
    if (!manifest) return false;
    const ManifestEntry* entry = manifest->find(QFileInfo(source).fileName());
    if (!entry) {
        why = QStringLiteral("not listed in the manifest");
        return false;
    }
    QFile f(source);
    if (!f.open(QIODevice::ReadOnly)) {
        why = f.errorString();
        return false;
    }
    Sha256 sum;
    qint64 size = 0;
    while (!f.atEnd()) {
        const QByteArray block = f.read(1 << 16);
        if (block.isEmpty()) break;
        sum.add(block.constData(), block.size());
        size += block.size();
    }
    if (size != entry->size || sum.result() != entry->sha256) {
        why = QStringLiteral("differs from the manifest");
        return false;
    }
    return true;
}

bool renameFile(const QString& from, const QString& to) {
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

} // namespace

void setUpdateInstaller(UpdateInstaller installer) { installerOverride() = std::move(installer); }

bool CheckUpdateEXE(const QString& sourceFolder, const QString& programName) {
    const QString source = AddPathSep(sourceFolder, QStringLiteral("/")) + programName;
    const QString local = programFolder() + u'/' + programName;
    const QString backup = local + QStringLiteral(".bak");
    return trappedLogged(kProcedure, [&] {
        const QFileInfo src(source), loc(local);
        if (programName.isEmpty() || programName.contains(u'/') || !src.isFile()) {
            WriteLog(kLogHead + QStringLiteral(" Not Found:") + source);
            return false;
        }
        if (!loc.isFile()) {
            WriteLog(kLogHead + QStringLiteral(" local file n/a:") + local);
            return false;
        }
        if (src.lastModified().toSecsSinceEpoch() == loc.lastModified().toSecsSinceEpoch()) {
            WriteLog(QStringLiteral("程式版本檢查OK"));
            return false;
        }
        // Nothing is touched for a source that is not shown genuine.
        QString why;
        const std::optional<UpdateManifest> manifest = UpdateManifest::load(src.absolutePath(), &why);
        if (!genuine(manifest, source, why)) {
            WriteLog(kLogHead + QStringLiteral("not genuine:") + source + QStringLiteral(" (") + why + u')');
            return false;
        }

        if (QFileInfo::exists(backup) && !QFile::remove(backup)) throw errnoError(errno, backup);
        if (!renameFile(local, backup)) throw errnoError(errno, local);
        WriteLog(QStringLiteral("更名:") + local + QStringLiteral("..."));

        const InstallResult r = installerOverride() ? installerOverride()(&*manifest, source, local)
                                                    : installGenuineFile(&*manifest, source, local);
        if (r.outcome != InstallOutcome::Copied) {
            // The old program goes back in its place.
            renameFile(backup, local);
            LogError(kProcedure, RunError{r.error ? errnoToErrNo(r.error) : ErrPathFileAccess,
                                          QStringLiteral("update of ") + local + QStringLiteral(" failed: ") + r.why});
            return false;
        }
        WriteLog(QStringLiteral("更新:") + local + QStringLiteral("OK"));
        return true;
    }, false);
}

} // namespace qdx
