/*
 * Gives each slip path two forms, raw bytes for the file system and text for logs and messages,
 * and carries a slip through one run: the size limit, one read, a claim against other runs, then
 * the move into BAK. A road reads with readSlipFile, passes that FileRead's device and inode to
 * claimSlip, prints, then hands the same FileRead to moveSlipIntoBak. The move can then tell
 * whether the path still names the bytes that printed. Failures come back as RunError values or
 * SlipOutcome codes, reported by road: standard error or an error box for Serial, a log line or a
 * box for Drawn.
 */
#include "app/slip_file.h"

#include "common/files.h"
#include "core/lean/file_bytes.h"
#include "core/lean/slip_claim.h"
#include "core/log.h"
#include "core/run_error.h"
#include "core/ui.h"
#include "platform/port_channel.h"
#include "platform/program_paths.h"
#include "platform/settings_store.h"

#include <QFile>
#include <QStringDecoder>

#include <cerrno>

namespace qdx {
namespace {

// A view over the line's bytes without a copy, for the string_view overloads in slip_text.
std::string_view bytesOf(const Cp950Bytes& line) {
    return std::string_view(line.raw().constData(), static_cast<size_t>(line.size()));
}

// BAK/<the slip's file name>.
QByteArray bakPlace(const SlipPath& path) {
    const qsizetype slash = path.bytes.lastIndexOf('/');
    // Only the file name's raw bytes are kept, so "in/a.txt" and "a.txt" both go to BAK/a.txt; the
    // folder is encoded with QFile::encodeName.
    return QFile::encodeName(bakFolder()) + '/' + (slash < 0 ? path.bytes : path.bytes.mid(slash + 1));
}

} // namespace

SlipPath SlipPath::fromBytes(const QByteArray& bytes) {
    // Stateless, so hasError reflects only these bytes; a Big5 name that is not valid UTF-8 is
    // shown as CP950, while `bytes` stays as given.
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

std::optional<qint64> slipSizeLimit(const QString& procedure) {
    RunError unread;
    const std::optional<QString> setting =
        readSetting(QStringLiteral("QDX6"), QStringLiteral("SLIP"), QStringLiteral("MaxMegabytes"), QString(), &unread);
    if (!setting) {
        ShowError(procedure, unread);
        return std::nullopt;
    }
    bool ok = false;
    const qint64 mb = setting->trimmed().toLongLong(&ok);
    // A missing setting reads as an empty QString, fails to parse and gives kDefaultFileReadLimit,
    // as do 0, negatives and anything above 1048576 MB.
    if (!ok || mb <= 0 || mb > 1024 * 1024) return kDefaultFileReadLimit;
    // For example "8" gives 8 × 1024 × 1024 = 8388608 bytes.
    return mb * 1024 * 1024;
}

// A final symbolic link is refused; the device and inode recorded here are what the claim and the
// BAK move compare against.
FileRead readSlipFile(const SlipPath& path, qint64 limit) { return readRegularFile(path.bytes, limit, FinalLink::Refuse); }

QList<Cp950Bytes> splitSlipLines(const QByteArray& all) {
    QList<Cp950Bytes> lines;
    forEachSlipBytesLine(all, [&](const Cp950Bytes& line) { lines.append(line); });
    return lines;
}

QByteArray readSlipBytes(const QString& path) {
    const FileRead r = readRegularFile(path);
    if (!r.ok()) {
        const RunError e = fileReadError(r, path);
        throw QdxError(e.number, e.description);
    }
    return r.bytes;
}

QString printOrderErrorName() { return QStringLiteral("fmQDXPrintSlip_PrintOrder"); }

RunError slipChangedError(const QString& shown) {
    return {ErrPathFileAccess, describeError(ErrPathFileAccess) + QStringLiteral(" (") + shown +
                                   QStringLiteral(": changed while it printed)")};
}

RunError slipBusyError(const QString& shown) {
    return {ErrPathFileAccess, describeError(ErrPathFileAccess) + QStringLiteral(" (") + shown +
                                   QStringLiteral(": another run is printing it)")};
}

std::optional<SlipOutcome> claimSlip(SlipClaim& claim, const SlipPath& path, const FileRead& read, const QString& procedure,
                                     ClaimRoad road) {
    // True when the slip already sits at its own BAK place; claim.take receives it as its last
    // argument.
    const bool staysInPlace = sameFolderEntry(path.bytes.constData(), bakPlace(path).constData());
    switch (claim.take(path.bytes.constData(), read.device, read.inode, portLockWait(), staysInPlace)) {
    case SlipClaim::Take::Held: return std::nullopt;
    case SlipClaim::Take::Busy:
        // Serial shows the busy error in a box; Drawn only writes the record.
        if (road == ClaimRoad::Serial) ShowError(procedure, slipBusyError(path.shown));
        else LogError(procedure, slipBusyError(path.shown));
        return SlipOutcome::PrinterUnavailable;
    // A slip that is gone, or is another file now, is reported as a missing slip on that road.
    case SlipClaim::Take::Gone: break;
    }
    return slipNotFound(path, road);
}

SlipOutcome slipNotFound(const SlipPath& path, ClaimRoad road) {
    if (road == ClaimRoad::Serial) {
        // No box and no log line; a word on standard error says why nothing printed.
        TellOnStandardError(QStringLiteral("File Not Found:") + escapeControls(path.shown));
    } else {
        // The drawn road sets MsgText and shows the path unescaped in a box.
        MsgText = QStringLiteral("File Not Found:") + path.shown;
        MsgBox(MsgText, vbOKOnly);
    }
    return SlipOutcome::SlipMissing;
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
    // Checked again because a folder can still be absent without MakeFolderPath throwing.
    if (!DirExists(folder)) return fail(errnoError(ENOENT, folder).error());
    const QByteArray target = bakPlace(path);
    int e = 0;
    // The move checks the path against the bytes read and their device and inode, so a slip
    // rewritten after printing reports Changed and stays.
    switch (moveReadFile(path.bytes.constData(), target.constData(), std::string_view(read.bytes.constData(), size_t(read.bytes.size())),
                         read.device, read.inode, &e)) {
    case ReadFileMove::Moved:
    // InPlace counts as success: the slip is already in BAK.
    case ReadFileMove::InPlace: return true;
    case ReadFileMove::Changed: return fail(slipChangedError(path.shown));
    case ReadFileMove::MoveFailed: return fail(errnoError(e, bakTargetShown(folder, path)).error());
    case ReadFileMove::RemoveFailed: return fail(errnoError(e, path.shown).error());
    }
    return false;
}

SlipTag slipTagOf(const Cp950Bytes& line) { return slipTagOf(bytesOf(line)); }

bool isSlipRule(const Cp950Bytes& line) { return isSlipRule(bytesOf(line)); }

} // namespace qdx
