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

std::string_view bytesOf(const Cp950Bytes& line) {
    return std::string_view(line.raw().constData(), static_cast<size_t>(line.size()));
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
    forEachSlipLine(std::string_view(all.constData(), static_cast<size_t>(all.size())), [&](std::string_view line) {
        lines.append(Cp950Bytes::fromRaw(QByteArray(line.data(), static_cast<qsizetype>(line.size()))));
    });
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

RunError slipChangedError(const QString& shown) {
    return {ErrPathFileAccess, describeError(ErrPathFileAccess) + QStringLiteral(" (") + shown +
                                   QStringLiteral(": changed while it printed)")};
}

QString bakTargetShown(const QString& folder, const SlipPath& path) { return folder + QLatin1Char('/') + path.shownFileName(); }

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
        return fail(slipChangedError(path.shown));
    const qsizetype slash = path.bytes.lastIndexOf('/');
    const QByteArray name = slash < 0 ? path.bytes : path.bytes.mid(slash + 1);
    const QByteArray target = QFile::encodeName(folder) + '/' + name;
    const QString shownTarget = bakTargetShown(folder, path);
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

SlipTag slipTagOf(const Cp950Bytes& line) { return slipTagOf(bytesOf(line)); }

bool isSlipRule(const Cp950Bytes& line) { return isSlipRule(bytesOf(line)); }

} // namespace qdx
