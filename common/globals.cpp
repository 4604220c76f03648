/*
 * Holds the storage for the process-wide settings and the table that loads them. InitGlobal first
 * fixes the INI, log and error file paths, then walks the rows in order, reading each key from the
 * PARAM section of the INI file and passing it through the row's rule. An empty INI value counts
 * as no value. initGlobalSettingList reads back the same table.
 */
#include "common/globals.h"

#include "common/dialect.h"
#include "common/files.h"
#include "core/ini_file.h"
#include "core/log.h"
#include "common/processes.h"
#include "core/trap.h"
#include "platform/program_paths.h"

#include <QDir>
#include <QFileInfo>

namespace qdx {

// Only the SETTING rows get storage here; LOADED and SHOWN rows are defined in their own files.
QDX_INIT_GLOBAL_SETTINGS(QDX_SETTING_DEFINE, QDX_SETTING_NONE, QDX_SETTING_NONE)

namespace {

// The check logo lies in DAT; no key, no logo.
QVariant ruleInDatFolder(const StoredText& stored, const QVariant&) {
    // With no key the path stays empty rather than becoming the bare DAT folder.
    return stored ? datFolder() + QLatin1Char('/') + *stored : QString();
}

// One row per setting, in the macro's order, so the loading order matches the listing order.
const SettingRow kRows[] = {QDX_INIT_GLOBAL_SETTINGS(QDX_SETTING_ROW, QDX_SETTING_ROW, QDX_SETTING_SHOWN_ROW)};

} // namespace

bool InitGlobal(const QString& iniName, const QString& folder) {
    return trapped(QStringLiteral("InitGlobal"), [&] {
        const QString prog = programFolder();
        QDir::setCurrent(prog);

        const QString ini = iniName.trimmed().isEmpty() ? QStringLiteral("IDPARAM.INI") : iniName.trimmed();
        const QString logName = QFileInfo(programFileName()).completeBaseName();
        const bool inFolder = !folder.trimmed().isEmpty();
        const QString iniDir = inFolder ? folder : datFolder();
        const QString logDir = inFolder ? folder : logFolder();
        // These paths must be set before loadSettingRows, because its reader lambda reads
        // IniFilePath.
        IniFilePath = iniDir + QLatin1Char('/') + ini;
        LogFilePath = logDir + QLatin1Char('/') + logName + QStringLiteral(".LOG");
        ErrFilePath = logDir + QLatin1Char('/') + logName + QStringLiteral(".ERR");
        // A missing LOG folder would swallow every log line and error record.
        if (!QFileInfo::exists(logDir)) QDir().mkpath(logDir);

        TrimLogFile(QStringLiteral("1000"));
        TrimErrFile(QStringLiteral("1000"));

        // An empty INI value becomes "no stored text", so the row's default applies, the same as
        // when the key is missing.
        loadSettingRows(kRows, [](const SettingSource& source) -> StoredText {
            const QString v = INIValue(IniFilePath, QStringLiteral("PARAM"), QString::fromLatin1(source.key));
            return v.isEmpty() ? StoredText() : StoredText(v);
        });
        // trapped gives false if anything above throws, so settings after the failing row keep
        // their earlier values.
        return true;
    }, false);
}

QList<SettingValue> initGlobalSettingList() {
    return settingListing(kRows);
}

} // namespace qdx
