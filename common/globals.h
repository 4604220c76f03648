// Process-wide settings of the suite's programs, loaded once by InitGlobal
// from the INI file (section PARAM) and the system; Calendar, DateSep and
// AmtFmt (format_settings.h) and DateQuote (dialect.h) are set here too.
// Until it runs they are empty, and the features that test them stay off.
#pragma once

#include "common/dialect.h"
#include "common/format_settings.h"

#include <QString>

namespace qdx {

extern QString IniFilePath;    // DAT/IDPARAM.INI beside the program folder
extern QString ShopName;       // key CustName
extern QString CorpName;
extern QString LogoFilePath;   // key LogoFile, as written
extern QString CheckLogoPath;  // key PrintCheckLogo, in DAT
extern QString CurUserID;      // key DefUserID, else the login name (20 characters)
extern QString ComputerName;
extern QString CaptionFile;    // file of form and control captions

// Points the log and error files at LOG beside the program folder, trims them
// past 1,024,000 bytes and loads the settings above; with a folder, the INI,
// log and error files are directly in it. `iniName` defaults to IDPARAM.INI.
// A failure is shown ("InitGlobal") and leaves later settings empty; False.
bool InitGlobal(const QString& iniName = QString(), const QString& folder = QString());

} // namespace qdx
