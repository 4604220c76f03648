// The program's start: log files, the command line, one slip, the end.
#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

namespace qdx {

// Splits the command-line text at every single blank (two blanks give an
// empty word between them).
QStringList splitCommandLine(const QString& text);
QList<QByteArray> splitCommandLine(const QByteArray& bytes);

// Runs one slip from the words after the program name, as the command line
// gave their bytes; returns the exit code.
int Main(const QList<QByteArray>& args);
int Main(const QStringList& args);

// The drawn road (a slip to a system printer): the printing library installs
// it as it loads, so the serial road never maps Qt Gui or CUPS. Gives the
// exit code.
struct SlipPath;
using DrawnRoad = int (*)(const SlipPath& path, const QString& printer);
void setDrawnRoad(DrawnRoad road);

} // namespace qdx
