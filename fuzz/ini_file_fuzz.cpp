// The INI reader on any file, and a written value read back.
#include "core/cp950.h"
#include "core/ini_file.h"
#include "fuzz_support.h"

using namespace qdx;

extern "C" int LLVMFuzzerInitialize(int*, char***) { qdxfuzz::setUpHome(); return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const QString section = qdxfuzz::text(in.ConsumeRandomLengthString(16));
    const QString key = qdxfuzz::text(in.ConsumeRandomLengthString(16));
    const QString value = qdxfuzz::text(in.ConsumeRandomLengthString(40));
    const QByteArray file = qdxfuzz::bytes(in.ConsumeRemainingBytesAsString());
    static const QString path = qdxfuzz::scratchPath("fuzz.ini");
    qdxfuzz::writeScratch(path, file);

    (void)readIniValue(path, section, key);
    (void)iniSectionKeys(path, section);

    // A plain section and key and a value that survives CP950 and has no
    // blanks, quotes or line ends at its edges must read back as written.
    auto plain = [](const QString& s) {
        if (s.isEmpty()) return false;
        for (QChar c : s)
            if (!c.isLetterOrNumber() || c.unicode() > 0x7f) return false;
        return true;
    };
    auto roundTrips = [](const QString& v) {
        if (v.contains(QLatin1Char('\r')) || v.contains(QLatin1Char('\n')) || v.contains(QChar(0))) return false;
        if (fromCp950(toCp950(v)) != v) return false;
        if (v.trimmed() != v) return false;
        if (v.size() >= 2 && (v.front() == QLatin1Char('"') || v.front() == QLatin1Char('\'')) && v.back() == v.front())
            return false;
        return true;
    };
    if (plain(section) && plain(key) && roundTrips(value)) {
        if (writeIniValue(path, section, key, value)) {
            const std::optional<QString> back = readIniValue(path, section, key);
            FUZZ_CHECK(back.has_value() && *back == value, QStringLiteral("[%1] %2=%3 read %4").arg(section, key, value, back.value_or(QStringLiteral("<none>"))));
            FUZZ_CHECK(iniSectionKeys(path, section).contains(key, Qt::CaseInsensitive));
        }
    }
    return 0;
}
