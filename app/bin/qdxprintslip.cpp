// qdxprintslip SLIPFILE PRINTER: prints one tagged slip and ends.
#include "app/main_entry.h"
#include "core/own_library.h"
#include "platform/process_args.h"

#include <QByteArray>
#include <QList>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    qdx::setProcessArgs(argc, argv);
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
