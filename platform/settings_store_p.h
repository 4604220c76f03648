// For the neighbours of the settings store: another file of the settings
// folder in the same line form, written the way the earlier store
// (QSettings) wrote it throughout (names %-escaped, values quoted and
// escaped), so that every version reads it back: the credentials file.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace qdx {

// The value of a key in the file's bytes (read by the caller), or nothing;
// a value quoted or escaped in that form is read as the earlier store read
// it, also when written by hand.
std::optional<QString> settingInBytes(const QByteArray& bytes, const QString& section, const QString& key);

// Saves one value into the file `fileName` of the settings folder as
// SaveSetting saves (under the lock, replaced in one step, 0600; a link at
// the path replaced and its target not read; a folder, FIFO or device
// refused). False, with an error record under `procedure`, when not saved.
bool saveSettingInFile(const QString& procedure, const QString& fileName, const QString& section, const QString& key,
                       const QString& value);

} // namespace qdx
