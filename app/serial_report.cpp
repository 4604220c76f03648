#include "app/serial_report.h"

#include "app/print_by_esc.h"
#include "app/slip_file.h"
#include "core/log.h"
#include "core/regular_file.h"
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

} // namespace

// KIND and its words, as the plain serial program sends them:
//   log-write ERRNO                      the log line could not be appended
//   read notregular|toolarge|failed ERRNO LIMIT SLIP
//   port-open ERRNO TARGET               port-busy WORD TARGET
//   port-write ERRNO WORD                port-timeout WORD
//   bak-folder ERRNO    bak-missing      bak-changed SLIP
//   bak-move ERRNO SLIP                  bak-unlink ERRNO SLIP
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
        LogError(QStringLiteral("WriteLog"), errnoError(static_cast<int>(e), LogFilePath).error());
        return true;
    }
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
    if (kind == "port-write" && a.size() == 2 && number(a[0], &e)) {
        ShowError(kPrintByEsc, errnoError(static_cast<int>(e), text(a[1])).error());
        return true;
    }
    if (kind == "port-timeout" && a.size() == 1) {
        ShowError(kPrintByEsc, portWriteTimeoutError(text(a[0])).error());
        return true;
    }
    if (kind == "bak-folder" && a.size() == 1 && number(a[0], &e)) {
        ShowError(kPrintByEsc, errnoError(static_cast<int>(e), bak).error());
        return true;
    }
    if (kind == "bak-missing" && a.isEmpty()) {
        ShowError(kPrintByEsc, errnoError(ENOENT, bak).error());
        return true;
    }
    if (kind == "bak-changed" && a.size() == 1) {
        ShowError(kPrintByEsc, slipChangedError(SlipPath::fromBytes(a[0]).shown));
        return true;
    }
    if (kind == "bak-move" && a.size() == 2 && number(a[0], &e)) {
        ShowError(kPrintByEsc, errnoError(static_cast<int>(e), bakTargetShown(bak, SlipPath::fromBytes(a[1]))).error());
        return true;
    }
    if (kind == "bak-unlink" && a.size() == 2 && number(a[0], &e)) {
        ShowError(kPrintByEsc, errnoError(static_cast<int>(e), SlipPath::fromBytes(a[1]).shown).error());
        return true;
    }
    return false;
}

} // namespace qdx
