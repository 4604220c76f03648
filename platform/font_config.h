// fontconfig's start-up for the processes that draw. Its own start-up
// (FcInit) loads the system configuration and then also parses every rule
// file the system has available, enabled or not, only to describe them to
// fc-conflist: a fifth of a drawn slip's start-up. Loading the same
// configuration and fonts here, before Qt asks fontconfig for anything,
// skips that parse and changes nothing fontconfig matches.
#pragma once

namespace qdx {

// Loads the system's font configuration (FONTCONFIG_FILE when set) and its
// fonts as fontconfig's current configuration. Runs once per process; call
// it before the first font is used. When the configuration cannot be loaded
// or names no cache folder, fontconfig is left to its own start-up and its
// fallbacks. True when the configuration loaded here is in use.
bool loadSystemFontConfig();

} // namespace qdx
