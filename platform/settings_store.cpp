#include "platform/settings_store.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryFile>

#include <cstdio>

#include <sys/stat.h>

namespace qdx {
namespace {

// Section and key names may hold characters QSettings treats as groups
// ("/", "\"); they are stored escaped so a name never changes where it lands.
QString esc(QString s) { return s.replace(u'\\', QStringLiteral("%5C")).replace(u'/', QStringLiteral("%2F")); }

QString keyPath(const QString& section, const QString& key) {
    return key.isEmpty() ? esc(section) : esc(section) + QLatin1Char('/') + esc(key);
}

// Names are found without regard to letter case, as the registry finds them:
// a setting saved as qdx6/sys/posid is read as QDX6/SYS/POSID, and saving it
// again keeps the spelling it was first stored with.
QString matching(const QStringList& stored, const QString& name) {
    if (stored.contains(name)) return name;
    for (const QString& n : stored)
        if (n.compare(name, Qt::CaseInsensitive) == 0) return n;
    return name;
}

QString storedKeyPath(QSettings& s, const QString& section, const QString& key) {
    const QString group = matching(s.childGroups(), esc(section));
    if (key.isEmpty()) return group;
    s.beginGroup(group);
    const QString k = matching(s.childKeys(), esc(key));
    s.endGroup();
    return group + QLatin1Char('/') + k;
}

QString unesc(QString s) { return s.replace(QStringLiteral("%2F"), QStringLiteral("/")).replace(QStringLiteral("%5C"), QStringLiteral("\\")); }

void restrictMode(const QString& path) {
    ::chmod(QFile::encodeName(path).constData(), S_IRUSR | S_IWUSR);
}

} // namespace

QString settingsFolder() {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/qdxprintslip");
}

QString settingsFilePath(const QString& application) {
    const QString exact = settingsFolder() + QLatin1Char('/') + application + QStringLiteral(".ini");
    if (QFile::exists(exact) || !isValidApplicationName(application)) return exact;
    const QStringList files = QDir(settingsFolder()).entryList({QStringLiteral("*.ini")}, QDir::Files, QDir::Name);
    const QString found = matching(files, application + QStringLiteral(".ini"));
    return settingsFolder() + QLatin1Char('/') + found;
}

QString GetSetting(const QString& application, const QString& section, const QString& key, const QString& def) {
    const QString path = settingsFilePath(application);
    if (!QFile::exists(path)) return def;
    QSettings s(path, QSettings::IniFormat);
    const QVariant v = s.value(storedKeyPath(s, section, key));
    return v.isValid() ? v.toString() : def;
}

void SaveSetting(const QString& application, const QString& section, const QString& key, const QString& value) {
    QDir().mkpath(settingsFolder());
    ::chmod(QFile::encodeName(settingsFolder()).constData(), S_IRWXU);
    const QString path = settingsFilePath(application);
    if (!QFile::exists(path)) {
        // Created private before the first value lands in it.
        QFile f(path);
        if (f.open(QIODevice::WriteOnly)) f.close();
        restrictMode(path);
    }
    {
        QSettings s(path, QSettings::IniFormat);
        s.setValue(storedKeyPath(s, section, key), value);
        s.sync();
    }
    restrictMode(path);
}

void DeleteSetting(const QString& application, const QString& section, const QString& key) {
    const QString path = settingsFilePath(application);
    if (!QFile::exists(path)) return;
    {
        QSettings s(path, QSettings::IniFormat);
        s.remove(storedKeyPath(s, section, key));
        s.sync();
    }
    restrictMode(path);
}

QStringList GetSettingKeys(const QString& application, const QString& section) {
    const QString path = settingsFilePath(application);
    if (!QFile::exists(path)) return {};
    QSettings s(path, QSettings::IniFormat);
    s.beginGroup(storedKeyPath(s, section, QString()));
    QStringList keys;
    for (const QString& k : s.childKeys()) keys.append(unesc(k));
    return keys;
}

QStringList GetSettingSections(const QString& application) {
    const QString path = settingsFilePath(application);
    if (!QFile::exists(path)) return {};
    QSettings s(path, QSettings::IniFormat);
    QStringList sections;
    for (const QString& g : s.childGroups()) sections.append(unesc(g));
    return sections;
}

bool isValidApplicationName(const QString& application) {
    if (application.isEmpty() || application == QLatin1String(".") || application == QLatin1String(".."))
        return false;
    for (QChar c : application)
        if (c == u'/' || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7F) return false;
    return true;
}

QStringList settingApplications() {
    QStringList apps;
    const QDir dir(settingsFolder());
    for (const QString& f : dir.entryList({QStringLiteral("*.ini")}, QDir::Files, QDir::Name)) {
        const QString app = f.chopped(4);
        if (isValidApplicationName(app)) apps.append(app);
    }
    return apps;
}

QList<SettingEntry> settingEntries(const QString& application) {
    QList<SettingEntry> out;
    if (!isValidApplicationName(application)) return out;
    const QString path = settingsFilePath(application);
    if (!QFile::exists(path)) return out;
    QSettings s(path, QSettings::IniFormat);
    for (const QString& g : s.childGroups()) {
        s.beginGroup(g);
        for (const QString& k : s.childKeys())
            out.append({application, unesc(g), unesc(k), s.value(k).toString()});
        s.endGroup();
    }
    return out;
}

bool replaceSettings(const QString& application, const QList<SettingEntry>& entries) {
    if (!isValidApplicationName(application)) return false;
    if (!QDir().mkpath(settingsFolder())) return false;
    ::chmod(QFile::encodeName(settingsFolder()).constData(), S_IRWXU);
    const QString path = settingsFilePath(application);
    QString tmpPath;
    {
        QTemporaryFile tmp(settingsFolder() + QStringLiteral("/.") + application + QStringLiteral(".ini.XXXXXX"));
        tmp.setAutoRemove(false);
        if (!tmp.open()) return false;
        tmpPath = tmp.fileName();
    }
    restrictMode(tmpPath);
    bool ok;
    {
        QSettings s(tmpPath, QSettings::IniFormat);
        for (const SettingEntry& e : entries) s.setValue(keyPath(e.section, e.key), e.value);
        s.sync();
        ok = s.status() == QSettings::NoError;
    }
    restrictMode(tmpPath);
    if (ok) ok = ::rename(QFile::encodeName(tmpPath).constData(), QFile::encodeName(path).constData()) == 0;
    if (!ok) QFile::remove(tmpPath);
    return ok;
}

} // namespace qdx
