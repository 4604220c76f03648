/*
 * Helpers the plain (no-Qt) slip roads share: finding the program folder and the per-user QDX6
 * settings, splitting the command words, handing a run to the Qt program by execve, and the run's
 * side effects. A run reads its settings first, then calls beginRun, which enters the folder and
 * trims the log and error files. After that, writeLogLine appends CP950 lines, claimSlip holds the
 * slip, and moveIntoBak moves it once printed. Failures the run meets go to Run::report, which
 * spawns the Qt program with --serial-report and waits for it; a vanished slip with no kind prefix
 * is only told on standard error.
 */
#include "app/lean/plain_run.h"

#include "core/lean/control_escape.h"
#include "core/lean/ini_lines.h"
#include "core/lean/lock_wait.h"
#include "core/lean/log_time.h"
#include "core/lean/program_home.h"
#include "core/lean/slip_program.h"
#include "core/lean/stop_signals.h"
#include "core/lean/text_convert.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <spawn.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace qdx {
namespace {

// Size limit beginRun passes to trimOversizedFile for both the log and the error record.
constexpr long long kLogTrimBytes = 100 * 1024;
// QDX6.ini is read with this as its byte limit.
constexpr std::size_t kLargestSettingsFile = 1024 * 1024;

// stat follows links, so a link to a folder counts as a folder.
bool isFolder(const std::string& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// mkdir -p; the errno of the step that failed.
int makeFolders(const std::string& p) {
    // last keeps the errno of the latest mkdir that left no folder behind; a failure where a
    // folder appeared anyway (made by another process) is forgiven.
    int last = 0;
    // Starting at 1 skips the root's own slash: for "/srv/x" the prefixes tried are "/srv", then
    // "/srv/x" once i reaches the size.
    for (std::size_t i = 1; i <= p.size(); ++i) {
        if (i < p.size() && p[i] != '/') continue;
        const std::string part = p.substr(0, i);
        if (isFolder(part)) continue;
        if (::mkdir(part.c_str(), 0777) != 0) {
            // EEXIST too: a file standing where a folder should be.
            const int e = errno;
            if (!isFolder(part)) last = e;
        }
    }
    // Decided by what stands at the end, not by the steps; EACCES is given when the path is still
    // no folder but no step recorded an errno.
    return isFolder(p) ? 0 : (last ? last : EACCES);
}

} // namespace

// ---- Where the program is ----

std::string ownFolder() {
    char buf[PATH_MAX];
    // readlink adds no NUL, so the string is built from the count n; a failure gives an empty
    // folder, which programFolder refuses.
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    std::string p(buf, static_cast<std::size_t>(n));
    const std::size_t slash = p.rfind('/');
    // A binary directly under the root gives "/" rather than an empty string.
    return slash == std::string::npos ? std::string() : (slash == 0 ? "/" : p.substr(0, slash));
}

void handRunTo(const char* program, char** argv) {
    const std::string path = ownFolder() + "/" + program;
    // Buffered output is written now, because execve replaces the process and its stdio buffers
    // with it.
    std::fflush(nullptr);
    ::execve(path.c_str(), argv, environ);
    // execve returns only when it failed; the run then ends with PrintFailed and skips exit-time
    // tear-down.
    std::fprintf(stderr, "qdxprintslip: cannot run %s: %s\n", path.c_str(), std::strerror(errno));
    std::fflush(stderr);
    std::_Exit(PrintFailed);
}

void handOver(char** argv) { handRunTo(kQtSlipProgram, argv); }

std::vector<std::string> commandWords(int argc, char** argv) {
    // The arguments are joined with spaces and split again at every single space. So "my slip.txt"
    // "P1" gives three words, and two spaces in a row give an empty word.
    std::string all;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) all += ' ';
        all += argv[i];
    }
    std::vector<std::string> words;
    // No arguments, or a single empty one, give no words rather than one empty word.
    if (all.empty()) return words;
    std::size_t i = 0;
    for (;;) {
        const std::size_t j = all.find(' ', i);
        words.push_back(all.substr(i, j == std::string::npos ? std::string::npos : j - i));
        if (j == std::string::npos) break;
        i = j + 1;
    }
    return words;
}

