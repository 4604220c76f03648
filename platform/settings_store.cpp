#include "platform/settings_store.h"
#include "platform/settings_store_p.h"

#include "core/cp950.h"
#include "core/file_lock.h"
#include "core/lean/text_lines.h"
#include "core/log.h"
#include "core/regular_file.h"
#include "core/safe_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>

namespace qdx {
namespace {

// ---- Values and names in the form the earlier store (QSettings) wrote ----
//
// That store quoted values holding , ; = or blanks at an end, escaped
// backslashes, quotes and control characters, and doubled a leading "@";
// names outside [A-Za-z0-9_.-] became %XX or %UXXXX. A value is taken in
// that form only when writing it back gives exactly the stored text, so a
// hand-written value (KITCHEN,1,2 or C:\POS\SLIP or "hi") is never changed.

bool isHex(char16_t c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

QString legacyEncode(const QString& value) {
    const QString v = value.startsWith(u'@') ? QLatin1Char('@') + value : value;
    QString out;
    bool quotes = false, hexNext = false;
    for (const QChar qc : v) {
        const char16_t c = qc.unicode();
        if (c == ';' || c == ',' || c == '=') quotes = true;
        if (hexNext && isHex(c)) {
            out += QStringLiteral("\\x") + QString::number(c, 16);
            continue;
        }
        hexNext = false;
        switch (c) {
        case 0: out += QStringLiteral("\\0"); hexNext = true; break;
        case '\a': out += QStringLiteral("\\a"); break;
        case '\b': out += QStringLiteral("\\b"); break;
        case '\f': out += QStringLiteral("\\f"); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        case '\t': out += QStringLiteral("\\t"); break;
        case '\v': out += QStringLiteral("\\v"); break;
        case '"':
        case '\\': out += QLatin1Char('\\'); out += qc; break;
        default:
            if (c <= 0x1F) {
                out += QStringLiteral("\\x") + QString::number(c, 16);
                hexNext = true;
            } else {
                out += qc;
            }
        }
    }
    if (quotes || out.startsWith(u' ') || out.endsWith(u' ')) out = QLatin1Char('"') + out + QLatin1Char('"');
    return out;
}

// With `exact` a text is taken in that form only when it is exactly what the
// earlier store wrote for the value; without, whenever it decodes (a value
// quoted by hand, "secret", reads as secret, as the earlier store read it).
std::optional<QString> legacyDecode(const QString& raw, bool exact = true) {
    QStringView s(raw);
    const bool quoted = s.size() >= 2 && s.startsWith(u'"') && s.endsWith(u'"');
    if (quoted) s = s.mid(1, s.size() - 2);
    QString out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        if (c == '"') return std::nullopt;
        if (c != '\\') {
            out += s[i];
            continue;
        }
        if (++i >= s.size()) return std::nullopt;
        switch (s[i].unicode()) {
        case '0': out += QChar(0); break;
        case 'a': out += QChar('\a'); break;
        case 'b': out += QChar('\b'); break;
        case 'f': out += QChar('\f'); break;
        case 'n': out += QChar('\n'); break;
        case 'r': out += QChar('\r'); break;
        case 't': out += QChar('\t'); break;
        case 'v': out += QChar('\v'); break;
        case '"': out += QChar('"'); break;
        case '\\': out += QChar('\\'); break;
        case 'x': {
            uint code = 0;
            qsizetype digits = 0;
            while (i + 1 < s.size() && isHex(s[i + 1].unicode()) && digits < 4) {
                code = code * 16 + static_cast<uint>(QStringView(s.mid(i + 1, 1)).toUInt(nullptr, 16));
                ++i;
                ++digits;
            }
            if (digits == 0) return std::nullopt;
            out += QChar(static_cast<char16_t>(code));
            break;
        }
        default: return std::nullopt;
        }
    }
    if (out.startsWith(QLatin1String("@@"))) out.remove(0, 1);
    else if (out == QLatin1String("@Invalid()")) out.clear();
    else if (out.startsWith(u'@') && exact) return std::nullopt;
    if (exact && legacyEncode(out) != raw) return std::nullopt;
    return out;
}

// The value a stored text stands for.
QString valueOf(const QString& stored) {
    if (auto legacy = legacyDecode(stored)) return *legacy;
    return stored;
}

// The text that reads back as exactly `value`: the value itself, unless the
// reader would take it in the earlier store's form or trim it.
QString storedValue(const QString& value) {
    const auto legacy = legacyDecode(value);
    if ((legacy && *legacy != value) || value != value.trimmed()) return legacyEncode(value);
    return value;
}

QString legacyNameDecode(const QString& stored) {
    if (!stored.contains(u'%')) return stored;
    QString out;
    for (qsizetype i = 0; i < stored.size(); ++i) {
        bool ok = false;
        if (stored[i] == u'%' && i + 5 < stored.size() + 0 && stored[i + 1] == u'U') {
            const uint code = QStringView(stored).mid(i + 2, 4).toUInt(&ok, 16);
            if (ok) {
                out += QChar(static_cast<char16_t>(code));
                i += 5;
                continue;
            }
        }
        if (stored[i] == u'%' && i + 2 < stored.size()) {
            const uint code = QStringView(stored).mid(i + 1, 2).toUInt(&ok, 16);
            if (ok) {
                out += QChar(static_cast<char16_t>(code));
                i += 2;
                continue;
            }
        }
        out += stored[i];
    }
    return out;
}

// A section or key name in the earlier store's form: every character but
// [A-Za-z0-9_.-] as %XX or %UXXXX.
QString legacyName(const QString& name) {
    QString out;
    for (const QChar qc : name) {
        const char16_t c = qc.unicode();
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.')
            out += qc;
        else if (c <= 0xFF)
            out += QStringLiteral("%%1").arg(uint(c), 2, 16, QLatin1Char('0')).toUpper();
        else
            out += QStringLiteral("%U%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
    }
    return out;
}

// A section or key name as stored: as it is, unless it could not be read
// back from a line (a "%", "=", "]" or control character, blanks at an end,
// a leading "[", ";" or "#"); such a name is stored %-escaped.
QString storedName(const QString& name) {
    bool plain = !name.isEmpty() && name == name.trimmed() && !name.startsWith(u'[') && !name.startsWith(u';') &&
                 !name.startsWith(u'#');
    for (const QChar c : name)
        if (c == u'%' || c == u'=' || c == u']' || c.unicode() < 0x20 || c.unicode() == 0x7F) plain = false;
    return plain ? name : legacyName(name);
}

// How a saved line is written: as read back exactly (the applications'
// files), or in the earlier store's form throughout (the credentials file,
// which every earlier version must still read).
enum class Form { Plain, EarlierStore };

QString storedName(const QString& name, Form form) { return form == Form::EarlierStore ? legacyName(name) : storedName(name); }
QString storedValue(const QString& value, Form form) {
    return form == Form::EarlierStore ? legacyEncode(value) : storedValue(value);
}

bool sameName(const QString& stored, const QString& wanted) {
    return stored.compare(wanted, Qt::CaseInsensitive) == 0 ||
           (stored.contains(u'%') && legacyNameDecode(stored).compare(wanted, Qt::CaseInsensitive) == 0);
}

QString shownName(const QString& stored) { return legacyNameDecode(stored); }

// ---- The file as lines ----
//
// Every line keeps its bytes; only a line that changes is written anew, so
// comments, order, blank lines and bytes in other encodings stay as they are.

struct Line {
    enum Kind { Other, Section, Entry };
    QByteArray bytes;     // without the line end
    QByteArray end;       // "\r\n", "\n" or "\r" as stored; empty for a last line without one
    Kind kind = Other;
    QString name;         // section or key as stored
    QString value;        // stored value text of an entry
};

QString decodeLine(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    return utf8.hasError() ? fromCp950(QByteArrayView(bytes)) : text;
}

void classify(Line& l) {
    const QString t = decodeLine(l.bytes).trimmed();
    l.kind = Line::Other;
    if (t.isEmpty() || t.startsWith(u';') || t.startsWith(u'#')) return;
    if (t.startsWith(u'[')) {
        const qsizetype close = t.indexOf(u']');
        if (close > 0) {
            l.kind = Line::Section;
            l.name = t.mid(1, close - 1).trimmed();
        }
        return;
    }
    const qsizetype eq = t.indexOf(u'=');
    if (eq <= 0) return;
    l.kind = Line::Entry;
    l.name = t.left(eq).trimmed();
    l.value = t.mid(eq + 1).trimmed();
}

struct SettingsFile {
    QList<Line> lines;
    bool exists = false;
    bool readable = true;
    FileRead read;        // how the file was read: its status and error

    static SettingsFile load(const QString& path, FinalLink link = FinalLink::Follow) {
        FileRead r = readTextFileBytes(path, kDefaultFileReadLimit, link);
        SettingsFile f = parse(r.bytes);
        f.exists = r.status != FileRead::Status::Missing;
        f.readable = r.ok() || !f.exists;
        r.bytes.clear();
        f.read = std::move(r);
        return f;
    }

    static SettingsFile parse(const QByteArray& bytes) {
        SettingsFile f;
        // Split as every reader of the program splits a settings file (a
        // value never holds a line break: the store writes a CR in a value
        // as "\r"). A byte-order mark stays in the first line's bytes, so
        // that a rewrite keeps it; the line's decoder passes over it. Each
        // line keeps its own end, so a rewrite keeps the editor's.
        forEachLine(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), [&f](const TextLine& t) {
            Line l;
            l.bytes = QByteArray(t.text.data(), static_cast<qsizetype>(t.text.size()));
            l.end = QByteArray(t.end.data(), static_cast<qsizetype>(t.end.size()));
            classify(l);
            f.lines.append(l);
        });
        return f;
    }

    QByteArray bytes() const {
        QByteArray out;
        for (const Line& l : lines) out += l.bytes + l.end;
        return out;
    }

    // The line end of a new line: the file's first.
    QByteArray lineEnd() const { return lines.isEmpty() || lines.first().end.isEmpty() ? QByteArray("\n") : lines.first().end; }

    Line makeLine(const QString& text) const {
        Line l;
        l.bytes = text.toUtf8();
        l.end = lineEnd();
        classify(l);
        return l;
    }

    // Inserts a line; one put after a last line without an end gives it one.
    void insertLine(qsizetype at, const Line& l) {
        if (at == lines.size() && !lines.isEmpty() && lines.last().end.isEmpty()) lines.last().end = lineEnd();
        lines.insert(at, l);
    }

    // Calls fn(index, line) for the lines of every section named `section`.
    template <typename Fn> void forSection(const QString& section, Fn fn) const {
        bool in = false;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (lines[i].kind == Line::Section) {
                in = sameName(lines[i].name, section);
                continue;
            }
            if (in) fn(i, lines[i]);
        }
    }

