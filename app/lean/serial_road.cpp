#include "app/lean/serial_road.h"

#include "core/lean/control_escape.h"
#include "core/lean/file_bytes.h"
#include "core/lean/ini_lines.h"
#include "core/lean/log_time.h"
#include "core/lean/port_device.h"
#include "core/lean/port_word.h"
#include "core/lean/slip_program.h"
#include "core/lean/slip_text.h"
#include "core/lean/text_convert.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <spawn.h>
#include <string>
#include <string_view>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace qdx {
namespace {

// Exit codes of the slip printer.
enum Outcome : int { Printed = 0, SlipMissing = 1, PrinterUnavailable = 2, PrintFailed = 3, BakFailed = 4 };

constexpr long long kDefaultSlipLimit = 64LL * 1024 * 1024;
constexpr int kDefaultLockWaitMs = 30000;
constexpr int kWriteTimeoutMs = 10000;
constexpr long long kLogTrimBytes = 100 * 1024;
constexpr std::size_t kLargestSettingsFile = 1024 * 1024;

// ---- Where the program is ----

std::string ownFolder() {
    char buf[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    std::string p(buf, static_cast<std::size_t>(n));
    const std::size_t slash = p.rfind('/');
    return slash == std::string::npos ? std::string() : (slash == 0 ? "/" : p.substr(0, slash));
}

// The Qt program takes the run as it was given: same words, same
// environment, nothing done yet.
[[noreturn]] void handOver(char** argv) {
    const std::string qt = ownFolder() + "/" + kQtSlipProgram;
    ::execve(qt.c_str(), argv, environ);
    std::fprintf(stderr, "qdxprintslip: cannot run %s: %s\n", qt.c_str(), std::strerror(errno));
    std::fflush(stderr);
    std::_Exit(PrintFailed);
}

// Valid UTF-8 with no control character and no character the Qt reading
// might take otherwise (a byte-order mark in front, a non-character).
bool plainUtf8(std::string_view s, bool allowControls = false) {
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
        if (c >= 0xC2 && c <= 0xDF) { len = 2; cp = c & 0x1F; }
        else if (c >= 0xE0 && c <= 0xEF) { len = 3; cp = c & 0x0F; }
        else if (c >= 0xF0 && c <= 0xF4) { len = 4; cp = c & 0x07; }
        else return false;
        if (i + static_cast<std::size_t>(len) > s.size()) return false;
        for (int k = 1; k < len; ++k) {
            const auto d = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF))) return false;
        if (cp >= 0xD800 && cp <= 0xDFFF) return false;
        if ((cp >= 0xFDD0 && cp <= 0xFDEF) || (cp & 0xFFFE) == 0xFFFE) return false;
        if (!allowControls && cp >= 0x80 && cp < 0xA0) return false;
        i += static_cast<std::size_t>(len);
    }
    return true;
}

// "." and ".." parts and doubled "/" taken out of an absolute path, with
// no "/" at its end (except the root).
std::string cleanAbsolute(std::string_view p, const std::string& base) {
    std::string whole = !p.empty() && p.front() == '/' ? std::string(p) : base + "/" + std::string(p);
    std::vector<std::string> parts;
    std::size_t i = 0;
    while (i <= whole.size()) {
        std::size_t j = whole.find('/', i);
        if (j == std::string::npos) j = whole.size();
        const std::string part = whole.substr(i, j - i);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        i = j + 1;
    }
    std::string out;
    for (const std::string& part : parts) out += "/" + part;
    return out.empty() ? "/" : out;
}

std::string currentFolder() {
    char buf[PATH_MAX];
    return ::getcwd(buf, sizeof buf) ? std::string(buf) : std::string();
}