bool plainUtf8(std::string_view s, bool allowControls) {
    // A leading byte-order mark makes the text not plain, even though it is valid UTF-8.
    if (s.size() >= 3 && s.substr(0, 3) == "\xEF\xBB\xBF") return false;
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            if (!allowControls && (c < 0x20 || c == 0x7F)) return false;
            ++i;
            continue;
        }
        int len = 0;
        unsigned cp = 0;
        // Lead bytes C0, C1, F5 and above, and stray continuation bytes, fall to the final else;
        // C0 and C1 could only start overlong two-byte forms.
        if (c >= 0xC2 && c <= 0xDF) { len = 2; cp = c & 0x1F; }
        else if (c >= 0xE0 && c <= 0xEF) { len = 3; cp = c & 0x0F; }
        else if (c >= 0xF0 && c <= 0xF4) { len = 4; cp = c & 0x07; }
        else return false;
        // A sequence cut short by the end of the text is refused.
        if (i + static_cast<std::size_t>(len) > s.size()) return false;
        for (int k = 1; k < len; ++k) {
            const auto d = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // Overlong three- and four-byte forms and anything past U+10FFFF are refused; two-byte
        // overlongs are already kept out by the C2 lower bound.
        if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF))) return false;
        if (cp >= 0xD800 && cp <= 0xDFFF) return false;
        // Noncharacters: U+FDD0 to U+FDEF, and every code point ending in FFFE or FFFF, such as
        // U+1FFFF.
        if ((cp >= 0xFDD0 && cp <= 0xFDEF) || (cp & 0xFFFE) == 0xFFFE) return false;
        // C1 controls U+0080 to U+009F count as controls, like the ASCII ones.
        if (!allowControls && cp >= 0x80 && cp < 0xA0) return false;
        i += static_cast<std::size_t>(len);
    }
    return true;
}

std::optional<std::string> programFolder() {
    anchorProgramHome();
    // Still relative: the Qt program refuses it.
    if (programHomeIsRelative()) return std::nullopt;
    // A non-empty QDX_HOME wins over the program's own place; it must be plain UTF-8 without
    // controls, and it is cleaned as an absolute path from "/".
    const char* home = std::getenv("QDX_HOME");
    if (home && *home) {
        if (!plainUtf8(home)) return std::nullopt;
        return cleanAbsolutePath(home, "/");
    }
    const std::string exe = ownFolder();
    if (exe.empty() || !plainUtf8(exe)) return std::nullopt;
    // Without QDX_HOME, an installed-home record beside the program may name another folder. With
    // no record, the program's own folder is the home; an unusable record gives nothing.
    const InstalledHome installed = readInstalledHome(exe);
    switch (installed.kind) {
    case InstalledHome::Kind::None: return cleanAbsolutePath(exe, "/");
    case InstalledHome::Kind::Folder:
        if (!plainUtf8(installed.folder)) return std::nullopt;
        // An installed folder is returned as recorded, without the cleaning the other two sources
        // get.
        return installed.folder;
    case InstalledHome::Kind::Unusable: break;
    }
    // The Qt program refuses it as a program folder that cannot be entered.
    return std::nullopt;
}

// ---- Reading small files ----

FileBytes readFile(const std::string& path, long long maxBytes, bool refuseFinalLink) {
    FileBytes r;
    // Status, bytes, device and inode all come from readWholeFile; claimSlip and moveIntoBak later
    // compare the device and inode.
    readWholeFile(path.c_str(), maxBytes, refuseFinalLink, r);
    return r;
}

FileBytes readSettingsFile(const std::string& path, long long maxBytes) {
    FileBytes r;
    // Read as text, and a final link is never refused here.
    readWholeTextFile(path.c_str(), maxBytes, false, r);
    return r;
}

// ---- Per-user settings (QDX6) ----

