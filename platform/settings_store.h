// Per-user settings by application, section and key (the suite's registry
// settings): one QSettings INI file per application,
// $XDG_CONFIG_HOME/qdxprintslip/<application>.ini (default ~/.config), kept
// at mode 0600. Every registry read and write goes through here.
#pragma once

#include <QString>
#include <QStringList>

namespace qdx {

QString settingsFolder();
QString settingsFilePath(const QString& application);

// The stored text, or `def` when the key is missing.
QString GetSetting(const QString& application, const QString& section, const QString& key,
                   const QString& def = QString());
void SaveSetting(const QString& application, const QString& section, const QString& key, const QString& value);
// Without a key the whole section goes.
void DeleteSetting(const QString& application, const QString& section, const QString& key = QString());
QStringList GetSettingKeys(const QString& application, const QString& section);
QStringList GetSettingSections(const QString& application);

} // namespace qdx
