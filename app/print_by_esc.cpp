#include "app/print_by_esc.h"

#include "common/files.h"
#include "core/log.h"
#include "common/port_routines.h"
#include "core/ui.h"
#include "platform/port_channel.h"
#include "platform/program_paths.h"

namespace qdx {
namespace {

const QString kProc = QStringLiteral("fmQDXPrinteSlip_PrintByESC");

} // namespace

QList<QByteArray> escBytesForSlipLine(const Cp950Bytes& line) {
    switch (slipTagOf(line)) {
    case SlipTag::Left: return {QByteArray("\x1B\x61\x00", 3)};
    case SlipTag::Center: return {QByteArray("\x1B\x61\x01", 3)};
    case SlipTag::Right: return {QByteArray("\x1B\x61\x02", 3)};
    case SlipTag::Bold: return {QByteArray("\x1B\x45\x01", 3)};
    case SlipTag::White: return {QByteArray("\x1D\x42\x01", 3)};
    case SlipTag::X2: return {QByteArray("\x1B\x21\x30", 3), QByteArray("\x1C\x21\x0C", 3)};
    case SlipTag::Reset:
        return {QByteArray("\x1D\x42\x00", 3), QByteArray("\x1B\x21\x00", 3), QByteArray("\x1C\x21\x00", 3),
                QByteArray("\x1B\x61\x00", 3), QByteArray("\x1B\x45\x00", 3)};
    case SlipTag::None: break;
    }
    return {line.raw() + QByteArray("\r\n")};
}

SlipOutcome PrintByESC(const QString& path, Channel& port) {
    if (!FileExists(path)) return SlipOutcome::SlipMissing;

    if (!port.open()) {
        ShowError(kProc, port.lastError());
        return SlipOutcome::PrinterUnavailable;
    }
    auto failed = [&](const RunError& e) {
        ShowError(kProc, e);
        port.close();
        return SlipOutcome::PrintFailed;
    };

    if (!port.write(QByteArrayView("\x1B\x40", 2))) return failed(port.lastError());
    Delay(0.5);
    DoEvents();

    QList<Cp950Bytes> lines;
    try {
        lines = readSlipLines(path);
    } catch (const QdxError& e) {
        return failed(e.error());
    }
    for (const Cp950Bytes& line : lines)
        for (const QByteArray& chunk : escBytesForSlipLine(line))
            if (!port.write(chunk)) return failed(port.lastError());

    for (const char* tail : {"\x1B\x64\x04", "\x1B\x69\x01", "\x1B\x40"})
        if (!port.write(QByteArrayView(tail, tail[1] == '\x40' ? 2 : 3))) return failed(port.lastError());
    port.close();

    QString why;
    if (!MoveIntoFolder(path, bakFolder(), &why)) {
        ShowError(kProc, QdxError(ErrPathFileAccess, describeError(ErrPathFileAccess) + QStringLiteral(" (") + why + QLatin1Char(')')).error());
        return SlipOutcome::BakFailed;
    }
    return SlipOutcome::Printed;
}

SlipOutcome PrintByESC(const QString& path, const QString& printer) {
    if (!FileExists(path)) return SlipOutcome::SlipMissing;
    PortChannel port(printer);
    return PrintByESC(path, port);
}

} // namespace qdx