    qsizetype findEntry(const QString& section, const QString& key) const {
        qsizetype found = -1;
        forSection(section, [&](qsizetype i, const Line& l) {
            if (found < 0 && l.kind == Line::Entry && sameName(l.name, key)) found = i;
        });
        return found;
    }

    void set(const QString& section, const QString& key, const QString& value, Form form = Form::Plain) {
        const QString text = storedName(key, form) + QLatin1Char('=') + storedValue(value, form);
        if (const qsizetype at = findEntry(section, key); at >= 0) {
            // The key keeps the spelling it was first stored with.
            const QByteArray end = lines[at].end;
            lines[at] = makeLine(lines[at].name + QLatin1Char('=') + storedValue(value, form));
            lines[at].end = end;
            return;
        }
        // After the last entry of the section's first block, else a new
        // section at the end.
        qsizetype header = -1, insertAt = -1;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (lines[i].kind != Line::Section) continue;
            if (header >= 0) break;
            if (sameName(lines[i].name, section)) header = insertAt = i;
        }
        if (header >= 0) {
            for (qsizetype i = header + 1; i < lines.size() && lines[i].kind != Line::Section; ++i)
                if (lines[i].kind == Line::Entry) insertAt = i;
            insertLine(insertAt + 1, makeLine(text));
            return;
        }
        insertLine(lines.size(), makeLine(QLatin1Char('[') + storedName(section, form) + QLatin1Char(']')));
        insertLine(lines.size(), makeLine(text));
    }

