#include "app/slip_file.h"

#include "common/files.h"
#include "core/run_error.h"
#include "platform/program_paths.h"
#include "platform/settings_store.h"

#include <QFile>
#include <QStringDecoder>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace qdx {
namespace {

// Tags and the rule are ASCII, so a line is compared only when it is short
// and pure ASCII once its blanks are gone: Big5 bytes are never compared as
// text. Only blanks are trimmed (a tab keeps the line a text line); a blank
// is never the second byte of a Big5 character.
QByteArray asciiTrimmedUpper(const Cp950Bytes& line) {
    const QByteArray& b = line.raw();
    qsizetype from = 0, to = b.size();
    while (from < to && b[from] == ' ') ++from;
    while (to > from && b[to - 1] == ' ') --to;
    if (to - from > 34) return {};   // longer than the longest tag or rule
    const QByteArray t = b.mid(from, to - from);
    for (char c : t)
        if (static_cast<unsigned char>(c) >= 0x80) return {};
    return t.toUpper();
}

} // namespace

SlipPath SlipPath::fromBytes(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) text = fromCp950(QByteArrayView(bytes));
    return {bytes, text};
}

SlipPath SlipPath::fromText(const QString& text) { return {QFile::encodeName(text), text}; }

QString SlipPath::shownFileName() const {
    const qsizetype slash = shown.lastIndexOf(u'/');
    return slash < 0 ? shown : shown.mid(slash + 1);
}

qint64 slipSizeLimit() {
    bool ok = false;
    const qint64 mb = GetSetting(QStringLiteral("QDX6"), QStringLiteral("SLIP"), QStringLiteral("MaxMegabytes")).trimmed().toLongLong(&ok);
    if (!ok || mb <= 0 || mb > 1024 * 1024) return kDefaultFileReadLimit;
    return mb * 1024 * 1024;
}

FileRead readSlipFile(const SlipPath& path) { return readRegularFile(path.bytes, slipSizeLimit(), FinalLink::Refuse); }

QList<Cp950Bytes> splitSlipLines(const QByteArray& all) {
    QList<Cp950Bytes> lines;
    qsizetype start = 0;
    const qsizetype n = all.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (all[i] == '\r' || all[i] == '\n') {
            lines.append(Cp950Bytes::fromRaw(all.mid(start, i - start)));
            if (all[i] == '\r' && i + 1 < n && all[i + 1] == '\n') ++i;
            start = i + 1;
        }
    }
    if (start < n) lines.append(Cp950Bytes::fromRaw(all.mid(start)));
    return lines;
}

QList<Cp950Bytes> readSlipLines(const QString& path) {
    const FileRead r = readRegularFile(path);
    if (!r.ok()) {
        const RunError e = fileReadError(r, path);
        throw QdxError(e.number, e.description);
    }
    return splitSlipLines(r.bytes);
}

bool moveSlipIntoBak(const SlipPath& path, const FileRead& read, RunError* error) {
    auto fail = [&](const RunError& e) {
        if (error) *error = e;
        return false;
    };
    const QString folder = bakFolder();
    if (!DirExists(folder)) {
        try {
            MakeFolderPath(folder);
        } catch (const QdxError& e) {
            // The reason goes back to the caller, who reports it.
            return fail(e.error());
        }
    }
    if (!DirExists(folder)) return fail(errnoError(ENOENT, folder).error());
    // Only the file that was printed moves: a path that now names another
    // file (or a link) is left alone.
    if (!stillSameFile(path.bytes, read))
        return fail({ErrPathFileAccess, describeError(ErrPathFileAccess) + QStringLiteral(" (") + path.shown +
                                            QStringLiteral(": changed while it printed)")});
    const qsizetype slash = path.bytes.lastIndexOf('/');
    const QByteArray name = slash < 0 ? path.bytes : path.bytes.mid(slash + 1);
    const QByteArray target = QFile::encodeName(folder) + '/' + name;
    const QString shownTarget = folder + QLatin1Char('/') + path.shownFileName();
    // rename() replaces a file of that name in one step on one file system.
    if (::rename(path.bytes.constData(), target.constData()) == 0) return true;
    if (errno != EXDEV) return fail(errnoError(errno, shownTarget).error());
    // Another file system: write the bytes that were read beside the target,
    // put them in its place, then remove the slip.
    const QByteArray part = target + ".part";
    const int fd = ::open(part.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return fail(errnoError(errno, shownTarget).error());
    qsizetype done = 0;
    while (done < read.bytes.size()) {
        const ssize_t n = ::write(fd, read.bytes.constData() + done, static_cast<size_t>(read.bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int e = n < 0 ? errno : EIO;
            ::close(fd);
            ::unlink(part.constData());
            return fail(errnoError(e, shownTarget).error());
        }
        done += n;
    }
    if (::close(fd) != 0 || ::rename(part.constData(), target.constData()) != 0) {
        const int e = errno;
        ::unlink(part.constData());
        return fail(errnoError(e, shownTarget).error());
    }
    if (::unlink(path.bytes.constData()) != 0) return fail(errnoError(errno, path.shown).error());
    return true;
}

SlipTag slipTagOf(const Cp950Bytes& line) {
    const QByteArray t = asciiTrimmedUpper(line);
    if (t.isEmpty() || t[0] != '<') return SlipTag::None;
    if (t == "<LEFT>") return SlipTag::Left;
    if (t == "<CENTER>") return SlipTag::Center;
    if (t == "<RIGHT>") return SlipTag::Right;
    if (t == "<BOLD>") return SlipTag::Bold;
    if (t == "<WHITE>") return SlipTag::White;
    if (t == "<X2>") return SlipTag::X2;
    if (t == "<RESET>") return SlipTag::Reset;
    return SlipTag::None;
}

bool isSlipRule(const Cp950Bytes& line) {
    return asciiTrimmedUpper(line) == QByteArray(34, '-');
}

} // namespace qdx
