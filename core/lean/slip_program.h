// What the slip programs (the plain ones and the Qt one) answer to --help,
// and their names.
#pragma once

#include <cstdio>
#include <cstring>

namespace qdx {

inline constexpr char kSlipProgramUsage[] =
    "usage: qdxprintslip SLIPFILE PRINTER\n"
    "       qdxprintslip --help | --version\n"
    "\n"
    "Prints one tagged slip file (Big5) and moves it into BAK.\n"
    "PRINTER is a port (COM1..COM999, mapped in ports.ini) for ESC/POS bytes,\n"
    "or a CUPS printer name for a drawn slip.\n"
    "\n"
    "Exit codes: 0 printed, 1 slip file missing or not a regular file (or\n"
    "printed by another run meanwhile), 2 printer or port not available (or the\n"
    "slip held by another run past the port wait), 3 print or port error, slip\n"
    "larger than MaxMegabytes or program folder not entered, 4 printed but the\n"
    "move into BAK failed.\n"
    "\n"
    "Environment: QDX_HOME (program folder), QDX_HEADLESS, QDX_NOW, QDX_TRACE_DIR.\n"
    "See qdxprintslip(1) and ports.ini(5).\n";

// Answers a lone --help or --version (true) or leaves the words to the
// slip (false).
inline bool answerHelpOrVersion(int argc, char** argv, const char* version) {
    if (argc != 2) return false;
    if (std::strcmp(argv[1], "--help") == 0) {
        std::fputs(kSlipProgramUsage, stdout);
        return true;
    }
    if (std::strcmp(argv[1], "--version") == 0) {
        std::printf("qdxprintslip %s\n", version);
        return true;
    }
    return false;
}

// The Qt program the plain ones hand a run to, in the same folder.
inline constexpr char kQtSlipProgram[] = "qdxprintslip-qt";
// The plain program of the drawn road (a CUPS printer), in the same folder.
inline constexpr char kDrawnSlipProgram[] = "qdxprintslip-drawn";

} // namespace qdx
