#include "core/windows.h"

#include "core/own_library.h"

#include <QPluginLoader>

#include <cstring>

#include <link.h>

namespace qdx {
namespace {

QString pluginPath() { return ownLibraryFolder() + QStringLiteral("/" QDX_WINDOWS_PLUGIN); }

} // namespace

bool windowsInProcess() {
    // The loaded objects are looked through, not asked for by dlopen: a
    // question must not load anything nor look like a load.
    bool found = false;
    ::dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            const char* name = info->dlpi_name ? std::strrchr(info->dlpi_name, '/') : nullptr;
            if (name && std::strcmp(name + 1, QDX_WINDOWS_PLUGIN) == 0) *static_cast<bool*>(data) = true;
            return *static_cast<bool*>(data) ? 1 : 0;
        },
        &found);
    return found;
}

Windows* windows(QString* why) {
    static QPluginLoader* loader = nullptr;
    static Windows* found = nullptr;
    if (found) return found;
    if (!loader) loader = new QPluginLoader(pluginPath());
    found = qobject_cast<Windows*>(loader->instance());
    if (!found && why) *why = loader->errorString();
    return found;
}

} // namespace qdx
