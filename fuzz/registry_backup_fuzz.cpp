// Restoring a settings back-up file of any content: it is checked as a
// whole, so a rejected file leaves the settings alone; and a setting saved
// to a back-up file comes back from it unchanged.
#include "core/cp950.h"
#include "core/grid.h"
#include "common/registry_backup.h"
#include "platform/settings_store.h"
#include "fuzz_support.h"

using namespace qdx;

extern "C" int LLVMFuzzerInitialize(int*, char***) { qdxfuzz::setUpHome(); return 0; }

namespace {

const QString kApp = QStringLiteral("QDX62");
const QString kSection = QStringLiteral("Fuzz");

void restoreAnyFile(const QByteArray& file) {
    static const QString path = qdxfuzz::scratchPath("backup.txt");
    qdxfuzz::writeScratch(path, file);
    const QString marker = QStringLiteral("marker");
    SaveSetting(QStringLiteral("QDX6"), QStringLiteral("SYS"), QStringLiteral("ScramblerKey"), marker);
    (void)LoadRegistry(path);
    // The setting naming the identity kit always keeps its value.
    FUZZ_CHECK(GetSetting(QStringLiteral("QDX6"), QStringLiteral("SYS"), QStringLiteral("ScramblerKey"), QString()) == marker);
    Grid grid;
    (void)LoadRegistryToFG(grid, path);
}

void saveAndRestore(const QString& key, const QString& value) {
    if (key.isEmpty() || key.contains(u',') || key.contains(u'\\') || key.contains(u'/') || key.trimmed() != key) return;
    for (QChar c : key)
        if (c.unicode() < 32 || c.unicode() > 126) return;
    if (value.contains(u'\r') || value.contains(u'\n') || fromCp950(toCp950(value)) != value) return;
    DeleteSetting(kApp, QString(), QString());
    SaveSetting(kApp, kSection, key, value);
    static const QString path = qdxfuzz::scratchPath("saved.txt");
    if (!GetCurrentKeyToFile(path)) return;
    DeleteSetting(kApp, QString(), QString());
    FUZZ_CHECK(LoadRegistry(path), key + QStringLiteral("=") + value);
    const QString back = GetSetting(kApp, kSection, key, QStringLiteral("<missing>"));
    FUZZ_CHECK(back == value, key + QStringLiteral("=[") + value + QStringLiteral("] read [") + back + QStringLiteral("]"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    if (in.ConsumeBool()) {
        const QString key = qdxfuzz::text(in.ConsumeRandomLengthString(12));
        saveAndRestore(key, qdxfuzz::text(in.ConsumeRemainingBytesAsString()));
    } else {
        restoreAnyFile(qdxfuzz::bytes(in.ConsumeRemainingBytesAsString()));
    }
    return 0;
}
