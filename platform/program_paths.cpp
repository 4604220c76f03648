#include "platform/program_paths.h"

#include <QDir>
#include <QFileInfo>

namespace qdx {
namespace {

QString& exePathOverride() { static QString p; return p; }

QString executablePath() {
    if (!exePathOverride().isEmpty()) return exePathOverride();
    return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
}

QString cleanAbs(const QString& p) { return QDir::cleanPath(QFileInfo(p).absoluteFilePath()); }

} // namespace

void setExecutablePath(const QString& path) { exePathOverride() = path; }

QString programFolder() {
    const QString home = qEnvironmentVariable("QDX_HOME");
    if (!home.isEmpty()) return cleanAbs(home);
    return cleanAbs(QFileInfo(executablePath()).absolutePath());
}

QString datFolder() { return QDir::cleanPath(programFolder() + QStringLiteral("/../DAT")); }
QString logFolder() { return QDir::cleanPath(programFolder() + QStringLiteral("/../LOG")); }
QString bakFolder() { return programFolder() + QStringLiteral("/BAK"); }
QString programFileName() { return QFileInfo(executablePath()).fileName(); }

} // namespace qdx