    bool remove(const QString& section, const QString& key) {
        bool removed = false;
        bool in = false;
        for (qsizetype i = 0; i < lines.size();) {
            if (lines[i].kind == Line::Section) {
                in = sameName(lines[i].name, section);
                if (in && key.isEmpty()) {
                    lines.removeAt(i);
                    removed = true;
                    continue;
                }
                ++i;
                continue;
            }
            if (in && (key.isEmpty() || (lines[i].kind == Line::Entry && sameName(lines[i].name, key)))) {
                lines.removeAt(i);
                removed = true;
                continue;
            }
            ++i;
        }
        return removed;
    }
};

bool prepareFolder() { return makePrivateFolder(settingsFolder()); }

// Reads the file at `path` (in the settings folder), lets `change` edit it
// and writes it back when it changed, all under the save lock. The file is
// replaced in one step, private (0600). A link at the path is replaced too,
// and its target is never read into the new file: it may name any file the
// user can read. A folder, FIFO or device at the path, a file that cannot
// be read, or an edit lock that cannot be had in time, leaves the file as it
// is: False with an error record under `procedure`.
template <typename Fn> bool editSettingsFile(const QString& procedure, const QString& path, Fn change) {
    if (!prepareFolder()) return false;
    // Saves of one file take turns, so none loses another's line; a save
    // without the lock could, so none is made.
    const FileEditLock lock(path);
    if (!lock.held()) {
        LogError(procedure, lock.failure());
        return false;
    }
    SettingsFile f = SettingsFile::load(path, FinalLink::Refuse);
    if (f.read.status == FileRead::Status::NotRegular && isSymbolicLink(path)) f = SettingsFile{};
    if (!f.readable) {
        LogError(procedure, fileReadError(f.read, path));
        return false;
    }
    if (!change(f)) return true;
    try {
        writeWholeFile(path, f.bytes(), FileMode::Private);
    } catch (const QdxError& e) {
        LogError(procedure, e.error());
        return false;
    }
    return true;
}

