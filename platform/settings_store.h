// Per-user settings by application, section and key (the suite's registry
// settings): one plain INI text file per application,
// $XDG_CONFIG_HOME/qdxprintslip/<application>.ini (default ~/.config), kept
// at mode 0600. Every registry read and write goes through here.
//
// The file is UTF-8 text of "[section]" and "key=value" lines (";" and "#"
// start comments); a line that is not UTF-8 is read as CP950. A value is read
// whole, exactly as written (commas, quotes, semicolons, backslashes and
// inner blanks included; blanks at its ends trimmed). Sections and keys are
// found without regard to letter case. A save rewrites only the line it
// changes, or adds one; it replaces the file in one step (private, 0600)
// while holding a lock, so several programs saving at once lose nothing.
// Values in the quoted form the earlier store wrote read back as saved.
//
// A settings file that exists but cannot be read (another user's file, no
// permission, a folder or FIFO at its name, larger than the store reads) is
// no empty store: a read of it fails with an error record that names the
// file, and nothing is read from it as missing.
#pragma once

#include "core/run_error.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace qdx {

QString settingsFolder();
QString settingsFilePath(const QString& application);

// The stored text, or `def` when the key (or the file) is missing. Nothing
// when the application's file exists but cannot be read: the reason goes
// to `failure` when given, else into an error record under "GetSetting".
std::optional<QString> readSetting(const QString& application, const QString& section, const QString& key,
                                   const QString& def = QString(), RunError* failure = nullptr);
// The stored text, or `def` when the key is missing or the file cannot be
// read (which also writes the error record of readSetting).
QString GetSetting(const QString& application, const QString& section, const QString& key,
                   const QString& def = QString());
// False, with an error record, when not saved (a line break in the value; a
// folder, FIFO or device at the file; its edit lock not had, or held by
// another program past [PORT] WaitSeconds). A link there is replaced, not
// read.
bool SaveSetting(const QString& application, const QString& section, const QString& key, const QString& value);
// Without a key the whole section goes.
void DeleteSetting(const QString& application, const QString& section, const QString& key = QString());
// Empty, with an error record, when the file cannot be read.
QStringList GetSettingKeys(const QString& application, const QString& section);
QStringList GetSettingSections(const QString& application);

// Whole-store access for back-up and restore.
struct SettingEntry {
    QString application, section, key, value;
    bool operator==(const SettingEntry&) const = default;
};

// An application name that names one file in the settings folder: not empty,
// no path separators, no "." or "..", no control characters.
bool isValidApplicationName(const QString& application);
// Applications that have a settings file, sorted; an entry of that name
// that is no regular file counts too (its read then fails).
QStringList settingApplications();
// Every setting of an application, sections and keys in stored order.
// Nothing when its file exists but cannot be read: the reason goes to
// `failure` when given, else into an error record under "GetSetting".
std::optional<QList<SettingEntry>> readSettingEntries(const QString& application, RunError* failure = nullptr);
// The same, empty when the file cannot be read (with the error record).
QList<SettingEntry> settingEntries(const QString& application);
// Replaces the application's settings file with exactly these entries (their
// application fields are ignored) in one step: the new file is written beside
// it, made private and renamed over the old one. False when it cannot be (a
// value holding a line break is never written).
bool replaceSettings(const QString& application, const QList<SettingEntry>& entries);

} // namespace qdx
