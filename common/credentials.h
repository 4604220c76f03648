// The database password lives in a credentials file of its own, mode 0600:
//   $XDG_CONFIG_HOME/qdxprintslip/credentials.ini   section [DBPWD], key = id
// (the application id of the registry road, "GCNT" for the INI road).
// A file that group or others may read is ignored, as libpq ignores such a
// .pgpass. Nothing here logs or shows a password.
#pragma once

#include <QString>
#include <optional>

namespace qdx {

QString credentialsFilePath();
std::optional<QString> storedDbPassword(const QString& id);
bool storeDbPassword(const QString& id, const QString& password);

// The identity kit's settings application, which is also the key of its
// old password scrambler (ScramblerKey of common/bytes.h).
QString identityKitApp();

// An old scrambled password under the kit's "DBPWD" section: read once,
// moved into the credentials file and removed from the settings store.
std::optional<QString> takeScrambledDbPassword(const QString& apid);

} // namespace qdx
