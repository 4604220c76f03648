// Hex and byte routines: any text as hex, round trips of bytes and numbers.
#include "common/bytes.h"
#include "fuzz_support.h"

using namespace qdx;

// Sets up the home once, before any input runs.
extern "C" int LLVMFuzzerInitialize(int*, char***) { qdxfuzz::setUpHome(); return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    // The ranges reach down to -2, so negative positions, widths and counts are fed in too.
    const int byteNo = in.ConsumeIntegralInRange(-2, 100);
    const int perLine = in.ConsumeIntegralInRange(-2, 40);
    const qsizetype count = in.ConsumeIntegralInRange<qsizetype>(-2, 100);
    const std::string s = in.ConsumeRemainingBytesAsString();
    const QString text = qdxfuzz::text(s);
    const QByteArray raw = qdxfuzz::bytes(s);

    (void)HexByteAt(text, byteNo);
    (void)HexToBytes(text);
    (void)HexToText(text);
    (void)HexToLongs(text);
    (void)TextToHex(text);
    (void)HexOut(text);
    (void)HexDump(text, perLine);
    (void)HexDumpA(raw, perLine);
    (void)URLDecodeUTF8(text);
    (void)Utf8ToText(raw, count);
    (void)DecodePwd(text);

    // The hex of any bytes must read back as the same bytes.
    FUZZ_CHECK(HexToBytes(BytesToHex(raw)) == raw);
    QList<qint32> longs;
    // Only whole 4-byte groups are used: 10 bytes give 2 values and the last 2 bytes are left out.
    // memcpy reads each group without needing alignment.
    for (qsizetype i = 0; i + 4 <= raw.size(); i += 4) {
        qint32 v;
        memcpy(&v, raw.constData() + i, 4);
        longs.append(v);
    }
    FUZZ_CHECK(HexToLongs(LongsToHex(longs)) == longs);

    // The target has raw's size, so a copy has room for every byte.
    QByteArray target(raw.size(), '\0');
    (void)BArrayCopy(raw, target, count);
    QByteArray moved;
    (void)BArrayMove(raw, moved, count < 0 ? 0 : count);
    QByteArray appended;
    (void)BArrayAppend(raw, appended, count);
    int bit = 0;
    (void)GetBit(byteNo, perLine, bit);
    return 0;
}
