// Loading one of the print library's own parts at run time. The serial slip
// road links the core only; windows, the drawn road and the routines of
// qdxcall that need Qt Gui, Sql, CUPS or crypto live in libraries beside it
// that are loaded when first needed.
#pragma once

#include <QString>

#include <memory>

namespace qdx {

// The folder holding the core library (the other parts sit beside it).
QString ownLibraryFolder();

// Loads FILE (a bare file name such as "libqdx_gui.so") from that folder, once;
// its qdxcall registrations run as it loads. Gives nullptr and the loader's
// reason in *why when it cannot be loaded.
void* loadOwnLibrary(const QString& file, QString* why = nullptr);

// True once any part has been loaded (the core no longer runs alone).
bool anyOwnLibraryLoaded();

// The address of SYMBOL in the part FILE, loading it when needed; nullptr and
// the reason in *why when either is missing.
void* ownSymbol(const QString& file, const char* symbol, QString* why = nullptr);

// An object made by the part's extern "C" factory SYMBOL (returning a new T);
// empty, with the reason in *why, when the part or the factory is missing.
template <class T>
std::unique_ptr<T> makeFromOwnLibrary(const QString& file, const char* symbol, QString* why = nullptr) {
    using Make = T* (*)();
    auto make = reinterpret_cast<Make>(ownSymbol(file, symbol, why));
    return std::unique_ptr<T>(make ? make() : nullptr);
}

} // namespace qdx
