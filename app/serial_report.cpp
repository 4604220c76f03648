#include "app/serial_report.h"

#include "app/print_by_esc.h"
#include "app/slip_file.h"
#include "core/log.h"
#include "core/regular_file.h"
#include "core/trap.h"
#include "core/ui.h"
#include "platform/cups_errors.h"
#include "platform/port_channel.h"

#include <QFile>

#include <cerrno>

namespace qdx {
namespace {

bool number(const QByteArray& word, long long* out) {
    bool ok = false;
    *out = word.toLongLong(&ok);
    return ok;
}

// The failure of a move into BAK that the words describe (KIND without the
// road's prefix), with `bak` the folder; false when they describe none.
bool bakFailure(const QByteArray& kind, const QList<QByteArray>& a, const QString& bak, RunError* out) {
    long long e = 0;
    if (kind == "bak-folder" && a.size() == 1 && number(a[0], &e)) {
        *out = errnoError(static_cast<int>(e), bak).error();
        return true;
    }
    if (kind == "bak-missing" && a.isEmpty()) {
        *out = errnoError(ENOENT, bak).error();
        return true;
    }
    if (kind == "bak-changed" && a.size() == 1) {
        *out = slipChangedError(SlipPath::fromBytes(a[0]).shown);
        return true;
    }
    if (kind == "bak-move" && a.size() == 2 && number(a[0], &e)) {
        *out = errnoError(static_cast<int>(e), bakTargetShown(bak, SlipPath::fromBytes(a[1]))).error();
        return true;
    }
    if (kind == "bak-unlink" && a.size() == 2 && number(a[0], &e)) {
        *out = errnoError(static_cast<int>(e), SlipPath::fromBytes(a[1]).shown).error();
        return true;
    }
    return false;
}

// What the plain drawn program met after it had begun: as the Qt drawn road
// reports it. A job CUPS refused is the printing control's error (its text
// in a box, as the print form's error event shows it) and then the road's
// record; a failed move into BAK is the road's record alone.
bool reportDrawnFailure(const QByteArray& kind, const QList<QByteArray>& a, const QString& bak) {
    const QString kPrintOrder = printOrderErrorName();
    if (kind == "drawn-job" && a.size() == 2) {
        const RunError e = cupsRequestError(QString::fromUtf8(a[0]), QString::fromUtf8(a[1])).error();
        trapped(QStringLiteral("frmTM88II_vsp_Error"), [&] { MsgBox(e.description, vbOKOnly, ProgramTitle()); });
        LogError(kPrintOrder, e);
        return true;
    }
    if (kind == "drawn-slip-gone" && a.size() == 1) {
        slipNotFound(SlipPath::fromBytes(a[0]), ClaimRoad::Drawn);
        return true;
    }
    if (kind == "drawn-slip-busy" && a.size() == 1) {
        LogError(kPrintOrder, slipBusyError(SlipPath::fromBytes(a[0]).shown));
        return true;
    }
    RunError e;
    if (!kind.startsWith("drawn-") || !bakFailure(kind.mid(6), a, bak, &e)) return false;
    LogError(kPrintOrder, e);
    return true;
}

} // namespace

// KIND and its words, as the plain slip programs send them. The serial road:
//   log-write ERRNO                      the log line could not be appended
//   read notregular|toolarge|failed ERRNO LIMIT SLIP
//   port-open ERRNO TARGET               port-busy WORD TARGET
//   port-link WORD TARGET
//   port-write ERRNO WORD                port-timeout WORD
//   bak-folder ERRNO    bak-missing      bak-changed SLIP
//   bak-move ERRNO SLIP                  bak-unlink ERRNO SLIP
//   slip-busy SLIP                       another run held the slip past the wait
// The drawn road: log-write as above, and
//   drawn-job PRINTER MESSAGE            CUPS refused the job (its text)
//   drawn-slip-gone SLIP                 the slip went while the run waited for it
//   drawn-slip-busy SLIP                 another run held the slip past the wait
//   drawn-bak-folder ... drawn-bak-unlink, words as the serial road's
bool reportSerialFailure(const QList<QByteArray>& words) {
    const QString kPrintByEsc = printByEscErrorName();
    if (words.size() < 2) return false;
    const QString folder = QFile::decodeName(words.at(0));
    const QByteArray kind = words.at(1);
    const QList<QByteArray> a = words.mid(2);
    LogFilePath = folder + QStringLiteral("/QDXPrintSlip.log");
    ErrFilePath = folder + QStringLiteral("/QDXPrintSlip.Err");
    const QString bak = folder + QStringLiteral("/BAK");
    long long e = 0;
    auto text = [](const QByteArray& b) { return QString::fromUtf8(b); };
    if (kind == "log-write" && a.size() == 1 && number(a[0], &e)) {
        LogError(QStringLiteral("WriteLog"), appendError(static_cast<int>(e), LogFilePath));
        return true;
    }
    if (kind.startsWith("drawn-")) return reportDrawnFailure(kind, a, bak);
    if (kind == "read" && a.size() == 4 && number(a[1], &e)) {
        FileRead r;
        r.err = static_cast<int>(e);
        if (a[0] == "notregular") r.status = FileRead::Status::NotRegular;
        else if (a[0] == "toolarge") r.status = FileRead::Status::TooLarge;
        else r.status = FileRead::Status::Failed;
        long long limit = 0;
        if (!number(a[2], &limit)) return false;
        ShowError(kPrintByEsc, fileReadError(r, SlipPath::fromBytes(a[3]).shown, limit));
        return true;
    }
    if (kind == "port-open" && a.size() == 2 && number(a[0], &e)) {
        ShowError(kPrintByEsc, errnoError(static_cast<int>(e), text(a[1])).error());
        return true;
    }
    if (kind == "port-busy" && a.size() == 2) {
        ShowError(kPrintByEsc, portBusyError(text(a[0]), text(a[1])).error());
        return true;
    }
    if (kind == "port-link" && a.size() == 2) {
        ShowError(kPrintByEsc, portLinkError(text(a[0]), text(a[1])).error());
        return true;
    }
    if (kind == "port-write" && a.size() == 2 && number(a[0], &e)) {
        ShowError(kPrintByEsc, errnoError(static_cast<int>(e), text(a[1])).error());
        return true;
    }
    if (kind == "slip-busy" && a.size() == 1) {
        ShowError(kPrintByEsc, slipBusyError(SlipPath::fromBytes(a[0]).shown));
        return true;
    }
    if (kind == "port-timeout" && a.size() == 1) {
        ShowError(kPrintByEsc, portWriteTimeoutError(text(a[0])).error());
        return true;
    }
    RunError bakError;
    if (!bakFailure(kind, a, bak, &bakError)) return false;
    ShowError(kPrintByEsc, bakError);
    return true;
}

} // namespace qdx
