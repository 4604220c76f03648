#include "common/globals.h"

#include "common/dialect.h"
#include "common/files.h"
#include "core/ini_file.h"
#include "core/log.h"
#include "common/processes.h"
#include "platform/program_paths.h"

#include <QDir>
#include <QFileInfo>

namespace qdx {

QString IniFilePath;
QString ShopName;
QString CorpName;
QString LogoFilePath;
QString CheckLogoPath;
QString CurUserID;
QString ComputerName;
QString CaptionFile;

bool InitGlobal(const QString& iniName, const QString& folder) {
    try {
        const QString prog = programFolder();
        QDir::setCurrent(prog);

        const QString ini = iniName.trimmed().isEmpty() ? QStringLiteral("IDPARAM.INI") : iniName.trimmed();
        const QString logName = QFileInfo(programFileName()).completeBaseName();
        const bool inFolder = !folder.trimmed().isEmpty();
        const QString iniDir = inFolder ? folder : datFolder();
        const QString logDir = inFolder ? folder : logFolder();
        IniFilePath = iniDir + QLatin1Char('/') + ini;
        LogFilePath = logDir + QLatin1Char('/') + logName + QStringLiteral(".LOG");
        ErrFilePath = logDir + QLatin1Char('/') + logName + QStringLiteral(".ERR");
        // A missing LOG folder would swallow every log line and error record.
        if (!QFileInfo::exists(logDir)) QDir().mkpath(logDir);

        TrimLogFile(QStringLiteral("1000"));
        TrimErrFile(QStringLiteral("1000"));

        auto key = [](const char* name, const QString& def = QString()) {
            const QString v = INIValue(IniFilePath, QStringLiteral("PARAM"), QString::fromLatin1(name));
            return v.isEmpty() ? def : v;
        };
        ShopName = key("CustName");
        CorpName = key("CorpName");
        Calendar = key("Calendar", QString::fromLatin1(kDefaultCalendar));
        DateSep = key("DateSep", QString::fromLatin1(kDefaultDateSep));
        LogoFilePath = key("LogoFile");
        const QString checkLogo = key("PrintCheckLogo");
        CheckLogoPath = checkLogo.isEmpty() ? QString() : datFolder() + QLatin1Char('/') + checkLogo;
        CurUserID = key("DefUserID");
        if (CurUserID.isEmpty()) CurUserID = ReadUserName().left(20);
        ComputerName = ReadComputerName();
        AmtFmt = key("AmtFmt", QString::fromLatin1(kDefaultAmtFmt));
        CaptionFile = key("CaptionFile");

        DateQuote = QStringLiteral("'");
        return true;
    } catch (const QdxError& e) {
        ShowError(QStringLiteral("InitGlobal"), e.error());
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("InitGlobal"), RunError{ErrInvalidArgument, QString::fromLocal8Bit(e.what())});
    }
    return false;
}

} // namespace qdx
