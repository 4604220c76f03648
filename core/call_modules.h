// Which library holds each qdxcall procedure. The core registers its own
// procedures as it loads; the others sit in the libraries that need Qt Gui,
// Sql, CUPS or crypto and are loaded one at a time, by name, from a table
// written when the program is built (qdxcall --write-module-table).
#pragma once

#include "core/calls.h"

#include <QString>
#include <QStringList>

namespace qdx {

// The table's file, beside the libraries.
QString callModuleTablePath();

// The procedure NAME, loading the library that registers it when it is not
// loaded yet; nullptr for a name no library has (the reason in *why when a
// library was named but could not be loaded).
const CallEntry* findOrLoadCall(const QString& name, QString* why = nullptr);

// Loads every library of the table (qdxcall --list); the ones that failed.
QStringList loadAllCallModules();

// Loads LIBRARIES in the order given (each after those it needs) and writes
// one "NAME<TAB>LIBRARY" line for each procedure a library adds. False and
// the reason in *why when a library cannot be loaded or the file written.
bool writeCallModuleTable(const QString& path, const QStringList& libraries, QString* why);

} // namespace qdx
