#include "core/ini_file.h"

#include "core/cp950.h"
#include "core/file_lock.h"
#include "core/lean/text_lines.h"
#include "core/log.h"
#include "core/regular_file.h"
#include "core/safe_file.h"

#include <QFile>

namespace qdx {
namespace {

// The file's lines as stored bytes, and whether a byte-order mark stood in
// front of them (written back in front of the first line).
struct RawLines {
    QList<QByteArray> lines;
    bool byteOrderMark = false;
    FileRead::Status status = FileRead::Status::Ok;
};

// Only a regular file is read: a FIFO would block, /dev/zero never ends.
// With FinalLink::Refuse a link at the path reads as no file. A file that
// exists but cannot be read sets `failure` when given; without it, it gets
// an error record under INIValue (it is not a file without the key).
RawLines readRawLines(const QString& path, bool* exists, FinalLink link = FinalLink::Follow, RunError* failure = nullptr) {
    const FileRead r = readTextFileBytes(path, kDefaultFileReadLimit, link);
    if (link == FinalLink::Refuse && r.status == FileRead::Status::NotRegular && isSymbolicLink(path)) {
        if (exists) *exists = false;
        return {};
    }
    if (!r.ok()) {
        if (exists) *exists = false;
        if (failure)
            *failure = fileReadError(r, path);
        else if (r.status != FileRead::Status::Missing)
            LogError(QStringLiteral("INIValue"), fileReadError(r, path));
        RawLines none;
        none.status = r.status;
        return none;
    }
    if (exists) *exists = true;
    RawLines raw;
    const std::string_view all(r.bytes.constData(), static_cast<std::size_t>(r.bytes.size()));
    raw.byteOrderMark = withoutByteOrderMark(all).size() != all.size();
    forEachTextLine(all, [&raw](const TextLine& line) {
        raw.lines.append(QByteArray(line.text.data(), static_cast<qsizetype>(line.text.size())));
    });
    return raw;
}

QStringList decodedLines(const QList<QByteArray>& raw) {
    QStringList lines;
    lines.reserve(raw.size());
    for (const QByteArray& r : raw) lines.append(fromCp950(r));
    return lines;
}

QStringList readLines(const QString& path, bool* exists) { return decodedLines(readRawLines(path, exists).lines); }

bool holdsLineBreak(const QString& text) { return text.contains(u'\n') || text.contains(u'\r'); }

// Section name of a "[name]" line, or nothing.
std::optional<QString> sectionOf(const QString& line) {
    const QString t = line.trimmed();
    if (t.size() >= 2 && t.startsWith(u'[')) {
        const qsizetype close = t.indexOf(u']');
        if (close > 0) return t.mid(1, close - 1).trimmed();
    }
    return std::nullopt;
}

bool splitKey(const QString& line, QString& key, QString& value) {
    const QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(u';')) return false;
    const qsizetype eq = t.indexOf(u'=');
    if (eq <= 0) return false;
    key = t.left(eq).trimmed();
    value = t.mid(eq + 1).trimmed();
    if (value.size() >= 2 && ((value.startsWith(u'"') && value.endsWith(u'"')) ||
                              (value.startsWith(u'\'') && value.endsWith(u'\''))))
        value = value.mid(1, value.size() - 2);
    return true;
}

std::optional<QString> valueIn(const QStringList& lines, const QString& section, const QString& key) {
    bool inSection = false;
    for (const QString& line : lines) {
        if (auto s = sectionOf(line)) {
            inSection = s->compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inSection) continue;
        QString k, v;
        if (splitKey(line, k, v) && k.compare(key, Qt::CaseInsensitive) == 0) return v;
    }
    return std::nullopt;
}

// Why a section, key and value cannot be written so that they read back as
// given, or nothing: a line break would add lines (a new section, other
// keys), a "]" would end the section name early, a "=" would end the key,
// and a key the reader takes for a comment, a section or no key is lost.
std::optional<QString> unstorable(const QString& section, const QString& key, const QString& value) {
    if (holdsLineBreak(section) || holdsLineBreak(key) || holdsLineBreak(value)) return QStringLiteral("a line break cannot be stored");
    if (sectionOf(QLatin1Char('[') + section + QLatin1Char(']')) != section.trimmed())
        return QStringLiteral("a section name cannot hold \"]\"");
    if (key.contains(u'=')) return QStringLiteral("a key name cannot hold \"=\"");
    const QString line = key + QLatin1Char('=') + value;
    QString k, v;
    if (sectionOf(line) || !splitKey(line, k, v) || k != key.trimmed())
        return QStringLiteral("the line would not be read back as that key");
    return std::nullopt;
}

} // namespace