// The program folder: QDX_HOME, else the folder qdx-home.conf beside the
// program names, else the program's own folder. Nothing when it cannot be
// told for certain.
std::optional<std::string> programFolder() {
    const char* home = std::getenv("QDX_HOME");
    if (home && *home) {
        if (!plainUtf8(home)) return std::nullopt;
        const std::string cwd = currentFolder();
        if (home[0] != '/' && cwd.empty()) return std::nullopt;
        return cleanAbsolute(home, cwd);
    }
    const std::string exe = ownFolder();
    if (exe.empty() || !plainUtf8(exe)) return std::nullopt;
    const std::string conf = exe + "/qdx-home.conf";
    const int fd = ::open(conf.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? std::optional<std::string>(cleanAbsolute(exe, "/"))
                                                            : std::nullopt;
    struct stat st {};
    char buf[4096];
    ssize_t n = -1;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) n = ::read(fd, buf, 4095);
    ::close(fd);
    if (n < 0) return std::nullopt;
    std::string_view line(buf, static_cast<std::size_t>(n));
    const std::size_t nl = line.find('\n');
    if (nl != std::string_view::npos) line = line.substr(0, nl + 1);
    else if (n == 4095) return std::nullopt;   // a first line longer than is read
    while (!line.empty() && (line.front() == ' ' || (line.front() >= '\t' && line.front() <= '\r'))) line.remove_prefix(1);
    while (!line.empty() && (line.back() == ' ' || (line.back() >= '\t' && line.back() <= '\r'))) line.remove_suffix(1);
    if (!line.empty() && line.front() == ':') return std::nullopt;
    if (line.empty() || line.front() != '/') return cleanAbsolute(exe, "/");
    if (!plainUtf8(line)) return std::nullopt;
    return cleanAbsolute(line, "/");
}

// ---- Reading small files ----

using ReadStatus = FileReadStatus;
using FileBytes = FileBytesRead<std::string>;

FileBytes readFile(const std::string& path, long long maxBytes, bool refuseFinalLink) {
    FileBytes r;
    readWholeFile(path.c_str(), maxBytes, refuseFinalLink, r);
    return r;
}

// ---- Per-user settings (QDX6) ----

struct Settings {
    bool certain = true;
    std::string text;   // the QDX6 file, empty when there is none
};

Settings readQdx6Settings() {
    Settings s;
    std::string base;
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && *xdg) {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || !*home) { s.certain = false; return s; }
        base = std::string(home) + "/.config";
    }
    if (base.front() != '/' || !plainUtf8(base)) { s.certain = false; return s; }
    const std::string folder = base + "/qdxprintslip";
    const FileBytes f = readFile(folder + "/QDX6.ini", static_cast<long long>(kLargestSettingsFile), false);
    if (f.status == ReadStatus::Ok) {
        s.text = f.bytes;
        return s;
    }
    if (f.status != ReadStatus::Missing) { s.certain = false; return s; }
    // No file of that exact name: a name differing only in letter case
    // would be taken instead.
    if (DIR* d = ::opendir(folder.c_str())) {
        while (const dirent* e = ::readdir(d))
            if (::strcasecmp(e->d_name, "QDX6.ini") == 0) s.certain = false;
        ::closedir(d);
    }
    return s;
}

// A whole number setting: nothing when missing or empty (the default then
// holds), the number when only digits, else uncertain.
struct NumberSetting {
    bool certain = true;
    std::optional<long long> value;
};

NumberSetting numberSetting(const Settings& s, std::string_view section, std::string_view key) {
    NumberSetting n;
    const IniLookup l = lookupIniValue(s.text, IniForm::Settings, section, key);
    if (l.result == IniLookup::Result::Uncertain) { n.certain = false; return n; }
    if (l.result == IniLookup::Result::Missing || l.value.empty()) return n;
    if (l.value.size() > 18) { n.certain = false; return n; }
    long long v = 0;
    for (char c : l.value) {
        if (c < '0' || c > '9') { n.certain = false; return n; }
        v = v * 10 + (c - '0');
    }
    n.value = v;
    return n;
}

// ---- The port ----

struct PortTarget {
    std::string path;
    bool device = true;
};

// Where COMn leads: ports.ini [PORTS] (the name, then the name with ":"),
// else /dev/ttyS(n-1). Nothing when the mapping is not a path read for
// certain (a socket, a CUPS queue, quotes, an unusable value).
std::optional<PortTarget> portTarget(const std::string& folder, const PortWord& port) {
    const FileBytes ini = readFile(folder + "/ports.ini", kDefaultSlipLimit, false);
    if (ini.status != ReadStatus::Ok && ini.status != ReadStatus::Missing) return std::nullopt;
    IniLookup l = lookupIniValue(ini.bytes, IniForm::Ports, "PORTS", port.name());
    if (l.result == IniLookup::Result::Missing) l = lookupIniValue(ini.bytes, IniForm::Ports, "PORTS", port.name() + ":");
    if (l.result == IniLookup::Result::Uncertain) return std::nullopt;
    if (l.result == IniLookup::Result::Missing) return PortTarget{"/dev/ttyS" + std::to_string(port.number - 1), true};
    const std::string& v = l.value;
    if (v.empty() || ::strncasecmp(v.c_str(), "socket://", 9) == 0 || ::strncasecmp(v.c_str(), "cups:", 5) == 0)
        return std::nullopt;
    return PortTarget{v, false};
}

