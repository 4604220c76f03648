#include "common/registry_backup.h"

#include "core/cp950.h"
#include "core/lean/text_lines.h"
#include "core/log.h"
#include "core/regular_file.h"
#include "core/safe_file.h"
#include "core/ui.h"
#include "common/credentials.h"   // the identity kit's name and the credentials file
#include "platform/cups_destinations.h"
#include "platform/settings_store.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <optional>

namespace qdx {
namespace {

// Where the identity kit's name is kept (ScramblerKey, common/bytes.h).
const QString kKitNameApp = QStringLiteral("QDX6");
const QString kKitNameSection = QStringLiteral("SYS");
const QString kKitNameKey = QStringLiteral("ScramblerKey");

const QStringList kReplacedApplications = {QStringLiteral("QDX6"), QStringLiteral("QDX62"),
                                           QStringLiteral("QDXSendKMD")};

// Settings that decide what the station trusts. A settings file never sets
// them: the key that update folders must be signed with, the program the SMS
// gateway runs with the gateway's account and password, the print servers a
// slip may be sent to, and the older menu's hand-over of the logged-in user,
// the group and the database that confirms them.
const char* const kTrustSettings[][3] = {
    {"QDX6", "UPDATE", "PublicKey"}, {"QDX6", "SMS", "Gateway"}, {"QDX6", "QRSlip", "ShareHosts"},
    {"SYS", "ID", "UserID"},         {"SYS", "ID", "GrpID"},     {"SYS", "ID", "IDMENUCNTSTR"},
};

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// The kit's application (`kit`, its first six characters, any letter case)
// or the credentials file.
bool isKitApplication(const QString& application, const QString& kit) {
    const QString six = kit.left(6);
    if (!six.isEmpty() && sameName(application.left(6), six)) return true;
    return QFileInfo(settingsFilePath(application)).absoluteFilePath() ==
           QFileInfo(credentialsFilePath()).absoluteFilePath();
}

// Compared as the store finds names: without regard to letter case.
bool isIdentityEntry(const SettingEntry& e, const QString& kit) {
    return isKitApplication(e.application, kit) ||
           (sameName(e.application, kKitNameApp) && sameName(e.section, kKitNameSection) && sameName(e.key, kKitNameKey));
}

bool isProtectedEntry(const SettingEntry& e, const QString& kit) {
    return isIdentityEntry(e, kit) || isTrustSetting(e.application, e.section, e.key);
}

// Every stored setting outside the identity kit and the trust settings,
// application by application. Nothing, with the reason in `failure`, when
// the kit's name or an application's file cannot be read: a list that left
// one out would pass for the whole.
std::optional<QList<SettingEntry>> listedEntries(RunError* failure) {
    const std::optional<QString> kit = readIdentityKitApp(failure);
    if (!kit) return std::nullopt;
    QList<SettingEntry> out;
    for (const QString& app : settingApplications()) {
        if (isKitApplication(app, *kit)) continue;
        const auto entries = readSettingEntries(app, failure);
        if (!entries) return std::nullopt;
        for (const SettingEntry& e : *entries)
            if (!isProtectedEntry(e, *kit)) out.append(e);
    }
    return out;
}

// listedEntries, a failure written as an error record under `procedure`.
std::optional<QList<SettingEntry>> listedEntriesOrRecord(const QString& procedure) {
    RunError failure;
    auto listed = listedEntries(&failure);
    if (!listed) LogError(procedure, failure);
    return listed;
}

bool onOneLine(const QString& s) { return !s.contains(u'\r') && !s.contains(u'\n'); }

// The lines of a back-up, as every text file of the program is split; the
// empty lines at its end are no entries.
QStringList fileLines(const QByteArray& bytes) {
    QStringList lines;
    forEachTextLine(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), [&lines](const TextLine& line) {
        lines.append(fromCp950(QByteArrayView(line.text.data(), static_cast<qsizetype>(line.text.size()))));
    });
    while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

// The bytes of the back-up at `path`: a regular file within the readers'
// limit, read without waiting. A missing file gets `missing`'s answer; one
// that is there but cannot be read (a FIFO, a folder, a device, another
// user's file, one past the limit) an error record of `procedure` naming it.
template <typename Missing>
std::optional<QByteArray> readBackup(const QString& path, const QString& procedure, Missing missing) {
    FileRead r = readRegularFile(path);
    if (r.ok()) return std::move(r.bytes);
    if (r.status == FileRead::Status::Missing) missing();
    else ShowError(procedure, fileReadError(r, path));
    return std::nullopt;
}

// The four fields of a line: split at the first three commas only.
std::optional<SettingEntry> splitLine(const QString& line) {
    qsizetype at[3];
    qsizetype from = 0;
    for (qsizetype& a : at) {
        a = line.indexOf(u',', from);
        if (a < 0) return std::nullopt;
        from = a + 1;
    }
    return SettingEntry{line.left(at[0]), line.mid(at[0] + 1, at[1] - at[0] - 1),
                        line.mid(at[1] + 1, at[2] - at[1] - 1), line.mid(at[2] + 1)};
}

} // namespace

bool isIdentityKitApplication(const QString& application, RunError* unknownKit) {
    const std::optional<QString> kit = readIdentityKitApp(unknownKit);
    // Without the kit's name any application may be the kit's.
    return !kit || isKitApplication(application, *kit);
}

bool isIdentitySetting(const QString& application, const QString& section, const QString& key) {
    const std::optional<QString> kit = readIdentityKitApp();
    return !kit || isIdentityEntry({application, section, key, QString()}, *kit);
}

bool isTrustSetting(const QString& application, const QString& section, const QString& key) {
    const auto same = [](const QString& a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; };
    for (const auto& t : kTrustSettings)
        if (same(application, t[0]) && same(section, t[1]) && same(key, t[2])) return true;
    return false;
}

bool isProtectedSetting(const QString& application, const QString& section, const QString& key) {
    return isIdentitySetting(application, section, key) || isTrustSetting(application, section, key);
}

bool EnumSubKey(const QString& path, QString& text) {
    const QStringList parts = QString(path).replace(u'/', u'\\').split(u'\\', Qt::SkipEmptyParts);
    if (parts.size() > 2) return false;
    RunError failure;
    const auto failed = [&failure] {
        ShowError(QStringLiteral("bmRegistry_EnumSubKey"), failure);
        return false;
    };
    QList<SettingEntry> entries;
    if (parts.isEmpty()) {
        const auto all = listedEntries(&failure);
        if (!all) return failed();
        entries = *all;
    } else {
        const std::optional<QString> kit = readIdentityKitApp(&failure);
        if (!kit) return failed();
        if (!isValidApplicationName(parts[0]) || isKitApplication(parts[0], *kit)) return false;
        const auto own = readSettingEntries(parts[0], &failure);
        if (!own) return failed();
        for (const SettingEntry& e : *own)
            if ((parts.size() == 1 || e.section == parts[1]) && !isProtectedEntry(e, *kit)) entries.append(e);
        if (entries.isEmpty()) return false;
    }
    for (const SettingEntry& e : entries)
        text += u'\t' + e.application + u'|' + e.section + u'|' + e.key + u'|' + e.value;
    return true;
}

bool GetCurrentKey(Grid& grid) {
    const auto listed = listedEntriesOrRecord(QStringLiteral("bmRegistry_GetCurrentKey"));
    if (!listed || listed->isEmpty()) return false;
    const QList<SettingEntry>& entries = *listed;
    if (grid.ColumnCount() < 4) grid.SetColumnCount(4);
    grid.SetRowCount(grid.FixedRowCount());
    for (const SettingEntry& e : entries) {
        const int r = grid.AddRow(QString());
        grid.SetCellText(r, 0, e.application);
        grid.SetCellText(r, 1, e.section);
        grid.SetCellText(r, 2, e.key);
        grid.SetCellText(r, 3, e.value);
    }
    return true;
}

bool GetCurrentKeyToFile(const QString& path) {
    const auto listed = listedEntriesOrRecord(QStringLiteral("bmRegistry_GetCurrentKeyToFile"));
    if (!listed || listed->isEmpty()) return false;
    const QList<SettingEntry>& entries = *listed;
    QString text;
    for (const SettingEntry& e : entries) {
        // A name with a comma would shift the fields of its line on restore,
        // and a line break would split it.
        if (e.section.contains(u',') || e.key.contains(u',') || e.application.contains(u',') ||
            !onOneLine(e.section) || !onOneLine(e.key) || !onOneLine(e.value)) {
            LogError(QStringLiteral("bmRegistry_GetCurrentKeyToFile"),
                     RunError{ErrInvalidArgument, QStringLiteral("setting cannot be saved on one line: ") +
                                                      e.application + u'\\' + e.section + u'\\' + e.key});
            return false;
        }
        text += e.application + u',' + e.section + u',' + e.key + u',' + e.value + QStringLiteral("\r\n");
    }
    try {
        // As private as the settings it copies.
        writeWholeFile(path, toCp950(text).raw(), FileMode::Private);
    } catch (const QdxError& e) {
        LogError(QStringLiteral("bmRegistry_GetCurrentKeyToFile"), e.error());
        return false;
    }
    return true;
}

bool LoadRegistry(const QString& path) {
    const std::optional<QByteArray> bytes = readBackup(path, QStringLiteral("bmRegistry_LoadRegistry"), [&path] {
        MsgText = QStringLiteral("File Not Found:") + path;
        MsgBox(MsgText);
    });
    if (!bytes) return false;
    const QStringList lines = fileLines(*bytes);
    RunError failure;
    const auto failed = [&failure] {
        ShowError(QStringLiteral("bmRegistry_LoadRegistry"), failure);
        return false;
    };
    // Without the kit's name no line can be told apart from the kit's.
    const std::optional<QString> kit = readIdentityKitApp(&failure);
    if (!kit) return failed();

    // Every line is checked before anything changes.
    QList<SettingEntry> restored;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const auto e = splitLine(lines[i]);
        QString why;
        if (!e) why = QStringLiteral("fewer than four fields");
        else if (!isValidApplicationName(e->application)) why = QStringLiteral("bad application name");
        else if (isIdentityEntry(*e, *kit)) why = QStringLiteral("identity settings are not restored");
        else if (isTrustSetting(e->application, e->section, e->key))
            why = e->application + u'/' + e->section + u'/' + e->key + QStringLiteral(" decides what is trusted and is not restored");
        else if (e->section.isEmpty() || e->key.isEmpty()) why = QStringLiteral("empty section or key");
        if (!why.isEmpty()) {
            ShowError(QStringLiteral("bmRegistry_LoadRegistry"),
                      RunError{ErrInvalidArgument, path + QStringLiteral(" line ") + QString::number(i + 1) +
                                                       QStringLiteral(": ") + why + QStringLiteral("; nothing restored")});
            return false;
        }
        restored.append(*e);
    }

