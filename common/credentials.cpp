/*
 * Keeps the database password in a credentials file under the settings folder, and moves an old
 * scrambled password out of the identity kit's settings into that file. A read goes from the
 * file's bytes to a permission check, then to a lookup of the id in the DBPWD section, and then
 * the read buffer is wiped. A write goes through the shared settings-file saver.
 */
#include "common/credentials.h"

#include "common/bytes.h"
#include "core/log.h"
#include "core/regular_file.h"
#include "platform/settings_store.h"
#include "platform/settings_store_p.h"

#include <sys/stat.h>

namespace qdx {
namespace {

const QString kFileName = QStringLiteral("credentials.ini");
const QString kSection = QStringLiteral("DBPWD");

} // namespace

QString credentialsFilePath() { return settingsFolder() + QLatin1Char('/') + kFileName; }

std::optional<QString> storedDbPassword(const QString& id) {
    const QString path = credentialsFilePath();
    // A regular file only: a FIFO would hold every database call for ever.
    FileRead r = readTextFileBytes(path);
    if (r.status == FileRead::Status::Missing) return std::nullopt;
    if (!r.ok()) {
        LogError(QStringLiteral("DBPassword"), fileReadError(r, path));
        return std::nullopt;
    }
    std::optional<QString> value;
    // Any group or others bit makes the file be ignored: mode 0640 gives 0640 & 077 = 040,
    // ignored, while 0600 gives 0 and is read. The log line names only the path.
    if ((r.mode & (S_IRWXG | S_IRWXO)) != 0)
        WriteLog(QStringLiteral("credentials file ignored, group or others may read it (chmod 600): ") + path);
    else
        value = settingInBytes(r.bytes, kSection, id);
    // The buffer held the whole file, password included, so it is zeroed before it is released.
    r.bytes.fill('\0');
    return value;
}

bool storeDbPassword(const QString& id, const QString& password) {
    return saveSettingInFile(QStringLiteral("SetDBPassword"), kFileName, kSection, id, password);
}

std::optional<QString> readIdentityKitApp(RunError* failure) { return readScramblerKey(failure); }

QString identityKitApp() { return ScramblerKey(); }

std::optional<QString> takeScrambledDbPassword(const QString& apid) {
    const QString app = identityKitApp();
    if (app.isEmpty()) return std::nullopt;
    const QString scrambled = GetSetting(app, kSection, apid);
    if (scrambled.isEmpty()) return std::nullopt;
    const QString plain = Encrypt(scrambled, app);
    // The old entry is deleted only after the new store succeeds, so a failed save leaves it to be
    // taken again on a later call. The plain text is returned either way.
    if (storeDbPassword(apid, plain)) DeleteSetting(app, kSection, apid);
    return plain;
}

} // namespace qdx
