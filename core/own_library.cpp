#include "core/own_library.h"

#include <QFileInfo>

#include <dlfcn.h>

namespace qdx {
namespace {
bool loadedAny = false;
} // namespace

bool anyOwnLibraryLoaded() { return loadedAny; }

QString ownLibraryFolder() {
    Dl_info info {};
    if (::dladdr(reinterpret_cast<void*>(&ownLibraryFolder), &info) == 0 || !info.dli_fname) return QString();
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}

void* loadOwnLibrary(const QString& file, QString* why) {
    // A bare name only: the parts are ours and sit beside the core, never
    // somewhere a caller's text could point to.
    if (file.isEmpty() || file.contains(QLatin1Char('/'))) {
        if (why) *why = QStringLiteral("not a library of this program: ") + file;
        return nullptr;
    }
    const QByteArray path = (ownLibraryFolder() + QLatin1Char('/') + file).toLocal8Bit();
    // Global, so that a part loaded later finds what this one defines.
    // Lazy, as a program's own libraries are bound: binding every function
    // of Qt Gui, CUPS and their libraries at once cost the drawn road a
    // tenth of its instructions. A missing symbol cannot show mid-slip: our
    // libraries are linked with -z defs, so each was checked when built.
    void* handle = ::dlopen(path.constData(), RTLD_LAZY | RTLD_GLOBAL);
    if (handle) loadedAny = true;
    if (!handle && why) *why = QString::fromLocal8Bit(::dlerror());
    return handle;
}

} // namespace qdx
