/*
 * Works out the program folder. anchorProgramHome rewrites a relative QDX_HOME in the environment
 * against the current folder, and programHomeIsRelative tells whether it is still relative.
 * readInstalledHome reads qdx-home.conf beside an executable through readWholeTextFile and
 * forEachTextLine, so it splits lines as every settings reader does. Its first line, trimmed,
 * checked and passed through cleanAbsolutePath, becomes the folder.
 */
#include "core/lean/program_home.h"

#include "core/lean/file_bytes.h"
#include "core/lean/text_lines.h"

#include <cstdlib>
#include <unistd.h>
#include <vector>

namespace qdx {
namespace {

// A whole qdx-home.conf is one line; a larger file is no such file.
constexpr long long kLargestHomeFile = 64 * 1024;
// A first line longer than this, once trimmed, makes the file Unusable.
constexpr std::size_t kLongestFolder = 4095;

// Space plus tab, LF, VT, FF and CR are the blanks trimmed from the line.
bool blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool printable(std::string_view s) {
    for (char c : s) {
        const auto u = static_cast<unsigned char>(c);
        // Only C0 controls and DEL refuse a line; bytes from 0x80 up pass, so a non-ASCII path is
        // kept as it is.
        if (u < 0x20 || u == 0x7F) return false;
    }
    return true;
}

} // namespace

void anchorProgramHome() {
    if (!programHomeIsRelative()) return;
    // getcwd with no buffer allocates one as long as the path needs.
    char* cwd = ::getcwd(nullptr, 0);
    if (!cwd) return;
    std::string absolute(cwd);
    std::free(cwd);
    // A current folder that does not start with "/" leaves QDX_HOME as it was.
    if (absolute.empty() || absolute.front() != '/') return;
    if (absolute.back() != '/') absolute += '/';
    // QDX_HOME is set here, since programHomeIsRelative was true above. For example, current
    // folder "/srv" and QDX_HOME "qdx" give "/srv/qdx".
    absolute += std::getenv("QDX_HOME");
    ::setenv("QDX_HOME", absolute.c_str(), 1);
}

bool programHomeIsRelative() {
    const char* home = std::getenv("QDX_HOME");
    return home && *home && *home != '/';
}

std::string cleanAbsolutePath(std::string_view p, const std::string& base) {
    // For example, "a/./b/../c//" on base "/x" becomes "/x/a/./b/../c//", keeps the parts x, a, c
    // and gives "/x/a/c".
    std::string whole = !p.empty() && p.front() == '/' ? std::string(p) : base + "/" + std::string(p);
    std::vector<std::string> parts;
    std::size_t i = 0;
    // "<=" takes the part after the last "/"; when whole ends in "/" that part is empty and is
    // skipped.
    while (i <= whole.size()) {
        std::size_t j = whole.find('/', i);
        if (j == std::string::npos) j = whole.size();
        const std::string part = whole.substr(i, j - i);
        if (part == "..") {
            // A ".." at the root is dropped, so "/../a" gives "/a".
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

InstalledHome readInstalledHome(const std::string& exeFolder) {
    InstalledHome home;
    home.file = exeFolder + "/qdx-home.conf";
    FileBytesRead<std::string> read;
    readWholeTextFile(home.file.c_str(), kLargestHomeFile, false, read);
    // Missing only when there is no entry of that name: a link to nothing
    // is no absent file.
    if (read.status == FileReadStatus::Missing) return home;
    // From here every way out but the last leaves the file Unusable.
    home.kind = InstalledHome::Kind::Unusable;
    if (read.status != FileReadStatus::Ok) return home;
    std::string_view line;
    // Returning false stops at the first line; the rest of the file is never looked at.
    forEachTextLine(read.bytes, [&line](const TextLine& l) {
        line = l.text;
        return false;
    });
    while (!line.empty() && blank(line.front())) line.remove_prefix(1);
    while (!line.empty() && blank(line.back())) line.remove_suffix(1);
    if (line.empty() || line.front() != '/' || line.size() > kLongestFolder || !printable(line)) return home;
    home.kind = InstalledHome::Kind::Folder;
    // The line already starts with "/", so the base "/" is never joined on.
    home.folder = cleanAbsolutePath(line, "/");
    return home;
}

} // namespace qdx