Settings readQdx6Settings() {
    Settings s;
    std::string base;
    // The folder follows XDG: XDG_CONFIG_HOME when set and non-empty, else $HOME/.config. With
    // neither, the settings are uncertain.
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && *xdg) {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || !*home) { s.certain = false; return s; }
        base = std::string(home) + "/.config";
    }
    // A relative or non-plain base is left uncertain rather than guessed; base cannot be empty
    // here, as both sources were checked non-empty.
    if (base.front() != '/' || !plainUtf8(base)) { s.certain = false; return s; }
    const std::string folder = base + "/qdxprintslip";
    const FileBytes f = readSettingsFile(folder + "/QDX6.ini", static_cast<long long>(kLargestSettingsFile));
    if (f.status == FileReadStatus::Ok) {
        s.text = f.bytes;
        return s;
    }
    // Any read failure other than a missing file makes every setting uncertain.
    if (f.status != FileReadStatus::Missing) { s.certain = false; return s; }
    // No file of that exact name: a name differing only in letter case
    // would be taken instead.
    if (DIR* d = ::opendir(folder.c_str())) {
        // Example: a folder holding only "qdx6.INI" leaves the text empty but marks the settings
        // uncertain, so the drawn road hands the run over.
        while (const dirent* e = ::readdir(d))
            if (::strcasecmp(e->d_name, "QDX6.ini") == 0) s.certain = false;
        ::closedir(d);
    }
    // No folder, or no name matching in any letter case: empty settings, still certain, so every
    // number takes its default.
    return s;
}

NumberSetting numberSetting(const Settings& s, std::string_view section, std::string_view key) {
    NumberSetting n;
    const IniLookup l = lookupIniValue(s.text, IniForm::Settings, section, key);
    if (l.result == IniLookup::Result::Uncertain) { n.certain = false; return n; }
    // A missing key and an empty value both read as certain with no value, so the caller's default
    // applies.
    if (l.result == IniLookup::Result::Missing || l.value.empty()) return n;
    // At most 18 digits keeps v below 10^18, inside long long; a longer number is left uncertain
    // rather than read.
    if (l.value.size() > 18) { n.certain = false; return n; }
    long long v = 0;
    for (char c : l.value) {
        // Only plain decimal digits are read: "+5", " 5" or "5.0" make the setting uncertain,
        // while "007" reads as 7.
        if (c < '0' || c > '9') { n.certain = false; return n; }
        v = v * 10 + (c - '0');
    }
    n.value = v;
    return n;
}

std::optional<long long> slipLimitSetting(const Settings& s) {
    const NumberSetting mb = numberSetting(s, "SLIP", "MaxMegabytes");
    if (!mb.certain) return std::nullopt;
    // MaxMegabytes=5 gives 5242880 bytes; 0, a missing value or anything over 1048576 gives
    // kDefaultSlipLimit. The largest, 2^40 bytes, fits long long.
    return mb.value && *mb.value > 0 && *mb.value <= 1024 * 1024 ? *mb.value * 1024 * 1024 : kDefaultSlipLimit;
}

std::optional<int> lockWaitSetting(const Settings& s) {
    const NumberSetting wait = numberSetting(s, "PORT", "WaitSeconds");
    if (!wait.certain) return std::nullopt;
    // WaitSeconds=30 gives 30000 ms, and 0 is kept as no wait; a missing value or anything over
    // 3600 takes kDefaultLockWait.
    return wait.value && *wait.value <= 3600 ? static_cast<int>(*wait.value) * 1000 : static_cast<int>(kDefaultLockWait.count());
}

// ---- Side effects ----

