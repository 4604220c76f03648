// Restoring a settings back-up file of any content: it is checked as a
// whole, so a rejected file leaves the settings alone.
#include "common/grid.h"
#include "common/registry_backup.h"
#include "platform/settings_store.h"
#include "fuzz_support.h"

using namespace qdx;

extern "C" int LLVMFuzzerInitialize(int*, char***) { qdxfuzz::setUpHome(); return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray file(reinterpret_cast<const char*>(data), qsizetype(size));
    static const QString path = qdxfuzz::scratchPath("backup.txt");
    qdxfuzz::writeScratch(path, file);
    const QString marker = QStringLiteral("marker");
    SaveSetting(QStringLiteral("QDX6"), QStringLiteral("SYS"), QStringLiteral("ScramblerKey"), marker);
    (void)LoadRegistry(path);
    // The setting naming the identity kit always keeps its value.
    FUZZ_CHECK(GetSetting(QStringLiteral("QDX6"), QStringLiteral("SYS"), QStringLiteral("ScramblerKey"), QString()) == marker);
    Grid grid;
    (void)LoadRegistryToFG(grid, path);
    return 0;
}
