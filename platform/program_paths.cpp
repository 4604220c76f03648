#include "platform/program_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <mutex>

namespace qdx {
namespace {

QString& exePathOverride() { static QString p; return p; }

QString executablePath() {
    if (!exePathOverride().isEmpty()) return exePathOverride();
    return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
}

QString cleanAbs(const QString& p) { return QDir::cleanPath(QFileInfo(p).absoluteFilePath()); }

// An installed program keeps its code under /usr and its variable files
// elsewhere: qdx-home.conf beside the executable names its program folder
// (one absolute path on the first line). A build tree has no such file and
// its executable's folder is the program folder. Read once per folder.
QString installedHome(const QString& exeFolder) {
    static std::mutex m;
    static QString readFor;
    static QString home;
    const std::lock_guard<std::mutex> lock(m);
    if (readFor == exeFolder && !readFor.isEmpty()) return home;
    readFor = exeFolder;
    home.clear();
    QFile f(exeFolder + QStringLiteral("/qdx-home.conf"));
    if (f.open(QIODevice::ReadOnly)) {
        const QString line = QFile::decodeName(f.readLine(4096).trimmed());
        if (QDir::isAbsolutePath(line)) home = QDir::cleanPath(line);
    }
    return home;
}

} // namespace

void setExecutablePath(const QString& path) { exePathOverride() = path; }

QString programFolder() {
    const QString home = qEnvironmentVariable("QDX_HOME");
    if (!home.isEmpty()) return cleanAbs(home);
    const QString exeFolder = cleanAbs(QFileInfo(executablePath()).absolutePath());
    const QString installed = installedHome(exeFolder);
    return installed.isEmpty() ? exeFolder : installed;
}

QString datFolder() { return QDir::cleanPath(programFolder() + QStringLiteral("/../DAT")); }
QString logFolder() { return QDir::cleanPath(programFolder() + QStringLiteral("/../LOG")); }
QString bakFolder() { return programFolder() + QStringLiteral("/BAK"); }
QString programFileName() { return QFileInfo(executablePath()).fileName(); }

} // namespace qdx