std::optional<QString> readIniValue(const QString& path, const QString& section, const QString& key) {
    return valueIn(readLines(path, nullptr), section, key);
}

std::optional<QString> readIniValueOrThrow(const QString& path, const QString& section, const QString& key) {
    RunError unread;
    const RawLines raw = readRawLines(path, nullptr, FinalLink::Follow, &unread);
    if (raw.status != FileRead::Status::Ok && raw.status != FileRead::Status::Missing) throw QdxError(unread.number, unread.description);
    return valueIn(decodedLines(raw.lines), section, key);
}

QStringList iniSectionKeys(const QString& path, const QString& section) {
    QStringList keys;
    bool inSection = false;
    for (const QString& line : readLines(path, nullptr)) {
        if (auto s = sectionOf(line)) {
            inSection = s->compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        QString k, v;
        if (inSection && splitKey(line, k, v)) keys.append(k);
    }
    return keys;
}

bool writeIniValue(const QString& path, const QString& section, const QString& key, const QString& value, RunError* failure) {
    const auto failed = [failure](RunError e) {
        if (failure) *failure = std::move(e);
        return false;
    };
    if (const auto why = unstorable(section, key, value))
        return failed({ErrInvalidArgument, describeError(ErrInvalidArgument) + QStringLiteral(" (") + section + QLatin1Char('/') + key +
                                               QStringLiteral(": ") + *why + QLatin1Char(')')});
    // Programs that set keys of one file at once take turns from the read
    // to the rename, so each new copy holds every key set before it. An
    // edit without the lock could lose another's key: none is made.
    const FileEditLock lock(path);
    if (!lock.held()) return failed(lock.failure());
    // Lines other than the one written go back as they were stored: bytes
    // that are not CP950 would otherwise come back as "?". A link at the
    // path is replaced by the new file and its target is not read into it:
    // it may name a private file (credentials.ini) that the new file, with
    // the mode a new file gets, would publish.
    bool readable = false;
    RunError unread;
    RawLines file = readRawLines(path, &readable, FinalLink::Refuse, &unread);
    // A file that is there but cannot be read is never replaced by one line.
    if (!readable && QFile::exists(path) && !isSymbolicLink(path)) return failed(unread);
    QList<QByteArray>& raw = file.lines;
    const QStringList lines = decodedLines(raw);
    qsizetype sectionStart = -1, sectionEnd = -1, keyLine = -1;
    bool inSection = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (auto s = sectionOf(lines[i])) {
            if (inSection && sectionEnd < 0) sectionEnd = i;
            inSection = s->compare(section, Qt::CaseInsensitive) == 0;
            if (inSection && sectionStart < 0) sectionStart = i;
            continue;
        }
        QString k, v;
        if (inSection && keyLine < 0 && splitKey(lines[i], k, v) && k.compare(key, Qt::CaseInsensitive) == 0)
            keyLine = i;
    }
    if (inSection && sectionEnd < 0) sectionEnd = lines.size();
    const QByteArray entry = toCp950(key + QLatin1Char('=') + value).raw();
    if (keyLine >= 0) {
        raw[keyLine] = entry;
    } else if (sectionStart >= 0) {
        // After the last non-blank line of the section.
        qsizetype at = sectionEnd;
        while (at > sectionStart + 1 && lines[at - 1].trimmed().isEmpty()) --at;
        raw.insert(at, entry);
    } else {
        raw.append(toCp950(QLatin1Char('[') + section + QLatin1Char(']')).raw());
        raw.append(entry);
    }
    try {
        // A byte-order mark the file had stays in front.
        const QByteArray mark = file.byteOrderMark ? QByteArray(kByteOrderMark.data(), kByteOrderMark.size()) : QByteArray();
        writeWholeFile(path, mark + raw.join("\r\n") + "\r\n");
    } catch (const QdxError& e) {
        // A full disk or a folder that cannot be written: the older file stands.
        return failed(e.error());
    }
    return true;
}

QString INIValue(const QString& path, const QString& section, const QString& key) {
    return readIniValue(path, section, key).value_or(QString());
}

bool SetINIValue(const QString& path, const QString& section, const QString& key, const QString& value) {
    // A name or value the file cannot hold is refused like a write that fails.
    RunError failure;
    if (writeIniValue(path, section, key, value, &failure)) return true;
    LogError(QStringLiteral("SetINIValue"), failure);
    return false;
}

} // namespace qdx
