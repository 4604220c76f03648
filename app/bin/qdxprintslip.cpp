// qdxprintslip SLIPFILE PRINTER: prints one tagged slip and ends.
#include "app/main_entry.h"
#include "core/own_library.h"
#include "platform/process_args.h"

#include <QByteArray>
#include <QList>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char kUsage[] =
    "usage: qdxprintslip SLIPFILE PRINTER\n"
    "       qdxprintslip --help | --version\n"
    "\n"
    "Prints one tagged slip file (Big5) and moves it into BAK.\n"
    "PRINTER is a port (COM1..COM999, mapped in ports.ini) for ESC/POS bytes,\n"
    "or a CUPS printer name for a drawn slip.\n"
    "\n"
    "Exit codes: 0 printed, 1 slip file missing, 2 printer or port not available,\n"
    "3 print or port error, 4 printed but the move into BAK failed.\n"
    "\n"
    "Environment: QDX_HOME (program folder), QDX_HEADLESS, QDX_NOW, QDX_TRACE_DIR.\n"
    "See qdxprintslip(1) and ports.ini(5).\n";

} // namespace

int main(int argc, char** argv) {
    qdx::setProcessArgs(argc, argv);
    // Asked alone, these answer and end; anything else is a slip's words.
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::fputs("qdxprintslip " QDX_VERSION "\n", stdout);
        return 0;
    }
    // The words as bytes: a slip's file name may be Big5.
    QList<QByteArray> args;
    for (int i = 1; i < argc; ++i) args.append(QByteArray(argv[i]));
    const int code = qdx::Main(args);
    if (!qdx::anyOwnLibraryLoaded()) {
        // The core ran alone (the serial road, headless or not needing a
        // box) and has closed all it wrote: the slip, the port, the log and
        // BAK. Ending here skips the libraries' exit-time tear-down, which
        // would map half a megabyte of their code only to free memory the
        // process is about to give back.
        std::fflush(nullptr);
        std::_Exit(code);
    }
    return code;
}
