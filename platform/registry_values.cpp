/*
 * Maps registry-style calls onto the per-user settings store: regKeyOf turns a root and sub-key
 * path into an application and section, regKeyExists checks that the section is listed, and the
 * set, delete, read and write routines then go through SaveSetting, GetSettingKeys, GetSetting and
 * DeleteSetting. Value names match without regard to case.
 */
#include "platform/registry_values.h"

#include "core/run_error.h"
#include "platform/settings_store.h"

#include <QStringList>

namespace qdx {

std::optional<RegKey> regKeyOf(RegRoot root, const QString& subKeyPath) {
    if (root != RegRoot::CurrentUser) return std::nullopt;
    // Both slash kinds separate parts and empty parts are dropped: "Software\VB and VBA Program
    // Settings\POS\Slip" gives four parts, cut to POS and Slip.
    QStringList parts = QString(subKeyPath).replace(u'/', u'\\').split(u'\\', Qt::SkipEmptyParts);
    if (parts.size() == 4 && parts[0].compare(QLatin1String("Software"), Qt::CaseInsensitive) == 0 &&
        parts[1].compare(QLatin1String("VB and VBA Program Settings"), Qt::CaseInsensitive) == 0)
        parts = parts.mid(2);
    // Anything but exactly two parts, such as "POS" or "A\B\C", names no key.
    if (parts.size() != 2 || !isValidApplicationName(parts[0])) return std::nullopt;
    return RegKey{parts[0], parts[1]};
}

bool regKeyExists(const RegKey& key) {
    return isValidApplicationName(key.application) &&
           GetSettingSections(key.application).contains(key.section, Qt::CaseInsensitive);
}

bool SetRegValue(RegRoot root, const QString& subKeyPath, const QString& valueName, const QVariant& value) {
    // The key is opened first: a missing key answers False whatever the value.
    const auto key = regKeyOf(root, subKeyPath);
    if (!key || !regKeyExists(*key)) return false;
    QString text;
    switch (value.typeId()) {
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
        text = QString::number(value.toInt());
        break;
    case QMetaType::QString:
        text = value.toString();
        break;
    case QMetaType::QByteArray:
        // Each byte becomes the character of the same code.
        text = QString::fromLatin1(value.toByteArray());
        break;
    default:
        throw QdxError(1001, QStringLiteral("Unsupported value type"));
    }
    return SaveSetting(key->application, key->section, valueName, text);
}

bool DeleteRegValue(RegRoot root, const QString& subKeyPath, const QString& valueName) {
    const auto key = regKeyOf(root, subKeyPath);
    if (!key || !regKeyExists(*key)) return false;
    // The value must be listed first, so deleting a missing one answers False.
    if (!GetSettingKeys(key->application, key->section).contains(valueName, Qt::CaseInsensitive)) return false;
    DeleteSetting(key->application, key->section, valueName);
    return true;
}

int ReadRegValue(const RegKey& key, const QString& valueName, QString& value) {
    if (!isValidApplicationName(key.application)) return RegFileNotFound;
    if (!GetSettingKeys(key.application, key.section).contains(valueName, Qt::CaseInsensitive)) return RegFileNotFound;
    value = GetSetting(key.application, key.section, valueName);
    return RegOk;
}

int WriteRegTyped(const RegKey& key, const QString& valueName, int type, const QString& value) {
    if (!isValidApplicationName(key.application)) return RegInvalidParameter;
    QString text = value;
    if (type == RegNumber) {
        bool ok = false;
        const qint64 n = value.trimmed().toLongLong(&ok);
        // Both the signed and the unsigned 32-bit ranges are accepted, and an unsigned number is
        // stored as its signed twin: 4294967295 casts to 0xFFFFFFFF and then to -1, so "-1" is
        // written.
        if (!ok || n < INT32_MIN || n > UINT32_MAX) return RegInvalidParameter;
        text = QString::number(static_cast<qint32>(static_cast<quint32>(n)));
    } else if (type != RegText) {
        return RegInvalidParameter;
    }
    return SaveSetting(key.application, key.section, valueName, text) ? RegOk : RegInvalidParameter;
}

} // namespace qdx
