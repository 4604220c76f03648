// Back-up and restore of the per-user application settings: a text file of
// one "application,section,key,value" line per setting (CP950, CR LF). The
// identity kit's application, which holds the stored connection strings, the
// database credentials file, the setting that names the kit and the settings
// that decide what is trusted are never listed, saved or restored.
#pragma once

#include "core/grid.h"
#include "core/run_error.h"

#include <QString>

namespace qdx {

// True when the application is the identity kit's (identityKitApp(), its
// first six characters, any letter case) or the database credentials file,
// which shares the settings folder: neither is listed, saved or restored.
// While the setting that names the kit cannot be read, any application may
// be the kit's: true, with the reason in `unknownKit` when given (else in an
// error record).
bool isIdentityKitApplication(const QString& application, RunError* unknownKit = nullptr);
// True for every setting that a back-up must not carry: those of the
// applications above, and the setting that names the identity kit
// ("QDX6"/"SYS"/"ScramblerKey"), so that a restore cannot move the kit.
bool isIdentitySetting(const QString& application, const QString& section, const QString& key);
// True for a setting that decides what the station trusts, which only the
// station's own administrator sets: "QDX6"/"UPDATE"/"PublicKey" (the key of
// signed updates), "QDX6"/"SMS"/"Gateway" (the program handed the SMS
// account), "QDX6"/"QRSlip"/"ShareHosts" (print servers a slip may go to) and
// the older menu's hand-over "SYS"/"ID"/"UserID", "GrpID", "IDMENUCNTSTR".
bool isTrustSetting(const QString& application, const QString& section, const QString& key);
// An identity or a trust setting: never listed, saved or restored, and kept
// as it is when a restore replaces the rest of its application.
bool isProtectedSetting(const QString& application, const QString& section, const QString& key);

// Appends "\t" + "APP|SECTION|KEY|value" for every setting below `path` ("",
// "APP" or "APP\SECTION"); False when the path names nothing, and False
// with the error shown when a file it lists, or the kit's name, cannot be
// read.
bool EnumSubKey(const QString& path, QString& text);

// One grid row (four columns) per setting after the grid's fixed rows.
bool GetCurrentKey(Grid& grid);
// Writes the back-up file, replacing an existing one; False when there is
// nothing to save or a name or value cannot be written on one line. A
// settings file, or the kit's name, that cannot be read is never left out:
// False with an error record naming the file, and no file is written.
bool GetCurrentKeyToFile(const QString& path);

// Restores a back-up file: the settings of "QDX6", "QDX62" and "QDXSendKMD"
// are replaced by the file's (the protected settings keep their values), and
// every other application named in it gets its lines. The whole file is
// checked first: a line with fewer than four fields, a bad application name
// or a protected setting changes nothing.
// Each line splits at its first three commas, so a value keeps its commas.
// A settings file it must read to keep or add to, or the kit's name, that
// cannot be read stops it with the error shown.
bool LoadRegistry(const QString& path);
// Shows a back-up file in the grid, one row of four columns per line after
// the grid's fixed rows (rows shown before go).
bool LoadRegistryToFG(Grid& grid, const QString& path);

// The device (port) of a system printer; False when there is no such printer.
bool GetPrinterPortKey(const QString& printer, QString& port);
// Internet settings need no switching here: always True.
bool CheckIEmode();

} // namespace qdx
