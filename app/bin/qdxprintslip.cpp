// qdxprintslip SLIPFILE PRINTER: prints one tagged slip and ends.
#include "app/main_entry.h"
#include "platform/qt_app.h"

#include <QString>
#include <QStringList>

int main(int argc, char** argv) {
    qdx::setProcessArgs(argc, argv);
    QStringList args;
    for (int i = 1; i < argc; ++i) args.append(QString::fromLocal8Bit(argv[i]));
    return qdx::Main(args);
}
