/*
 * Builds a copy of the bin folder in a temporary folder beside it, with ok_ ending true only if
 * every step worked, and lists the run files found there afterwards. Symlinks are recreated with
 * the same target text, versioned shared libraries are symlinked to the build's files, and
 * everything else is copied.
 */
#include "support/program_copy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace qdxtest {

ProgramCopy::ProgramCopy() : dir_(QStringLiteral(QDX_BIN_DIR "/../home-copy-XXXXXX")) {
    // chmod 0755 lets users other than the owner enter the folder.
    ok_ = dir_.isValid() && ::chmod(QFile::encodeName(dir_.path()).constData(), 0755) == 0;
    for (const QFileInfo& f : QDir(QStringLiteral(QDX_BIN_DIR)).entryInfoList(QDir::Files | QDir::System)) {
        const QByteArray from = QFile::encodeName(f.filePath()), to = QFile::encodeName(path(f.fileName()));
        if (f.isSymLink()) {
            char target[4096];
            const ssize_t n = ::readlink(from.constData(), target, sizeof target - 1);
            // ok_ goes last in each && so a failure does not skip the steps for the remaining
            // files.
            ok_ = n > 0 && ::symlink(QByteArray(target, n).constData(), to.constData()) == 0 && ok_;
        } else if (f.fileName().contains(QStringLiteral(".so."))) {
            ok_ = ::symlink(from.constData(), to.constData()) == 0 && ok_;
        } else {
            ok_ = QFile::copy(f.filePath(), path(f.fileName())) && ok_;
        }
    }
}

QStringList ProgramCopy::leftBehind() const {
    QStringList left;
    // These are the names looked for, relative to the copy's folder.
    for (const QString& name : {QStringLiteral("QDXPrintSlip.log"), QStringLiteral("QDXPrintSlip.Err"), QStringLiteral("BAK"),
                                QStringLiteral("ports.ini")})
        if (QFileInfo::exists(path(name))) left.append(name);
    return left;
}

} // namespace qdxtest
