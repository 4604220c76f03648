// The program's start: log files, the command line, one slip, the end.
#pragma once

#include <QStringList>

namespace qdx {

// Splits the command-line text at every single blank (two blanks give an
// empty word between them).
QStringList splitCommandLine(const QString& text);

// Runs one slip from the words after the program name; returns the exit code.
int Main(const QStringList& args);

} // namespace qdx
