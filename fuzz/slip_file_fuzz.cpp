// The slip file reader and the tag and rule tests on every line it gives.
#include "app/slip_file.h"
#include "fuzz_support.h"

using namespace qdx;

extern "C" int LLVMFuzzerInitialize(int*, char***) { qdxfuzz::setUpHome(); return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray all(reinterpret_cast<const char*>(data), qsizetype(size));
    static const QString path = qdxfuzz::scratchPath("slip.txt");
    qdxfuzz::writeScratch(path, all);
    const QList<Cp950Bytes> lines = splitSlipLines(readSlipBytes(path));
    qsizetype bytesInLines = 0;
    for (const Cp950Bytes& line : lines) {
        FUZZ_CHECK(!line.raw().contains('\r') && !line.raw().contains('\n'));
        bytesInLines += line.size();
        const SlipTag tag = slipTagOf(line);
        if (tag != SlipTag::None) FUZZ_CHECK(line.raw().trimmed().startsWith('<'));
        if (isSlipRule(line)) FUZZ_CHECK(line.raw().count('-') == 34);
    }
    // Every byte that is not a line end is in exactly one line.
    FUZZ_CHECK(bytesInLines == size - all.count('\r') - all.count('\n'));
    return 0;
}
