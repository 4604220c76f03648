#include "app/main_entry.h"

#include "app/print_by_esc.h"
#include "core/log.h"
#include "core/own_library.h"
#include "core/ui.h"
#include "platform/program_paths.h"

#include <QFile>

namespace qdx {
namespace {

DrawnRoad drawnRoad = nullptr;

// The printing library, with the printing control and CUPS, loaded only for
// a slip that goes to a system printer or to a port mapped to a CUPS queue.
void loadPrinting() {
    QString why;
    if (!loadOwnLibrary(QStringLiteral(QDX_PRINTING_LIBRARY), &why))
        throw QdxError(ErrFileNotFound, QStringLiteral("The printing control cannot be loaded: ") + why);
}

SlipOutcome printOrderLoaded(const SlipPath& path, const QString& printer) {
    if (!drawnRoad) loadPrinting();
    if (!drawnRoad) throw QdxError(ErrFileNotFound, QStringLiteral("The printing control cannot be loaded"));
    return static_cast<SlipOutcome>(drawnRoad(path, printer));
}

// Main's error record; before the error file is known (a program folder
// that cannot be entered) standard error is the only place to say why.
void lastGuard(const RunError& err) {
    if (ErrFilePath.isEmpty()) TellOnStandardError(err.description);
    LogError(QStringLiteral("bmQDXSaveLocal_Main"), err);
}

} // namespace

void setDrawnRoad(DrawnRoad road) { drawnRoad = road; }

QStringList splitCommandLine(const QString& text) {
    if (text.isEmpty()) return {};
    return text.split(QLatin1Char(' '), Qt::KeepEmptyParts);
}

QList<QByteArray> splitCommandLine(const QByteArray& bytes) {
    if (bytes.isEmpty()) return {};
    return bytes.split(' ');
}

int Main(const QStringList& args) {
    QList<QByteArray> bytes;
    for (const QString& a : args) bytes.append(QFile::encodeName(a));
    return Main(bytes);
}

int Main(const QList<QByteArray>& args) {
    try {
        // A program folder that cannot be entered ends the run before any
        // slip is touched (no log, no port, no BAK made in its place).
        QString why;
        if (!enterProgramFolder(&why)) throw QdxError(ErrPathNotFound, why);
        const QString folder = programFolder();
        LogFilePath = folder + QStringLiteral("/QDXPrintSlip.log");
        ErrFilePath = folder + QStringLiteral("/QDXPrintSlip.Err");
        TrimLogFile(QStringLiteral("100"));
        TrimErrFile(QStringLiteral("100"));

        // The words arrive as the command-line text, cut at single blanks.
        // The slip path stays bytes (a Big5 file name must reach the file
        // system as it was given); a blank is never part of a Big5 character.
        const QList<QByteArray> words = splitCommandLine(args.join(' '));
        SlipPath path;
        QString printer;
        if (words.size() >= 2) {
            path = SlipPath::fromBytes(words.at(0));
            printer = QString::fromLocal8Bit(words.at(1));
        }
        SlipOutcome outcome;
        if (printer.left(3) == QLatin1String("COM")) {
            WriteLog(QStringLiteral("PrintByESC:") + escapeControls(path.shown));
            // A port mapped to a CUPS queue is sent one raw job through the
            // printing library's channel.
            if (portMappedToQueue(printer)) loadPrinting();
            outcome = PrintByESC(path, printer);
        } else {
            WriteLog(QStringLiteral("PrintOrder:") + escapeControls(path.shown));
            outcome = printOrderLoaded(path, printer);
        }
        return static_cast<int>(outcome);
    } catch (const QdxError& e) {
        // Not the trap: the program's last guard logs and ends with exit code 3.
        lastGuard(e.error());
    } catch (const std::exception& e) {
        // A failure of the runtime is logged as a path error (75).
        lastGuard(QdxError(ErrPathFileAccess, QString::fromUtf8(e.what())).error());
    }
    return static_cast<int>(SlipOutcome::PrintFailed);
}

} // namespace qdx
