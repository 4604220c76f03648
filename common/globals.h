// Process-wide settings of the suite's programs, loaded once by InitGlobal
// from the INI file (section PARAM) and the system; Calendar, DateSep and
// AmtFmt (format_settings.h) and DateQuote (dialect.h) are set here too.
// Until it runs they are empty, and the features that test them stay off.
//
// The list below holds them in loading order, one line each (rows as in
// common/settings_table.h): SETTING rows are declared here, LOADED rows are
// declared in their own headers and loaded here, SHOWN rows are set by
// InitGlobal before the table and only listed. A new setting is one line.
#pragma once

#include "common/dialect.h"
#include "common/format_settings.h"
#include "common/settings_table.h"

#include <QString>

// clang-format off
#define QDX_INIT_GLOBAL_SETTINGS(SETTING, LOADED, SHOWN) \
    SETTING(QString, IniFilePath,   setByStep,                nullptr,   "",  Listed) /* DAT/IDPARAM.INI beside the program folder */ \
    SHOWN(LogFilePath) \
    SHOWN(ErrFilePath) \
    SETTING(QString, ShopName,      fromIni("CustName"),      ruleText,  "",  Listed) \
    SETTING(QString, CorpName,      fromIni("CorpName"),      ruleText,  "",  Listed) \
    LOADED(QString,  Calendar,      fromIni("Calendar"),      ruleText,  kDefaultCalendar, Listed) \
    LOADED(QString,  DateSep,       fromIni("DateSep"),       ruleText,  kDefaultDateSep,  Listed) \
    SETTING(QString, LogoFilePath,  fromIni("LogoFile"),      ruleText,  "",  Listed) /* as written */ \
    SETTING(QString, CheckLogoPath, fromIni("PrintCheckLogo"), ruleInDatFolder, "", Listed) \
    SETTING(QString, CurUserID,     fromIni("DefUserID"),     ruleText,  ReadUserName().left(20), Listed) /* else the login name */ \
    SETTING(QString, ComputerName,  fixedValue,               nullptr,   ReadComputerName(), Listed) \
    LOADED(QString,  AmtFmt,        fromIni("AmtFmt"),        ruleText,  kDefaultAmtFmt,   Listed) \
    SETTING(QString, CaptionFile,   fromIni("CaptionFile"),   ruleText,  "",  Listed) /* file of form and control captions */ \
    LOADED(QString,  DateQuote,     fixedValue,               nullptr,   "'", Listed)
// clang-format on

namespace qdx {

QDX_INIT_GLOBAL_SETTINGS(QDX_SETTING_DECLARE, QDX_SETTING_NONE, QDX_SETTING_NONE)

// Points the log and error files at LOG beside the program folder, trims them
// past 1,024,000 bytes and loads the settings above; with a folder, the INI,
// log and error files are directly in it. `iniName` defaults to IDPARAM.INI.
// A failure is shown ("InitGlobal") and leaves later settings empty; False.
bool InitGlobal(const QString& iniName = QString(), const QString& folder = QString());

// The name and text of every setting above, in loading order.
QList<SettingValue> initGlobalSettingList();

} // namespace qdx
