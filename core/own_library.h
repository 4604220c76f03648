// Loading one of the print library's own parts at run time. The serial slip
// road links the core only; the drawn road and the routines of qdxcall that
// need Qt Gui, Sql, CUPS or crypto live in libraries beside it that are
// loaded when first needed (the windows are a Qt plugin: core/windows.h).
#pragma once

#include <QString>

namespace qdx {

// The folder holding the core library (the other parts sit beside it).
QString ownLibraryFolder();

// Loads FILE (a bare file name such as "libqdxdata.so") from that folder, once;
// its qdxcall registrations run as it loads. Gives nullptr and the loader's
// reason in *why when it cannot be loaded.
void* loadOwnLibrary(const QString& file, QString* why = nullptr);

// True once any part has been loaded (the core no longer runs alone).
bool anyOwnLibraryLoaded();

} // namespace qdx
