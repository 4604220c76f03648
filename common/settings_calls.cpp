// qdxcall registrations of the INI and per-user settings routines, the common
// initialisation, the settings back-up and the dialog helpers that need no
// window.
#include "core/calls.h"
#include "common/dialect.h"
#include "common/file_dialogs.h"
#include "common/globals.h"
#include "core/ini_file.h"
#include "core/log.h"
#include "common/registry_backup.h"
#include "common/sure_form.h"
#include "platform/registry_values.h"
#include "platform/settings_store.h"

namespace qdx {
namespace {

// The identity kit's settings (connection strings, passwords) are not handed
// out or changed from the command line; nor is any application's while the
// kit's name cannot be read, as any may be the kit's then.
bool refused(const QString& application) {
    RunError unknownKit;
    if (!isIdentityKitApplication(application, &unknownKit)) return false;
    LogError(QStringLiteral("qdxcall"),
             unknownKit.isSet() ? unknownKit
                                : RunError{ErrPermissionDenied, QStringLiteral("identity settings are not available here")});
    return true;
}

RegRoot rootOf(const QString& text) {
    const QString t = text.trimmed().toUpper();
    return (t == QLatin1String("HKEY_LOCAL_MACHINE") || t == QLatin1String("HKLM")) ? RegRoot::LocalMachine
                                                                                     : RegRoot::CurrentUser;
}

std::optional<RegKey> keyArg(const QString& root, const QString& path) { return regKeyOf(rootOf(root), path); }

} // namespace

QDX_REGISTER_CALLS {
    registerCall("INIValue", "path section key", [](CallArgs& a) -> CallResult {
        return INIValue(a.str(0), a.str(1), a.str(2));
    });
    registerCall("SetINIValue", "path section key value", [](CallArgs& a) -> CallResult {
        return SetINIValue(a.str(0), a.str(1), a.str(2), a.str(3));
    });
    registerCall("InitGlobal", "[ininame] [folder]", [](CallArgs& a) -> CallResult {
        const bool ok = InitGlobal(a.str(0), a.str(1));
        for (const SettingValue& s : initGlobalSettingList()) a.setRef(s.name, s.value);
        return ok;
    });

    registerCall("GetSetting", "application section key [default]", [](CallArgs& a) -> CallResult {
        if (refused(a.str(0)) || !isValidApplicationName(a.str(0))) return a.str(3);
        return GetSetting(a.str(0), a.str(1), a.str(2), a.str(3));
    });
    registerCall("SaveSetting", "application section key value", [](CallArgs& a) -> CallResult {
        if (refused(a.str(0)) || !isValidApplicationName(a.str(0))) return false;
        return SaveSetting(a.str(0), a.str(1), a.str(2), a.str(3));
    });
    registerCall("DeleteSetting", "application section [key]", [](CallArgs& a) -> CallResult {
        if (refused(a.str(0)) || !isValidApplicationName(a.str(0))) return false;
        DeleteSetting(a.str(0), a.str(1), a.str(2));
        return true;
    });
    registerCall("SetRegValue", "root subkey name value [text|number]", [](CallArgs& a) -> CallResult {
        const auto key = keyArg(a.str(0), a.str(1));
        if (key && refused(key->application)) return false;
        const QVariant v = a.str(4).compare(QLatin1String("number"), Qt::CaseInsensitive) == 0
                               ? QVariant(a.whole(3))
                               : QVariant(a.str(3));
        return SetRegValue(rootOf(a.str(0)), a.str(1), a.str(2), v);
    });
    registerCall("DeleteRegValue", "root subkey name", [](CallArgs& a) -> CallResult {
        const auto key = keyArg(a.str(0), a.str(1));
        if (key && refused(key->application)) return false;
        return DeleteRegValue(rootOf(a.str(0)), a.str(1), a.str(2));
    });
    registerCall("ReadRegValue", "subkey name", [](CallArgs& a) -> CallResult {
        const auto key = keyArg(QString(), a.str(0));
        if (!key) return qint64(RegFileNotFound);
        if (refused(key->application)) return qint64(RegAccessDenied);
        QString value;
        const int rc = ReadRegValue(*key, a.str(1), value);
        a.setRef(QStringLiteral("value"), value);
        return qint64(rc);
    });
    registerCall("WriteRegTyped", "subkey name type value", [](CallArgs& a) -> CallResult {
        const auto key = keyArg(QString(), a.str(0));
        if (!key) return qint64(RegInvalidParameter);
        if (refused(key->application)) return qint64(RegAccessDenied);
        return qint64(WriteRegTyped(*key, a.str(1), a.whole(2), a.str(3)));
    });

    registerCall("EnumSubKey", "[path]", [](CallArgs& a) -> CallResult {
        QString text;
        const bool ok = EnumSubKey(a.str(0), text);
        a.setRef(QStringLiteral("text"), text);
        return ok;
    });
    registerCall("GetCurrentKeyToFile", "path", [](CallArgs& a) -> CallResult { return GetCurrentKeyToFile(a.str(0)); });
    registerCall("LoadRegistry", "path", [](CallArgs& a) -> CallResult { return LoadRegistry(a.str(0)); });
    registerCall("GetPrinterPortKey", "printer", [](CallArgs& a) -> CallResult {
        QString port;
        const bool ok = GetPrinterPortKey(a.str(0), port);
        a.setRef(QStringLiteral("port"), port);
        return ok;
    });
    registerCall("CheckIEmode", "", [](CallArgs&) -> CallResult { return CheckIEmode(); });

    registerCall("FilterToNul", "filter", [](CallArgs& a) -> CallResult {
        return bytesResult(FilterToNul(a.str(0)).toUtf8());
    });
    registerCall("GetDisplayName", "path", [](CallArgs& a) -> CallResult { return GetDisplayName(a.str(0)); });
}

} // namespace qdx
