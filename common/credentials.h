// The database password lives in a credentials file of its own, mode 0600:
//   $XDG_CONFIG_HOME/qdxprintslip/credentials.ini   section [DBPWD], key = id
// (the application id of the registry road, "GCNT" for the INI road).
// The file keeps the form the earlier store (QSettings) wrote, so that every
// version reads it; it is saved as the settings files are: under their
// lock, replaced in one step, a link at its path replaced (its target never
// read or written), a folder, FIFO or device there refused with an error
// record. Only a regular file is read. A file that group or others may read
// is ignored, as libpq ignores such a .pgpass. Nothing here logs or shows a
// password.
#pragma once

#include "core/run_error.h"

#include <QString>
#include <optional>

namespace qdx {

QString credentialsFilePath();
std::optional<QString> storedDbPassword(const QString& id);
bool storeDbPassword(const QString& id, const QString& password);

// The identity kit's settings application, which is also the key of its
// old password scrambler (ScramblerKey of common/bytes.h). Nothing while
// the setting that names it cannot be read (readScramblerKey): the reason
// goes to `failure` when given, else into an error record.
std::optional<QString> readIdentityKitApp(RunError* failure = nullptr);
// The same, "" while it cannot be read: no application has that name, so
// nothing is read from or written to another application in its place.
QString identityKitApp();

// An old scrambled password under the kit's "DBPWD" section: read once,
// moved into the credentials file and removed from the settings store.
std::optional<QString> takeScrambledDbPassword(const QString& apid);

} // namespace qdx
