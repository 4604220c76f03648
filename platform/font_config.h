// fontconfig's start-up for the processes that draw. Its own start-up
// (FcInit) loads the system configuration and then also parses every rule
// file the system has available, enabled or not, only to describe them to
// fc-conflist. Loading the configuration and the fonts here, before Qt asks
// fontconfig for anything, skips that parse and changes nothing fontconfig
// matches.
//
// The drawn slips go further: they load print_fonts.conf (installed beside
// the libraries as qdx-print-fonts.conf), the system's rules for the faces
// and names the printing control uses without those for other scripts and
// families.
#pragma once

#include <QString>

namespace qdx {

// Loads the system's font configuration (FONTCONFIG_FILE when set) and its
// fonts as fontconfig's current configuration. Only the first load of a
// process counts (fontconfig reads its configuration once): call before
// the first font is used. When the configuration cannot be loaded or names
// no cache folder, fontconfig is left to its own start-up and fallbacks.
// True when a configuration loaded here is in use.
bool loadSystemFontConfig();

// The drawn slips' configuration file, or an empty string when it is not
// installed.
QString printFontConfigPath();

// As loadSystemFontConfig(), with the drawn slips' configuration file in
// place of the system's. A file the user named in FONTCONFIG_FILE is kept;
// without the installed file, or with one that does not load, the system
// configuration is loaded.
bool loadPrintFontConfig();

} // namespace qdx
