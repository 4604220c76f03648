#include "app/main_entry.h"

#include "app/print_by_esc.h"
#include "app/print_order.h"
#include "core/log.h"
#include "platform/program_paths.h"
#include "platform/qt_app.h"

#include <QDir>

namespace qdx {

QStringList splitCommandLine(const QString& text) {
    if (text.isEmpty()) return {};
    return text.split(QLatin1Char(' '), Qt::KeepEmptyParts);
}

int Main(const QStringList& args) {
    try {
        // A program folder that cannot be entered ends the run before any
        // slip is touched (no log, no port, no BAK made in its place).
        const QString folder = programFolder();
        if (!QDir::setCurrent(folder))
            throw QdxError(ErrPathNotFound, describeError(ErrPathNotFound) + QStringLiteral(" (") + folder + QLatin1Char(')'));
        LogFilePath = folder + QStringLiteral("/QDXPrintSlip.log");
        ErrFilePath = folder + QStringLiteral("/QDXPrintSlip.Err");
        TrimLogFile(QStringLiteral("100"));
        TrimErrFile(QStringLiteral("100"));

        // The words arrive as the command-line text, cut at single blanks.
        const QStringList words = splitCommandLine(args.join(QLatin1Char(' ')));
        QString path, printer;
        if (words.size() >= 2) {
            path = words.at(0);
            printer = words.at(1);
        }
        SlipOutcome outcome;
        if (printer.left(3) == QLatin1String("COM")) {
            WriteLog(QStringLiteral("PrintByESC:") + path);
            outcome = PrintByESC(path, printer);
        } else {
            WriteLog(QStringLiteral("PrintOrder:") + path);
            ensureApplication();
            outcome = PrintOrder(path, printer);
        }
        return static_cast<int>(outcome);
    } catch (const QdxError& e) {
        LogError(QStringLiteral("bmQDXSaveLocal_Main"), e.error());
    } catch (const std::exception& e) {
        LogError(QStringLiteral("bmQDXSaveLocal_Main"), QdxError(ErrPathFileAccess, QString::fromUtf8(e.what())).error());
    }
    return static_cast<int>(SlipOutcome::PrintFailed);
}

} // namespace qdx
