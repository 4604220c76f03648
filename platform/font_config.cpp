#include "platform/font_config.h"

#include "core/own_library.h"

#include <QFile>
#include <QFileInfo>

#include <fontconfig/fontconfig.h>

#include <optional>

namespace qdx {
namespace {

// `file` empty: fontconfig's own choice (FONTCONFIG_FILE, else fonts.conf).
bool loadConfig(const QByteArray& file) {
    FcConfig* config = FcConfigCreate();
    if (!config) return false;
    // As FcInit: the configuration file, complaining of its errors.
    bool ok = FcConfigParseAndLoad(config, file.isEmpty() ? nullptr : reinterpret_cast<const FcChar8*>(file.constData()),
                                   FcTrue);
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

// The first load of the process decides; later calls report it.
std::optional<bool>& firstLoad() {
    static std::optional<bool> loaded;
    return loaded;
}

} // namespace

bool loadSystemFontConfig() {
    std::optional<bool>& loaded = firstLoad();
    if (!loaded) loaded = loadConfig({});
    return *loaded;
}

QString printFontConfigPath() {
    const QString path = ownLibraryFolder() + QStringLiteral("/qdx-print-fonts.conf");
    return QFileInfo(path).isFile() ? path : QString();
}

bool loadPrintFontConfig() {
    std::optional<bool>& loaded = firstLoad();
    if (loaded) return *loaded;
    const QString path = qEnvironmentVariableIsEmpty("FONTCONFIG_FILE") ? printFontConfigPath() : QString();
    if (!path.isEmpty() && loadConfig(QFile::encodeName(path))) loaded = true;
    return loadSystemFontConfig();
}

} // namespace qdx
