// qdxprintslip-drawn SLIPFILE PRINTER: the drawn road of the slip printer
// (a CUPS printer name) in plain C++ with no Qt. qdxprintslip hands it every
// printer word that is not a COM port; it prints the common slip itself and
// hands anything it cannot be certain of, untouched, to qdxprintslip-qt.
#include "app/bin/drawn_road.h"
#include "core/lean/program_start.h"
#include "core/lean/slip_program.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    qdx::startProgram();
    // Asked alone, these answer and end; anything else is a slip's words.
    if (qdx::answerHelpOrVersion(argc, argv, QDX_VERSION)) return 0;
    const int code = qdx::runDrawnSlipProgram(argc, argv);
    std::fflush(nullptr);
    // Nothing of the C++ runtime needs tearing down.
    std::_Exit(code);
}