template <typename Fn> bool editSettings(const QString& procedure, const QString& application, Fn change) {
    if (!isValidApplicationName(application)) return false;
    return editSettingsFile(procedure, settingsFilePath(application), change);
}

bool holdsLineBreak(const QString& text) { return text.contains(u'\n') || text.contains(u'\r'); }

// The application's file for a read. Nothing when it exists but cannot be
// read: the reason goes to `failure` when given, else into an error record.
std::optional<SettingsFile> readableFile(const QString& application, RunError* failure) {
    const QString path = settingsFilePath(application);
    SettingsFile f = SettingsFile::load(path);
    if (f.readable) return f;
    const RunError why = fileReadError(f.read, path);
    if (failure) *failure = why;
    else LogError(QStringLiteral("GetSetting"), why);
    return std::nullopt;
}

QStringList sectionsOf(const SettingsFile& f) {
    QStringList sections;
    for (const Line& l : f.lines)
        if (l.kind == Line::Section && !sections.contains(shownName(l.name), Qt::CaseInsensitive))
            sections.append(shownName(l.name));
    return sections;
}

QString matching(const QStringList& stored, const QString& name) {
    if (stored.contains(name)) return name;
    for (const QString& n : stored)
        if (n.compare(name, Qt::CaseInsensitive) == 0) return n;
    return name;
}

} // namespace

QString settingsFolder() {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/qdxprintslip");
}

QString settingsFilePath(const QString& application) {
    const QString folder = settingsFolder();
    const QString exact = folder + QLatin1Char('/') + application + QStringLiteral(".ini");
    if (QFile::exists(exact) || !isValidApplicationName(application) || !QFileInfo(folder).isDir()) return exact;
    // The .ini names picked by hand: a name filter would compile a regular
    // expression on the slip's road whenever a settings file is missing.
    QStringList files = QDir(folder).entryList(QDir::Files, QDir::Name);
    files.removeIf([](const QString& n) { return !n.endsWith(QLatin1String(".ini")); });
    const QString found = matching(files, application + QStringLiteral(".ini"));
    return folder + QLatin1Char('/') + found;
}

std::optional<QString> readSetting(const QString& application, const QString& section, const QString& key,
                                   const QString& def, RunError* failure) {
    if (!isValidApplicationName(application)) return def;
    const auto f = readableFile(application, failure);
    if (!f) return std::nullopt;
    const qsizetype at = f->findEntry(section, key);
    return at < 0 ? def : valueOf(f->lines[at].value);
}