void Run::report(std::vector<std::string> words) const {
    const std::string qt = ownFolder() + "/" + kQtSlipProgram;
    // The reporter's words: the flag, the run's folder, then the kind and its details, such as
    // {"drawn-job", printer, message}.
    std::vector<std::string> all = {qt, "--serial-report", folder_};
    for (std::string& w : words) all.push_back(std::move(w));
    std::vector<char*> argv;
    for (std::string& w : all) argv.push_back(w.data());
    argv.push_back(nullptr);
    // Flushed first, so this process's earlier output comes before anything the reporter writes.
    std::fflush(nullptr);
    // Reported while the run holds the stop signals: the reporter itself
    // takes them as the run did before.
    posix_spawnattr_t attr;
    ::posix_spawnattr_init(&attr);
    sigset_t mask;
    // When maskOutsideHold gives a mask, the reporter starts with it instead of inheriting the
    // held stop signals.
    if (StopSignalHold::maskOutsideHold(&mask)) {
        ::posix_spawnattr_setsigmask(&attr, &mask);
        ::posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);
    }
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, qt.c_str(), nullptr, &attr, argv.data(), environ);
    ::posix_spawnattr_destroy(&attr);
    if (spawned != 0) {
        // A spawn failure leaves only a note on standard error, naming the report's kind (all[3])
        // when there is one.
        std::fprintf(stderr, "qdxprintslip: cannot run %s to report a failure (%s)\n", qt.c_str(), all.size() > 3 ? all[3].c_str() : "");
        return;
    }
    int status = 0;
    // Waits for the reporter to end, retrying after a signal interrupts the wait, so the run ends
    // only after its report has run.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
}

bool beginRun(const std::string& folder, int lockWaitMs) {
    // Only a failed chdir makes the run not begin; the trims below may fail without stopping it.
    if (::chdir(folder.c_str()) != 0) return false;
    const std::string log = folder + "/QDXPrintSlip.log";
    const std::string errFile = folder + "/QDXPrintSlip.Err";
    const std::chrono::milliseconds wait{lockWaitMs};
    // The log keeps its trimmed part in QDXPrintSlip.log.Bak; the error record gets no backup.
    // Both wait up to lockWaitMs.
    trimOversizedFile(log.c_str(), kLogTrimBytes, (log + ".Bak").c_str(), wait);
    trimOversizedFile(errFile.c_str(), kLogTrimBytes, nullptr, wait);
    return true;
}

void writeLogLine(const Run& run, const std::string& textCp950) {
    const std::string log = run.folder() + "/QDXPrintSlip.log";
    // Each line is "<time> => <text>" ended by CRLF, with the text already CP950.
    const std::string line = nowText() + " => " + textCp950 + "\r\n";
    // A failed append is reported with its errno rather than ending the run.
    if (const int e = appendBytesToFile(log.c_str(), line)) run.report({"log-write", std::to_string(e)});
}

std::string nowText() {
    // A non-empty QDX_NOW that parses as a log time fixes the time shown; one that does not parse
    // falls back to the clock.
    if (const char* fixed = std::getenv("QDX_NOW"); fixed && *fixed)
        if (const auto t = parseLogTime(fixed)) return logTimeText(*t);
    const std::time_t now = std::time(nullptr);
    std::tm tm {};
    ::localtime_r(&now, &tm);
    // Local time, with tm's year counted from 1900 and month from 0 turned into calendar numbers.
    return logTimeText({tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec});
}

std::string utf8ToCp950(std::string_view utf8) {
    IconvConverter encode("CP950", "UTF-8");
    std::string out;
    // "?" is given as the replacement for what CP950 cannot hold.
    convertBytes(encode, utf8, "?", true, out);
    return out;
}

