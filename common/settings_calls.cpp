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
    // unknownKit is filled in only when the kit's name cannot be read. Its reason is then the
    // error record; otherwise a generic permission-denied record is used. Any other application
    // returns false with nothing logged.
    RunError unknownKit;
    if (!isIdentityKitApplication(application, &unknownKit)) return false;
    LogError(QStringLiteral("qdxcall"),
             unknownKit.isSet() ? unknownKit
                                : RunError{ErrPermissionDenied, QStringLiteral("identity settings are not available here")});
    return true;
}

RegRoot rootOf(const QString& text) {
    // Trimmed and upper-cased: "hklm" or "HKEY_LOCAL_MACHINE" selects LocalMachine, and any other
    // text, the empty one included, selects CurrentUser.
    const QString t = text.trimmed().toUpper();
    return (t == QLatin1String("HKEY_LOCAL_MACHINE") || t == QLatin1String("HKLM")) ? RegRoot::LocalMachine
                                                                                     : RegRoot::CurrentUser;
}

// Nothing when regKeyOf finds no key for the root and path.
std::optional<RegKey> keyArg(const QString& root, const QString& path) { return regKeyOf(rootOf(root), path); }

} // namespace

QDX_REGISTER_CALLS {
    registerCall("INIValue", "path section key", 3, [](CallArgs& a) -> CallResult {
        return INIValue(a.str(0), a.str(1), a.str(2));
    });
    registerCall("SetINIValue", "path section key value", 4, [](CallArgs& a) -> CallResult {
        return SetINIValue(a.str(0), a.str(1), a.str(2), a.str(3));
    });
    registerCall("InitGlobal", "[ininame] [folder]", 2, [](CallArgs& a) -> CallResult {
        const bool ok = InitGlobal(a.str(0), a.str(1));
        // Every setting InitGlobal reports is handed back as a named out value, whether or not it
        // succeeded.
        for (const SettingValue& s : initGlobalSettingList()) a.setRef(s.name, s.value);
        return ok;
    });

    registerCall("GetSetting", "application section key [default]", 4, [](CallArgs& a) -> CallResult {
        // A refused or invalid application yields the caller's default, the same as a missing
        // setting; the refusal check runs first so that it is logged.
        if (refused(a.str(0)) || !isValidApplicationName(a.str(0))) return a.str(3);
        return GetSetting(a.str(0), a.str(1), a.str(2), a.str(3));
    });
    registerCall("SaveSetting", "application section key value", 4, [](CallArgs& a) -> CallResult {
        const QString application = a.str(0), section = a.str(1), key = a.str(2), value = a.str(3);
        // Nothing is written for a refused or invalid application.
        if (refused(application) || !isValidApplicationName(application)) return false;
        return SaveSetting(application, section, key, value);
    });
    registerCall("DeleteSetting", "application section [key]", 3, [](CallArgs& a) -> CallResult {
        const QString application = a.str(0), section = a.str(1), key = a.str(2);
        if (refused(application) || !isValidApplicationName(application)) return false;
        DeleteSetting(application, section, key);
        // DeleteSetting has no result, so true only means the call was allowed.
        return true;
    });
    registerCall("SetRegValue", "root subkey name value [text|number]", 5, [](CallArgs& a) -> CallResult {
        const auto key = keyArg(a.str(0), a.str(1));
        // When no key is found, the refusal check is skipped and SetRegValue gets the root and
        // path text as given.
        if (key && refused(key->application)) return false;
        // "number" in any letter case stores the value as a whole number; any other type word
        // stores it as text.
        const QVariant v = a.str(4).compare(QLatin1String("number"), Qt::CaseInsensitive) == 0
                               ? QVariant(a.whole(3))
                               : QVariant(a.str(3));
        return SetRegValue(rootOf(a.str(0)), a.str(1), a.str(2), v);
    });
    registerCall("DeleteRegValue", "root subkey name", 3, [](CallArgs& a) -> CallResult {
        const auto key = keyArg(a.str(0), a.str(1));
        if (key && refused(key->application)) return false;
        return DeleteRegValue(rootOf(a.str(0)), a.str(1), a.str(2));
    });
    registerCall("ReadRegValue", "subkey name", 2, [](CallArgs& a) -> CallResult {
        const QString name = a.str(1);
        // The root is always empty here, so this reads the current user's settings.
        const auto key = keyArg(QString(), a.str(0));
        // Both early returns leave the "value" out value unset.
        if (!key) return qint64(RegFileNotFound);
        if (refused(key->application)) return qint64(RegAccessDenied);
        QString value;
        const int rc = ReadRegValue(*key, name, value);
        // Set even when rc reports a failure.
        a.setRef(QStringLiteral("value"), value);
        return qint64(rc);
    });
    registerCall("WriteRegTyped", "subkey name type value", 4, [](CallArgs& a) -> CallResult {
        const QString name = a.str(1), value = a.str(3);
        const int type = a.whole(2);
        const auto key = keyArg(QString(), a.str(0));
        // A missing key is RegInvalidParameter here, where ReadRegValue's call returns
        // RegFileNotFound.
        if (!key) return qint64(RegInvalidParameter);
        if (refused(key->application)) return qint64(RegAccessDenied);
        return qint64(WriteRegTyped(*key, name, type, value));
    });

    registerCall("EnumSubKey", "[path]", 1, [](CallArgs& a) -> CallResult {
        QString text;
        // No refusal check: EnumSubKey itself leaves out the protected settings.
        const bool ok = EnumSubKey(a.str(0), text);
        a.setRef(QStringLiteral("text"), text);
        return ok;
    });
    registerCall("GetCurrentKeyToFile", "path", 1, [](CallArgs& a) -> CallResult { return GetCurrentKeyToFile(a.str(0)); });
    registerCall("LoadRegistry", "path", 1, [](CallArgs& a) -> CallResult { return LoadRegistry(a.str(0)); });
    registerCall("GetPrinterPortKey", "printer", 1, [](CallArgs& a) -> CallResult {
        QString port;
        const bool ok = GetPrinterPortKey(a.str(0), port);
        // The port is handed back whether or not the printer was found.
        a.setRef(QStringLiteral("port"), port);
        return ok;
    });
    registerCall("CheckIEmode", "", 0, [](CallArgs&) -> CallResult { return CheckIEmode(); });

    registerCall("FilterToNul", "filter", 1, [](CallArgs& a) -> CallResult {
        // FilterToNul's text is handed back as UTF-8 bytes.
        return bytesResult(FilterToNul(a.str(0)).toUtf8());
    });
    registerCall("GetDisplayName", "path", 1, [](CallArgs& a) -> CallResult { return GetDisplayName(a.str(0)); });
}

} // namespace qdx
