// qdxprintslip-qt SLIPFILE PRINTER: the slip printer with every road (the
// drawn road, ports on sockets and CUPS, every settings form). The plain
// qdxprintslip runs the common serial slip itself and hands it everything
// else, unchanged; it also asks it to report a serial failure.
#include "app/main_entry.h"
#include "app/serial_report.h"
#include "core/lean/program_start.h"
#include "core/lean/slip_program.h"
#include "core/own_library.h"
#include "platform/process_args.h"

#include <QByteArray>
#include <QList>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    qdx::startProgram();
    qdx::setProcessArgs(argc, argv);
    // Asked alone, these answer and end; anything else is a slip's words.
    if (qdx::answerHelpOrVersion(argc, argv, QDX_VERSION)) return 0;
    // The words as bytes: a slip's file name may be Big5.
    QList<QByteArray> args;
    for (int i = 1; i < argc; ++i) args.append(QByteArray(argv[i]));
    const bool report = !args.isEmpty() && args.first() == qdx::kSerialReportFlag;
    const int code = report ? (qdx::reportSerialFailure(args.mid(1)) ? 0 : 2) : qdx::Main(args);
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
