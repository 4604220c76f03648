// The tagged slip file: CP950 lines with layout tags on lines of their own.
#pragma once

#include "core/cp950.h"
#include "core/lean/slip_text.h"
#include "core/regular_file.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace qdx {

// How a slip run ended; the program's exit code.
enum class SlipOutcome : int {
    Printed = 0,
    SlipMissing = 1,
    PrinterUnavailable = 2,
    PrintFailed = 3,
    BakFailed = 4,
};

// A slip's path as the command line gave it: its bytes reach the file
// system unchanged (a Big5 file name stays Big5), and `shown` is how logs
// and messages show it (the bytes read as UTF-8, else as CP950).
struct SlipPath {
    QByteArray bytes;
    QString shown;
    static SlipPath fromBytes(const QByteArray& bytes);
    static SlipPath fromText(const QString& text);
    // The last part of the path as shown.
    QString shownFileName() const;
};

// The most a slip may hold: per-user setting [SLIP] MaxMegabytes of QDX6
// (whole megabytes, 64 when missing or not a positive number). Nothing
// when QDX6's settings file exists but cannot be read (the default is no
// limit of the shop's): the error, naming the file, is shown under
// `procedure`.
std::optional<qint64> slipSizeLimit(const QString& procedure);

// Reads the slip once: a regular file only (a final symbolic link is not
// followed), at most `limit` bytes.
FileRead readSlipFile(const SlipPath& path, qint64 limit);

// The lines of slip bytes. A line ends at CR LF, CR or a lone LF; a last
// line without an end still counts, an end at the very end adds no line.
QList<Cp950Bytes> splitSlipLines(const QByteArray& bytes);
// The same lines handed to `fn` one at a time, none of them held.
template <typename Fn> void forEachSlipBytesLine(const QByteArray& bytes, Fn fn) {
    forEachSlipLine(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), [&](std::string_view line) {
        fn(Cp950Bytes::fromRaw(QByteArray(line.data(), static_cast<qsizetype>(line.size()))));
    });
}
// The bytes of a slip file (following links, default size limit). Throws
// QdxError when the file cannot be read or is not a regular file.
QByteArray readSlipBytes(const QString& path);

// Moves the slip that was read into BAK under its own file name, replacing
// a file of that name. False with `error` set (the slip stays) when the
// folder cannot be made, the path no longer names the file that was read,
// or the move fails.
bool moveSlipIntoBak(const SlipPath& path, const FileRead& read, RunError* error);

class SlipClaim;

// How a road says that its slip went while it waited: the serial road on
// standard error alone, the drawn road in a box.
enum class ClaimRoad { Serial, Drawn };

// Says that the slip is not there, as that road says it ("File Not Found:"
// and the path); gives SlipMissing.
SlipOutcome slipNotFound(const SlipPath& path, ClaimRoad road);

// Takes `claim` on the slip that was read, waiting up to the port wait for
// another run that holds it. Nothing when the claim is held; SlipMissing
// when the slip is gone or is another file now (said as a missing slip is
// said on that road); PrinterUnavailable when another run held it past the
// wait (an error record under `procedure`, with a box on the serial road).
std::optional<SlipOutcome> claimSlip(SlipClaim& claim, const SlipPath& path, const FileRead& read, const QString& procedure,
                                     ClaimRoad road);

// The failure of a slip another run held past the wait.
RunError slipBusyError(const QString& shown);

// The error name of the drawn road's records (the road of a slip on a
// system printer).
QString printOrderErrorName();

// The failure of a slip that is no longer the file that printed, and how a
// slip's place in BAK is shown.
RunError slipChangedError(const QString& shown);
QString bakTargetShown(const QString& folder, const SlipPath& path);

// The tag a line stands for (after trimming blanks, in capitals), or None.
SlipTag slipTagOf(const Cp950Bytes& line);

// A line of exactly 34 "-" once trimmed.
bool isSlipRule(const Cp950Bytes& line);

} // namespace qdx
