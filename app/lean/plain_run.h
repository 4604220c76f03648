// What the plain slip programs (qdxprintslip on a serial port, and
// qdxprintslip-drawn on a CUPS printer) share about a run, without Qt: the
// words, the program folder, the per-user settings they can read for
// certain, the log line, the move into BAK, and the two ways out of a run
// they cannot finish alike: handing it, untouched, to the Qt program, or
// asking the Qt program to report a failure after the run has begun.
#pragma once

#include "core/lean/file_bytes.h"
#include "core/lean/slip_claim.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qdx {

// Exit codes of the slip printer.
enum PlainOutcome : int { Printed = 0, SlipMissing = 1, PrinterUnavailable = 2, PrintFailed = 3, BakFailed = 4 };

inline constexpr long long kDefaultSlipLimit = 64LL * 1024 * 1024;

// The folder this program runs from.
std::string ownFolder();

// The program beside this one takes the run as it was given: same words,
// same environment, nothing done yet.
[[noreturn]] void handRunTo(const char* program, char** argv);
// The Qt program takes it.
[[noreturn]] void handOver(char** argv);

// The words as the command-line text, cut at single blanks.
std::vector<std::string> commandWords(int argc, char** argv);

// Valid UTF-8 with no control character and no character the Qt reading
// might take otherwise (a byte-order mark in front, a non-character).
bool plainUtf8(std::string_view s, bool allowControls = false);

// The program folder: QDX_HOME, else the folder qdx-home.conf beside the
// program names, else the program's own folder. Nothing when it cannot be
// told for certain, or when qdx-home.conf is there and cannot be used (the
// Qt program refuses that).
std::optional<std::string> programFolder();

using FileBytes = FileBytesRead<std::string>;
FileBytes readFile(const std::string& path, long long maxBytes, bool refuseFinalLink);
// A settings file (ports.ini, QDX6.ini) as the Qt program reads it: links
// followed, UTF-16 or a NUL byte NotText (readWholeTextFile).
FileBytes readSettingsFile(const std::string& path, long long maxBytes = kDefaultSlipLimit);

// The per-user settings file QDX6, read only when the reading is certain.
struct Settings {
    bool certain = true;
    std::string text;   // the QDX6 file, empty when there is none
};
Settings readQdx6Settings();

// A whole number setting: nothing when missing or empty (the default then
// holds), the number when only digits, else uncertain.
struct NumberSetting {
    bool certain = true;
    std::optional<long long> value;
};
NumberSetting numberSetting(const Settings& s, std::string_view section, std::string_view key);

// The most a slip may hold ([SLIP] MaxMegabytes); nothing when the setting
// cannot be read for certain.
std::optional<long long> slipLimitSetting(const Settings& s);

// How long a run waits for a port, or for a slip, that another run holds
// ([PORT] WaitSeconds, 30 seconds when missing or past 3600), in
// milliseconds; nothing when the setting cannot be read for certain.
std::optional<int> lockWaitSetting(const Settings& s);

// A run that has begun: the folder and slip it reports failures with.
class Run {
public:
    Run(std::string folder, std::string slip, std::string word)
        : folder_(std::move(folder)), slip_(std::move(slip)), word_(std::move(word)) {}

    // The Qt program writes the error record and shows the box:
    // `qdxprintslip-qt --serial-report FOLDER WORDS...`.
    void report(std::vector<std::string> words) const;

    const std::string& folder() const { return folder_; }
    const std::string& slip() const { return slip_; }
    const std::string& word() const { return word_; }

private:
    std::string folder_, slip_, word_;
};

// Enters the program folder and trims the log and error files as the Qt
// program does at its start, waiting at most `lockWaitMs` ([PORT]
// WaitSeconds) for a trim another run holds; false when the folder cannot
// be entered (nothing has been done then).
bool beginRun(const std::string& folder, int lockWaitMs);

// Appends "TIME => TEXT" (TEXT in CP950 already) to the log; a failure is
// reported as the Qt program's WriteLog would.
void writeLogLine(const Run& run, const std::string& textCp950);

// The time of a log line: QDX_NOW when set, else now.
std::string nowText();

// The slip path as the log shows it: its bytes read as UTF-8 (else as
// CP950), control characters written as \n, \r, \t or \xHH. With
// `fileNameOnly` only what follows its last "/". In UTF-8, or in CP950 for
// the log.
std::string shownPathUtf8(const std::string& path, bool fileNameOnly = false);
std::string shownPathCp950(const std::string& path, bool fileNameOnly = false);

// "QDXPrintSlip: TEXT" on standard error, as the Qt program says why a run
// ended where no box is shown.
void tellOnStandardError(std::string_view textUtf8);

// UTF-8 text as CP950 bytes ("?" for what CP950 lacks).
std::string utf8ToCp950(std::string_view utf8);

// Says on standard error that the serial road's slip is not there
// ("File Not Found:" and the path, no box, no log line); SlipMissing.
int slipNotFound(const Run& run);

// Takes `claim` on the slip that was read at `readPath` (the run's slip,
// found from the program folder). A slip that is no longer there, or is
// another file now, ends the run as a missing slip does ("File Not Found:"
// on standard error, or the drawn road's box when `kindPrefix` is
// "drawn-"); one another run held past `waitMs` is reported as held.
// Printed (0) when the claim is held, else the exit code.
int claimSlip(const Run& run, SlipClaim& claim, const std::string& readPath, const FileBytes& read, int waitMs,
              const std::string& kindPrefix = std::string());

// Moves the slip that was read into the program folder's BAK. Failures are
// reported with the report kinds bak-folder, bak-missing, bak-changed,
// bak-move and bak-unlink, each after `kindPrefix` ("" for the serial road).
int moveIntoBak(const Run& run, const FileBytes& read, const std::string& kindPrefix = std::string());

} // namespace qdx
