#include "common/credentials.h"

#include "common/bytes.h"
#include "core/log.h"
#include "platform/settings_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <sys/stat.h>

namespace qdx {
namespace {

const QString kSection = QStringLiteral("DBPWD");

bool privateEnough(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return false;
    return (st.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

} // namespace

QString credentialsFilePath() { return settingsFolder() + QStringLiteral("/credentials.ini"); }

std::optional<QString> storedDbPassword(const QString& id) {
    const QString path = credentialsFilePath();
    if (!QFileInfo::exists(path)) return std::nullopt;
    if (!privateEnough(path)) {
        WriteLog(QStringLiteral("credentials file ignored, group or others may read it (chmod 600): ") + path);
        return std::nullopt;
    }
    QSettings s(path, QSettings::IniFormat);
    const QVariant v = s.value(kSection + QLatin1Char('/') + id);
    if (!v.isValid()) return std::nullopt;
    return v.toString();
}

bool storeDbPassword(const QString& id, const QString& password) {
    const QString path = credentialsFilePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Create the file private before anything is written into it.
    if (!QFileInfo::exists(path)) {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) return false;
        f.close();
    }
    if (!QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) return false;
    {
        QSettings s(path, QSettings::IniFormat);
        s.setValue(kSection + QLatin1Char('/') + id, password);
        s.sync();
        if (s.status() != QSettings::NoError) return false;
    }
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

QString identityKitApp() { return ScramblerKey(); }

std::optional<QString> takeScrambledDbPassword(const QString& apid) {
    const QString app = identityKitApp();
    const QString scrambled = GetSetting(app, kSection, apid);
    if (scrambled.isEmpty()) return std::nullopt;
    const QString plain = Encrypt(scrambled, app);
    if (storeDbPassword(apid, plain)) DeleteSetting(app, kSection, apid);
    return plain;
}

} // namespace qdx