    QStringList apps = kReplacedApplications;
    for (const SettingEntry& e : restored)
        if (!apps.contains(e.application)) apps.append(e.application);
    for (const QString& app : apps) {
        const auto stored = readSettingEntries(app, &failure);
        if (!stored) return failed();
        QList<SettingEntry> entries;
        if (!kReplacedApplications.contains(app)) entries = *stored;
        else
            for (const SettingEntry& e : *stored)
                if (isProtectedEntry(e, *kit)) entries.append(e);   // the kit's name and the trust settings stay
        for (const SettingEntry& e : restored) {
            if (e.application != app) continue;
            auto same = std::find_if(entries.begin(), entries.end(), [&](const SettingEntry& x) {
                return x.section == e.section && x.key == e.key;
            });
            if (same != entries.end()) same->value = e.value;
            else entries.append(e);
        }
        if (entries.isEmpty() && !QFile::exists(settingsFilePath(app))) continue;
        if (!replaceSettings(app, entries)) {
            ShowError(QStringLiteral("bmRegistry_LoadRegistry"),
                      RunError{ErrPathFileAccess, QStringLiteral("cannot replace ") + settingsFilePath(app)});
            return false;
        }
    }
    return true;
}

bool LoadRegistryToFG(Grid& grid, const QString& path) {
    const QString procedure = QStringLiteral("frmReg_LoadRegistryToFG");
    const std::optional<QByteArray> bytes = readBackup(path, procedure, [&] {
        ShowError(procedure, RunError{ErrFileNotFound, describeError(ErrFileNotFound) + QStringLiteral(": ") + path});
    });
    if (!bytes) return false;
    if (grid.ColumnCount() < 4) grid.SetColumnCount(4);
    // The grid shows this file alone, below its heading rows.
    grid.SetRowCount(grid.FixedRowCount());
    for (const QString& line : fileLines(*bytes)) {
        const int r = grid.AddRow(QString());
        const auto e = splitLine(line);
        if (!e) {
            const QStringList cells = line.split(u',');
            for (int c = 0; c < cells.size() && c < 4; ++c) grid.SetCellText(r, c, cells[c]);
            continue;
        }
        grid.SetCellText(r, 0, e->application);
        grid.SetCellText(r, 1, e->section);
        grid.SetCellText(r, 2, e->key);
        grid.SetCellText(r, 3, e->value);
    }
    return true;
}

bool GetPrinterPortKey(const QString& printer, QString& port) {
    const auto uri = cupsDeviceUri(printer);
    if (!uri) return false;
    const qsizetype nul = uri->indexOf(QChar(0));
    port = nul > 0 ? uri->left(nul) : uri->trimmed();
    return true;
}

bool CheckIEmode() { return true; }

} // namespace qdx
