// Registry-style access to the per-user settings store: a "key" is one
// application and section, a "value" one key of it. The suite's routines that
// name a root key and a sub-key path land here; only the current user's
// application settings exist on this system.
#pragma once

#include <QString>
#include <QVariant>

#include <optional>

namespace qdx {

enum class RegRoot { CurrentUser, LocalMachine };

// An open key: an application and a section of the settings store.
struct RegKey {
    QString application;
    QString section;
};

// Result codes of the typed routines, the classic system values.
enum RegResult : int { RegOk = 0, RegFileNotFound = 2, RegAccessDenied = 5, RegInvalidParameter = 87, RegOtherType = -1 };
enum RegType : int { RegText = 1, RegNumber = 4 };

// The key that a sub-key path names: "APP\SECTION", optionally below
// "Software\VB and VBA Program Settings". Nothing for another root or a path
// that does not name exactly an application and a section.
std::optional<RegKey> regKeyOf(RegRoot root, const QString& subKeyPath);
// True when the key's section holds at least one value.
bool regKeyExists(const RegKey& key);

// Writes a value whose type comes from the value: a whole number of 16 or 32
// bits as a number, a text, or a byte list; False when the sub-key does not
// exist. Any other kind of value throws QdxError 1001 "Unsupported value type".
bool SetRegValue(RegRoot root, const QString& subKeyPath, const QString& valueName, const QVariant& value);
// True when the value existed and was deleted.
bool DeleteRegValue(RegRoot root, const QString& subKeyPath, const QString& valueName);

// RegOk with the value's text, RegFileNotFound when it is missing.
int ReadRegValue(const RegKey& key, const QString& valueName, QString& value);
// RegOk when written; RegInvalidParameter for a type other than text or number
// or a number that is not a 32-bit whole number.
int WriteRegTyped(const RegKey& key, const QString& valueName, int type, const QString& value);

} // namespace qdx
