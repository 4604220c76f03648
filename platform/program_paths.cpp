#include "platform/program_paths.h"

#include "core/lean/program_home.h"
#include "core/run_error.h"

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
// elsewhere: qdx-home.conf beside the executable names its program folder.
// A build tree has no such file. Read once per folder.
InstalledHome installedHome(const QString& exeFolder) {
    static std::mutex m;
    static QString readFor;
    static InstalledHome home;
    const std::lock_guard<std::mutex> lock(m);
    if (readFor == exeFolder && !readFor.isEmpty()) return home;
    readFor = exeFolder;
    home = readInstalledHome(QFile::encodeName(exeFolder).toStdString());
    return home;
}

struct Home {
    QString folder;
    bool usable = true;
};

// A folder given as bytes, as the program names it: bytes that are not
// UTF-8 would be named by other ones, so such a folder is never usable.
Home folderOfBytes(const QByteArray& bytes) {
    const QString text = QFile::decodeName(bytes);
    return {cleanAbs(text), QFile::encodeName(text) == bytes};
}

Home findHome() {
    anchorProgramHome();
    const QByteArray home = qgetenv("QDX_HOME");
    // Still relative: the folder it was to be taken against is unknown.
    if (programHomeIsRelative()) return {QFile::decodeName(home), false};
    if (!home.isEmpty()) return folderOfBytes(home);
    const QString exeFolder = cleanAbs(QFileInfo(executablePath()).absolutePath());
    const InstalledHome installed = installedHome(exeFolder);
    switch (installed.kind) {
    case InstalledHome::Kind::None: break;
    case InstalledHome::Kind::Folder: return folderOfBytes(QByteArray::fromStdString(installed.folder));
    case InstalledHome::Kind::Unusable: return {QFile::decodeName(QByteArray::fromStdString(installed.file)), false};
    }
    return {exeFolder, true};
}

// A program folder that cannot be used keeps its ".." for the kernel,
// which finds no folder through it.
QString besideProgramFolder(const QString& name) {
    const Home home = findHome();
    const QString beside = QStringLiteral("/../") + name;
    if (!home.usable) return home.folder + beside;
    const QString real = QFileInfo(home.folder).canonicalFilePath();
    return QDir::cleanPath((real.isEmpty() ? home.folder : real) + beside);
}

} // namespace

void setExecutablePath(const QString& path) { exePathOverride() = path; }

QString programFolder() { return findHome().folder; }

bool enterProgramFolder(QString* why) {
    const Home home = findHome();
    if (home.usable && QDir::setCurrent(home.folder)) return true;
    if (why) *why = describeError(ErrPathNotFound) + QStringLiteral(" (program folder ") + home.folder + QLatin1Char(')');
    return false;
}

QString datFolder() { return besideProgramFolder(QStringLiteral("DAT")); }
QString logFolder() { return besideProgramFolder(QStringLiteral("LOG")); }
QString bakFolder() { return programFolder() + QStringLiteral("/BAK"); }
QString programFileName() { return QFileInfo(executablePath()).fileName(); }

} // namespace qdx
