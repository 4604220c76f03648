// qdxprintslip SLIPFILE PRINTER: prints one tagged slip and ends.
// Plain C++ with no Qt: a slip for a serial port runs here on libc alone;
// every other run goes, unchanged, to qdxprintslip-qt beside it.
#include "app/lean/serial_road.h"
#include "core/lean/program_start.h"
#include "core/lean/slip_program.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    qdx::startProgram();
    // Asked alone, these answer and end; anything else is a slip's words.
    if (qdx::answerHelpOrVersion(argc, argv, QDX_VERSION)) return 0;
    const int code = qdx::runPlainSlipProgram(argc, argv);
    std::fflush(nullptr);
    // Nothing of the C++ runtime needs tearing down.
    std::_Exit(code);
}
