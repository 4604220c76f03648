#include "app/lean/serial_road.h"

#include "app/lean/plain_run.h"
#include "core/lean/ini_lines.h"
#include "core/lean/port_device.h"
#include "core/lean/port_word.h"
#include "core/lean/slip_program.h"
#include "core/lean/slip_text.h"
#include "core/lean/stop_signals.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qdx {
namespace {

constexpr int kWriteTimeoutMs = 10000;

// ---- The port ----

struct PortTarget {
    std::string path;
    bool device = true;
};

// Where COMn leads: ports.ini [PORTS] (the name, then the name with ":"),
// else /dev/ttyS(n-1). Nothing when the mapping is not a path read for
// certain (a socket, a CUPS queue, quotes, an unusable value) or ports.ini
// is there but cannot be read: the Qt program then takes the run, and
// reports such a ports.ini with the slip left where it was.
std::optional<PortTarget> portTarget(const std::string& folder, const PortWord& port) {
    const FileBytes ini = readSettingsFile(folder + "/ports.ini");
    if (ini.status != FileReadStatus::Ok && ini.status != FileReadStatus::Missing) return std::nullopt;
    IniLookup l = lookupIniValue(ini.bytes, IniForm::Ports, "PORTS", port.name());
    if (l.result == IniLookup::Result::Missing) l = lookupIniValue(ini.bytes, IniForm::Ports, "PORTS", port.name() + ":");
    if (l.result == IniLookup::Result::Uncertain) return std::nullopt;
    if (l.result == IniLookup::Result::Missing) return PortTarget{"/dev/ttyS" + std::to_string(port.number - 1), true};
    const std::string& v = l.value;
    if (v.empty() || ::strncasecmp(v.c_str(), "socket://", 9) == 0 || ::strncasecmp(v.c_str(), "cups:", 5) == 0)
        return std::nullopt;
    return PortTarget{v, false};
}

int printSlip(const Run& run, const PortTarget& target, long long slipLimit, int lockWaitMs) {
    // Read whole before the port is opened: a slip that cannot be read
    // never holds a port.
    const FileBytes slip = readFile(run.slip(), slipLimit, true);
    switch (slip.status) {
    case FileReadStatus::Ok: break;
    case FileReadStatus::Missing: return slipNotFound(run);
    case FileReadStatus::NotRegular:
        run.report({"read", "notregular", std::to_string(slip.err), std::to_string(kDefaultSlipLimit), run.slip()});
        return SlipMissing;
    case FileReadStatus::TooLarge:
    case FileReadStatus::Failed:
    case FileReadStatus::NotText:   // slips are read as bytes: never given
        run.report({"read", slip.status == FileReadStatus::TooLarge ? "toolarge" : "failed", std::to_string(slip.err),
                    std::to_string(slipLimit), run.slip()});
        return PrintFailed;
    }

    // Held until the slip is in BAK: a second run of this slip started at
    // once waits here, then finds it gone and sends nothing.
    SlipClaim claim;
    if (const int code = claimSlip(run, claim, run.slip(), slip, lockWaitMs)) return code;

    PortDevice port;
    PortDevice::Options options;
    options.device = target.device;
    options.lockWait = std::chrono::milliseconds(lockWaitMs);
    int err = 0;
    switch (port.open(target.path.c_str(), options, &err)) {
    case PortDevice::Open::Ok: break;
    case PortDevice::Open::Busy: run.report({"port-busy", run.word(), target.path}); return PrinterUnavailable;
    case PortDevice::Open::Failed: run.report({"port-open", std::to_string(err), target.path}); return PrinterUnavailable;
    case PortDevice::Open::LinkToFile: run.report({"port-link", run.word(), target.path}); return PrinterUnavailable;
    }
    // Removed or replaced by another program while the port was awaited.
    if (!claim.stillAt(run.slip().c_str())) {
        port.close();
        return slipNotFound(run);
    }
    // Each command and line is a write of its own, as it is made.
    auto send = [&](std::string_view bytes) {
        switch (port.write(bytes, std::chrono::milliseconds(kWriteTimeoutMs), &err)) {
        case PortDevice::Write::Ok: return true;
        case PortDevice::Write::Failed: run.report({"port-write", std::to_string(err), run.word()}); break;
        case PortDevice::Write::TimedOut: run.report({"port-timeout", run.word()}); break;
        }
        port.close();
        return false;
    };
    if (!send(kSlipInit)) return PrintFailed;
    ::usleep(500 * 1000);
    bool ok = true;
    std::string line;
    forEachSlipLine(slip.bytes, [&](std::string_view text) {
        if (!ok) return;
        const SlipTag tag = slipTagOf(text);
        if (tag != SlipTag::None) {
            forEachTagCommand(tag, [&](std::string_view command) { ok = ok && send(command); });
            return;
        }
        line.assign(text);
        line.append(kSlipLineEnd);
        ok = send(line);
    });
    if (!ok || !send(kSlipFeed) || !send(kSlipCut)) return PrintFailed;
    // From the last byte until the slip is in BAK a stop signal waits: cut
    // short after the slip printed, the run would leave it to print again.
    const StopSignalHold hold;
    if (!send(kSlipInit)) return PrintFailed;
    port.close();
    return moveIntoBak(run, slip);
}

} // namespace

int runPlainSlipProgram(int argc, char** argv) {
    const std::vector<std::string> words = commandWords(argc, argv);
    // Only COMn is the serial road. Any other printer word is the drawn
    // road, which the plain drawn program takes; fewer than two words, or a
    // COM word the plain program cannot take, go to the Qt program.
    if (words.size() >= 2 && words[1].compare(0, 3, "COM") != 0) handRunTo(kDrawnSlipProgram, argv);
    if (words.size() < 2) handOver(argv);
    const std::optional<PortWord> port = parsePortWord(words[1]);
    if (!port || !plainUtf8(words[1])) handOver(argv);
    const std::string& slipPath = words[0];
    // A slip path the log line cannot show as the Qt program does.
    if (!slipPath.empty() && static_cast<unsigned char>(slipPath[0]) == 0xEF && slipPath.compare(0, 3, "\xEF\xBB\xBF") == 0)
        handOver(argv);
    const std::optional<std::string> folder = programFolder();
    if (!folder) handOver(argv);

    const Settings settings = readQdx6Settings();
    if (!settings.certain) handOver(argv);
    const std::optional<long long> slipLimit = slipLimitSetting(settings);
    const std::optional<int> lockWaitMs = lockWaitSetting(settings);
    if (!slipLimit || !lockWaitMs) handOver(argv);
    const std::optional<PortTarget> target = portTarget(*folder, *port);
    if (!target) handOver(argv);

    // From here on the run is this program's own.
    if (!beginRun(*folder, *lockWaitMs)) handOver(argv);
    const Run run(*folder, slipPath, words[1]);

    // A file standing in for the port, by a relative path, is found from
    // the program folder.
    PortTarget where = *target;
    if (!where.device) {
        struct stat st {};
        if (::stat(where.path.c_str(), &st) == 0 && (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode))) where.device = true;
        else if (where.path.compare(0, 5, "/dev/") == 0) where.device = true;
    }

    writeLogLine(run, "PrintByESC:" + shownPathCp950(slipPath));
    return printSlip(run, where, *slipLimit, *lockWaitMs);
}

} // namespace qdx
