#include "app/print_by_esc.h"

#include "common/files.h"
#include "core/lean/slip_claim.h"
#include "core/lean/stop_signals.h"
#include "core/log.h"
#include "common/port_routines.h"
#include "core/ui.h"
#include "devices/escpos_writer.h"
#include "platform/port_channel.h"
#include "platform/program_paths.h"

namespace qdx {
namespace {

const QString kProc = printByEscErrorName();

QueuePortRoad queuePortRoad = nullptr;

QByteArrayView bytesView(std::string_view b) { return QByteArrayView(b.data(), static_cast<qsizetype>(b.size())); }

} // namespace

QString printByEscErrorName() { return QStringLiteral("fmQDXPrinteSlip_PrintByESC"); }

void writeSlipLine(EscPosWriter& out, const Cp950Bytes& line) {
    const SlipTag tag = slipTagOf(line);
    // A tag's commands, else the slip's own bytes as its author wrote them.
    if (tag != SlipTag::None) forEachTagCommand(tag, [&](std::string_view command) { out.raw(bytesView(command)); });
    else out.rawLine(line.view());
}

SlipOutcome PrintByESC(const SlipPath& path, Channel& port) {
    // The slip is read whole before the port is opened: a slip that cannot
    // be read never holds a port, and nothing is sent of it.
    const std::optional<qint64> limit = slipSizeLimit(kProc);
    if (!limit) return SlipOutcome::PrintFailed;
    const FileRead slip = readSlipFile(path, *limit);
    switch (slip.status) {
    case FileRead::Status::Ok: break;
    case FileRead::Status::Missing: return slipNotFound(path, ClaimRoad::Serial);
    case FileRead::Status::NotRegular:
        ShowError(kProc, fileReadError(slip, path.shown));
        return SlipOutcome::SlipMissing;
    case FileRead::Status::TooLarge:
    case FileRead::Status::Failed:
    case FileRead::Status::NotText:   // slips are read as bytes: never given
        ShowError(kProc, fileReadError(slip, path.shown, *limit));
        return SlipOutcome::PrintFailed;
    }

    // Held until the slip is in BAK: a second run of this slip started at
    // once waits here, then finds it gone and sends nothing.
    SlipClaim claim;
    if (const auto refused = claimSlip(claim, path, slip, kProc, ClaimRoad::Serial)) return *refused;

    if (!port.open()) {
        ShowError(kProc, port.lastError());
        return SlipOutcome::PrinterUnavailable;
    }
    // Removed or replaced by another program while the port was awaited.
    if (!claim.stillAt(path.bytes.constData())) {
        port.close();
        return slipNotFound(path, ClaimRoad::Serial);
    }
    auto failed = [&](const RunError& e) {
        ShowError(kProc, e);
        port.close();
        return SlipOutcome::PrintFailed;
    };

    // The port takes each command and line as a write of its own, as it is made.
    EscPosWriter out(port, PaperProfile::paper80());
    try {
        out.raw(bytesView(kSlipInit));
    } catch (const QdxError& e) {
        // Not the trap: failed() closes the port and logs.
        return failed(e.error());
    }
    Delay(0.5);
    DoEvents();

    try {
        for (const Cp950Bytes& line : splitSlipLines(slip.bytes)) writeSlipLine(out, line);
        out.raw(bytesView(kSlipFeed)).raw(bytesView(kSlipCut));
    } catch (const QdxError& e) {
        // Not the trap: failed() closes the port and logs.
        return failed(e.error());
    }
    // From the last byte until the slip is in BAK a stop signal waits: cut
    // short after the slip printed, the run would leave it to print again.
    const StopSignalHold hold;
    try {
        out.raw(bytesView(kSlipInit));
    } catch (const QdxError& e) {
        return failed(e.error());
    }
    // A spooler job prints only once it is finished; one the spooler did
    // not take is a failure, and the slip stays.
    if (!port.finish()) {
        ShowError(kProc, port.lastError());
        return SlipOutcome::PrintFailed;
    }

    RunError why;
    if (!moveSlipIntoBak(path, slip, &why)) {
        ShowError(kProc, why);
        return SlipOutcome::BakFailed;
    }
    return SlipOutcome::Printed;
}

void setQueuePortRoad(QueuePortRoad road) { queuePortRoad = road; }

bool portMappedToQueue(const QString& port) {
    const auto target = resolvePort(port);
    return target && target->kind == PortTarget::Kind::CupsQueue;
}

SlipOutcome PrintByESC(const SlipPath& path, const QString& printer) {
    if (queuePortRoad && portMappedToQueue(printer)) return queuePortRoad(path, printer);
    PortChannel port(printer);
    return PrintByESC(path, port);
}

SlipOutcome PrintByESC(const QString& path, const QString& printer) { return PrintByESC(SlipPath::fromText(path), printer); }

SlipOutcome PrintByESC(const QString& path, Channel& port) { return PrintByESC(SlipPath::fromText(path), port); }

} // namespace qdx