QString GetSetting(const QString& application, const QString& section, const QString& key, const QString& def) {
    return readSetting(application, section, key, def).value_or(def);
}

bool SaveSetting(const QString& application, const QString& section, const QString& key, const QString& value) {
    // A line break would end the line early and the rest would read as lines
    // of their own (a new section, other keys).
    if (holdsLineBreak(value)) {
        LogError(QStringLiteral("SaveSetting"),
                 RunError{ErrInvalidArgument, describeError(ErrInvalidArgument) + QStringLiteral(" (the value of ") + section +
                                                  QLatin1Char('/') + key + QStringLiteral(" holds a line break)")});
        return false;
    }
    return editSettings(QStringLiteral("SaveSetting"), application, [&](SettingsFile& f) {
        f.set(section, key, value);
        return true;
    });
}

void DeleteSetting(const QString& application, const QString& section, const QString& key) {
    if (!QFile::exists(settingsFilePath(application))) return;
    editSettings(QStringLiteral("DeleteSetting"), application, [&](SettingsFile& f) { return f.remove(section, key); });
}

std::optional<QString> settingInBytes(const QByteArray& bytes, const QString& section, const QString& key) {
    const SettingsFile f = SettingsFile::parse(bytes);
    const qsizetype at = f.findEntry(section, key);
    if (at < 0) return std::nullopt;
    const QString& stored = f.lines[at].value;
    return legacyDecode(stored, false).value_or(stored);
}

bool saveSettingInFile(const QString& procedure, const QString& fileName, const QString& section, const QString& key,
                       const QString& value) {
    if (!isValidApplicationName(fileName)) return false;
    return editSettingsFile(procedure, settingsFolder() + QLatin1Char('/') + fileName, [&](SettingsFile& f) {
        f.set(section, key, value, Form::EarlierStore);
        return true;
    });
}

QStringList GetSettingKeys(const QString& application, const QString& section) {
    if (!isValidApplicationName(application)) return {};
    const auto f = readableFile(application, nullptr);
    if (!f) return {};
    QStringList keys;
    f->forSection(section, [&](qsizetype, const Line& l) {
        if (l.kind == Line::Entry && !keys.contains(shownName(l.name), Qt::CaseInsensitive)) keys.append(shownName(l.name));
    });
    return keys;
}

QStringList GetSettingSections(const QString& application) {
    if (!isValidApplicationName(application)) return {};
    const auto f = readableFile(application, nullptr);
    return f ? sectionsOf(*f) : QStringList();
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
    // Not only regular files: one that cannot be read must not pass for
    // an application without settings.
    for (const QString& f : dir.entryList({QStringLiteral("*.ini")}, QDir::Files | QDir::Dirs | QDir::System | QDir::NoDotAndDotDot,
                                          QDir::Name)) {
        const QString app = f.chopped(4);
        if (isValidApplicationName(app)) apps.append(app);
    }
    return apps;
}

std::optional<QList<SettingEntry>> readSettingEntries(const QString& application, RunError* failure) {
    QList<SettingEntry> out;
    if (!isValidApplicationName(application)) return out;
    const auto f = readableFile(application, failure);
    if (!f) return std::nullopt;
    for (const QString& section : sectionsOf(*f)) {
        f->forSection(section, [&](qsizetype, const Line& l) {
            if (l.kind != Line::Entry) return;
            const QString key = shownName(l.name);
            for (const SettingEntry& e : out)
                if (e.section == section && e.key.compare(key, Qt::CaseInsensitive) == 0) return;
            out.append({application, section, key, valueOf(l.value)});
        });
    }
    return out;
}

QList<SettingEntry> settingEntries(const QString& application) { return readSettingEntries(application).value_or(QList<SettingEntry>()); }

bool replaceSettings(const QString& application, const QList<SettingEntry>& entries) {
    for (const SettingEntry& e : entries)
        if (holdsLineBreak(e.value)) return false;
    return editSettings(QStringLiteral("replaceSettings"), application, [&](SettingsFile& f) {
        f = SettingsFile{};
        for (const SettingEntry& e : entries) f.set(e.section, e.key, e.value);
        return true;
    });
}

} // namespace qdx
