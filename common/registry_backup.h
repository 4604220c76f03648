// Back-up and restore of the per-user application settings: a text file of
// one "application,section,key,value" line per setting (CP950, CR LF). The
// identity kit's application, which holds the stored connection strings and
// database passwords, is never listed, saved or restored.
#pragma once

#include "common/grid.h"

#include <QString>

namespace qdx {

// The identity kit's application name: key IDKitApp of section PARAM in the
// INI file (IniFilePath, else DAT/IDPARAM.INI), default "QDXKIT".
QString identityKitApplication();
// True when the application is the identity kit's (its first six characters,
// any letter case).
bool isIdentityKitApplication(const QString& application);

// Appends "\t" + "APP|SECTION|KEY|value" for every setting below `path` ("",
// "APP" or "APP\SECTION"); False when the path names nothing.
bool EnumSubKey(const QString& path, QString& text);

// One grid row (four columns) per setting after the grid's fixed rows.
bool GetCurrentKey(Grid& grid);
// Writes the back-up file, replacing an existing one; False when there is
// nothing to save or a name or value cannot be written on one line.
bool GetCurrentKeyToFile(const QString& path);

// Restores a back-up file: the settings of "QDX6", "QDX62" and "QDXSendKMD"
// are replaced by the file's, and every other application named in it gets
// its lines. The whole file is checked first: a line with fewer than four
// fields, a bad application name or one of the identity kit changes nothing.
// Each line splits at its first three commas, so a value keeps its commas.
bool LoadRegistry(const QString& path);
// Shows a back-up file in the grid, one row of four columns per line.
bool LoadRegistryToFG(Grid& grid, const QString& path);

// The device (port) of a system printer; False when there is no such printer.
bool GetPrinterPortKey(const QString& printer, QString& port);
// Internet settings need no switching here: always True.
bool CheckIEmode();

} // namespace qdx