namespace {

bool asciiOnly(const std::string& s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

} // namespace

std::string shownPathUtf8(const std::string& path, bool fileNameOnly) {
    const bool ascii = asciiOnly(path);
    std::string utf8;
    // Controls are allowed here, so a UTF-8 path holding them stays UTF-8; non-UTF-8 bytes are
    // read as CP950, and each undecodable one is shown as U+FFFD.
    if (!ascii && plainUtf8(path, true)) {
        utf8 = path;
    } else if (!ascii) {
        IconvConverter decode("UTF-8", "CP950");
        convertBytes(decode, path, "\xEF\xBF\xBD", false, utf8);
    } else {
        utf8 = path;
    }
    // The path as shown is cut, not its bytes: a "/" is never part of a
    // UTF-8 or Big5 character.
    if (fileNameOnly) {
        const std::size_t slash = utf8.rfind('/');
        if (slash != std::string::npos) utf8.erase(0, slash + 1);
    }
    return escapeControlsUtf8(utf8);
}

std::string shownPathCp950(const std::string& path, bool fileNameOnly) {
    std::string shown = shownPathUtf8(path, fileNameOnly);
    // A shown path that is still ASCII, escapes included, is written as it is; any other goes to
    // CP950 for the log.
    return asciiOnly(shown) ? shown : utf8ToCp950(shown);
}

void tellOnStandardError(std::string_view textUtf8) {
    // %.*s prints exactly the view's bytes, since a string_view need not end in NUL.
    std::fprintf(stderr, "QDXPrintSlip: %.*s\n", static_cast<int>(textUtf8.size()), textUtf8.data());
    std::fflush(stderr);
}

namespace {

std::string bakFolderOf(const Run& run) { return run.folder() + "/BAK"; }

// BAK/<the slip's file name>.
std::string bakPlace(const Run& run) {
    // Only the file name is kept: a slip "orders/a.txt" goes to <folder>/BAK/a.txt.
    const std::size_t slash = run.slip().rfind('/');
    return bakFolderOf(run) + "/" + (slash == std::string::npos ? run.slip() : run.slip().substr(slash + 1));
}

} // namespace

int claimSlip(const Run& run, SlipClaim& claim, const std::string& readPath, const FileBytes& read, int waitMs,
              const std::string& kindPrefix) {
    // A slip already at its BAK place is told to the claim as one that stays in place.
    const bool staysInPlace = sameFolderEntry(readPath.c_str(), bakPlace(run).c_str());
    // Held: the slip is this run's until the claim ends. Busy: another run held it past the wait,
    // which is reported as an unavailable printer.
    switch (claim.take(readPath.c_str(), read.device, read.inode, std::chrono::milliseconds(waitMs), staysInPlace)) {
    case SlipClaim::Take::Held: return Printed;
    case SlipClaim::Take::Busy: run.report({kindPrefix + "slip-busy", run.slip()}); return PrinterUnavailable;
    case SlipClaim::Take::Gone: break;
    }
    // With a kind prefix such as "drawn-", a vanished slip goes to the reporter; without one, only
    // File Not Found is told on standard error.
    if (!kindPrefix.empty()) {
        run.report({kindPrefix + "slip-gone", run.slip()});
        return SlipMissing;
    }
    return slipNotFound(run);
}

int slipNotFound(const Run& run) {
    tellOnStandardError("File Not Found:" + shownPathUtf8(run.slip()));
    return SlipMissing;
}

int moveIntoBak(const Run& run, const FileBytes& read, const std::string& kindPrefix) {
    const std::string folder = bakFolderOf(run);
    // BAK is made, with every missing parent, only when absent; a failure reports the errno
    // makeFolders gave.
    if (!isFolder(folder)) {
        if (const int e = makeFolders(folder)) {
            run.report({kindPrefix + "bak-folder", std::to_string(e)});
            return BakFailed;
        }
    }
    // Checked again even after makeFolders answered 0, so a folder gone in between is reported as
    // bak-missing.
    if (!isFolder(folder)) {
        run.report({kindPrefix + "bak-missing"});
        return BakFailed;
    }
    const std::string target = bakPlace(run);
    int e = 0;
    // The move is given the bytes read and the file's device and inode, so it can tell a changed
    // slip apart; InPlace, for a slip already in BAK, counts as done.
    switch (moveReadFile(run.slip().c_str(), target.c_str(), read.bytes, read.device, read.inode, &e)) {
    case ReadFileMove::Moved:
    case ReadFileMove::InPlace: return Printed;
    case ReadFileMove::Changed: run.report({kindPrefix + "bak-changed", run.slip()}); break;
    case ReadFileMove::MoveFailed: run.report({kindPrefix + "bak-move", std::to_string(e), run.slip()}); break;
    case ReadFileMove::RemoveFailed: run.report({kindPrefix + "bak-unlink", std::to_string(e), run.slip()}); break;
    }
    return BakFailed;
}

} // namespace qdx
