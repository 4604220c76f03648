#include "platform/font_config.h"

#include <fontconfig/fontconfig.h>

namespace qdx {
namespace {

bool loadOnce() {
    FcConfig* config = FcConfigCreate();
    if (!config) return false;
    // As FcInit: the configuration file, complaining of its errors.
    bool ok = FcConfigParseAndLoad(config, nullptr, FcTrue);
    if (ok) {
        // A configuration without a cache folder gets fontconfig's own
        // defaults added by FcInit: leave that case to it.
        FcStrList* caches = FcConfigGetCacheDirs(config);
        ok = caches && FcStrListNext(caches) != nullptr;
        if (caches) FcStrListDone(caches);
    }
    ok = ok && FcConfigBuildFonts(config) && FcConfigSetCurrent(config);
    FcConfigDestroy(config);   // the current configuration holds its own reference
    return ok;
}

} // namespace

bool loadSystemFontConfig() {
    static const bool loaded = loadOnce();
    return loaded;
}

} // namespace qdx
