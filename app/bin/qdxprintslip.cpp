// qdxprintslip SLIPFILE PRINTER: prints one tagged slip and ends.
#include "app/main_entry.h"
#include "platform/process_args.h"

#include <QByteArray>
#include <QList>

int main(int argc, char** argv) {
    qdx::setProcessArgs(argc, argv);
    // The words as bytes: a slip's file name may be Big5.
    QList<QByteArray> args;
    for (int i = 1; i < argc; ++i) args.append(QByteArray(argv[i]));
    return qdx::Main(args);
}