// ---- Side effects ----

class Run {
public:
    Run(std::string folder, std::string slip, std::string word) : folder_(std::move(folder)), slip_(std::move(slip)), word_(std::move(word)) {}

    // The Qt program writes the error record and shows the box.
    void report(std::vector<std::string> words) const {
        const std::string qt = ownFolder() + "/" + kQtSlipProgram;
        std::vector<std::string> all = {qt, "--serial-report", folder_};
        for (std::string& w : words) all.push_back(std::move(w));
        std::vector<char*> argv;
        for (std::string& w : all) argv.push_back(w.data());
        argv.push_back(nullptr);
        std::fflush(nullptr);
        pid_t pid = 0;
        if (::posix_spawn(&pid, qt.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
            std::fprintf(stderr, "qdxprintslip: cannot run %s to report a failure (%s)\n", qt.c_str(), words.empty() ? "" : all[3].c_str());
            return;
        }
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    }

    const std::string& folder() const { return folder_; }
    const std::string& slip() const { return slip_; }
    const std::string& word() const { return word_; }

private:
    std::string folder_, slip_, word_;
};

long long sizeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

std::string nowText() {
    if (const char* fixed = std::getenv("QDX_NOW"); fixed && *fixed)
        if (const auto t = parseLogTime(fixed)) return logTimeText(*t);
    const std::time_t now = std::time(nullptr);
    std::tm tm {};
    ::localtime_r(&now, &tm);
    return logTimeText({tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec});
}

// The path as the log shows it, in CP950: its bytes read as UTF-8 (else as
// CP950), control characters written as \n, \r, \t or \xHH.
std::string shownPathCp950(const std::string& path) {
    bool ascii = true;
    for (char c : path)
        if (static_cast<unsigned char>(c) >= 0x80) ascii = false;
    std::string utf8;
    if (!ascii && plainUtf8(path, true)) {
        utf8 = path;
    } else if (!ascii) {
        IconvConverter decode("UTF-8", "CP950");
        convertBytes(decode, path, "\xEF\xBF\xBD", false, utf8);
    } else {
        utf8 = path;
    }
    const std::string escaped = escapeControlsUtf8(utf8);
    if (ascii) return escaped;
    IconvConverter encode("CP950", "UTF-8");
    std::string out;
    convertBytes(encode, escaped, "?", true, out);
    return out;
}

bool isFolder(const std::string& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// mkdir -p; the errno of the step that failed.
int makeFolders(const std::string& p) {
    int last = 0;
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
    return isFolder(p) ? 0 : (last ? last : EACCES);
}

int moveIntoBak(const Run& run, const FileBytes& read) {
    const std::string folder = run.folder() + "/BAK";
    if (!isFolder(folder)) {
        if (const int e = makeFolders(folder)) {
            run.report({"bak-folder", std::to_string(e)});
            return BakFailed;
        }
    }
    if (!isFolder(folder)) {
        run.report({"bak-missing"});
        return BakFailed;
    }
    const std::size_t slash = run.slip().rfind('/');
    const std::string name = slash == std::string::npos ? run.slip() : run.slip().substr(slash + 1);
    const std::string target = folder + "/" + name;
    int e = 0;
    switch (moveReadFile(run.slip().c_str(), target.c_str(), read.bytes, read.device, read.inode, &e)) {
    case ReadFileMove::Moved: return Printed;
    case ReadFileMove::Changed: run.report({"bak-changed", run.slip()}); break;
    case ReadFileMove::MoveFailed: run.report({"bak-move", std::to_string(e), run.slip()}); break;
    case ReadFileMove::RemoveFailed: run.report({"bak-unlink", std::to_string(e), run.slip()}); break;
    }
    return BakFailed;
}

int printSlip(const Run& run, const PortTarget& target, long long slipLimit, int lockWaitMs) {
    // Read whole before the port is opened: a slip that cannot be read
    // never holds a port.
    const FileBytes slip = readFile(run.slip(), slipLimit, true);
    switch (slip.status) {
    case ReadStatus::Ok: break;
    case ReadStatus::Missing: return SlipMissing;
    case ReadStatus::NotRegular:
        run.report({"read", "notregular", std::to_string(slip.err), std::to_string(kDefaultSlipLimit), run.slip()});
        return SlipMissing;
    case ReadStatus::TooLarge:
    case ReadStatus::Failed:
        run.report({"read", slip.status == ReadStatus::TooLarge ? "toolarge" : "failed", std::to_string(slip.err),
                    std::to_string(slipLimit), run.slip()});
        return PrintFailed;
    }

    PortDevice port;
    PortDevice::Options options;
    options.device = target.device;
    options.lockWait = std::chrono::milliseconds(lockWaitMs);
    int err = 0;
    switch (port.open(target.path.c_str(), options, &err)) {
    case PortDevice::Open::Ok: break;
    case PortDevice::Open::Busy: run.report({"port-busy", run.word(), target.path}); return PrinterUnavailable;
    case PortDevice::Open::Failed: run.report({"port-open", std::to_string(err), target.path}); return PrinterUnavailable;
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
    if (!ok || !send(kSlipFeed) || !send(kSlipCut) || !send(kSlipInit)) return PrintFailed;
    port.close();
    return moveIntoBak(run, slip);
}

} // namespace

int runPlainSlipProgram(int argc, char** argv) {
    // The words as the command-line text, cut at single blanks.
    std::string all;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) all += ' ';
        all += argv[i];
    }
    std::vector<std::string> words;
    if (!all.empty()) {
        std::size_t i = 0;
        for (;;) {
            const std::size_t j = all.find(' ', i);
            words.push_back(all.substr(i, j == std::string::npos ? std::string::npos : j - i));
            if (j == std::string::npos) break;
            i = j + 1;
        }
    }
    // Only COMn is the serial road; a word the plain program cannot take
    // (another printer, a word that is no port) goes to the Qt program.
    if (words.size() < 2 || words[1].compare(0, 3, "COM") != 0) handOver(argv);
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
    const NumberSetting mb = numberSetting(settings, "SLIP", "MaxMegabytes");
    const NumberSetting wait = numberSetting(settings, "PORT", "WaitSeconds");
    if (!mb.certain || !wait.certain) handOver(argv);
    const long long slipLimit = mb.value && *mb.value > 0 && *mb.value <= 1024 * 1024 ? *mb.value * 1024 * 1024 : kDefaultSlipLimit;
    const int lockWaitMs = wait.value && *wait.value <= 3600 ? static_cast<int>(*wait.value) * 1000 : kDefaultLockWaitMs;
    const std::optional<PortTarget> target = portTarget(*folder, *port);
    if (!target) handOver(argv);

    // From here on the run is this program's own.
    if (::chdir(folder->c_str()) != 0) handOver(argv);
    const Run run(*folder, slipPath, words[1]);
    const std::string log = *folder + "/QDXPrintSlip.log";
    const std::string errFile = *folder + "/QDXPrintSlip.Err";
    if (sizeOf(log) > kLogTrimBytes) ::rename(log.c_str(), (log + ".Bak").c_str());
    if (sizeOf(errFile) > kLogTrimBytes) ::unlink(errFile.c_str());

    // A file standing in for the port, by a relative path, is found from
    // the program folder.
    PortTarget where = *target;
    if (!where.device) {
        struct stat st {};
        if (::stat(where.path.c_str(), &st) == 0 && (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode))) where.device = true;
        else if (where.path.compare(0, 5, "/dev/") == 0) where.device = true;
    }

    const std::string line = nowText() + " => PrintByESC:" + shownPathCp950(slipPath) + "\r\n";
    if (const int e = appendBytesToFile(log.c_str(), line)) run.report({"log-write", std::to_string(e)});
    return printSlip(run, where, slipLimit, lockWaitMs);
}

} // namespace qdx
