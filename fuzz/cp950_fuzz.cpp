// Big5/CP950 routines: lead byte walk, cutting to a width, the ASCII-mark
// view, conversion widths.
#include "core/cp950.h"
#include "fuzz_support.h"

using namespace qdx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const qsizetype width = in.ConsumeIntegralInRange<qsizetype>(-2, 300);
    const QByteArray raw = qdxfuzz::bytes(in.ConsumeRemainingBytesAsString());

    for (qsizetype i = 0; i + 1 < raw.size(); ++i)
        if (isLeadByteAt(raw, i)) FUZZ_CHECK(!isLeadByteAt(raw, i + 1), QString::number(i));
    FUZZ_CHECK(!isLeadByteAt(raw, raw.size()));
    FUZZ_CHECK(!isLeadByteAt(raw, -1));

    const QByteArray cut = cutCp950(raw, width);
    if (width >= 0) {
        FUZZ_CHECK(cut.size() == qMin(width, raw.size()), QString::number(cut.size()));
        if (!cut.isEmpty() && cut.size() < raw.size())
            FUZZ_CHECK(!isLeadByteAt(cut, cut.size() - 1), QString::fromLatin1(raw.toHex()));
    }

    // The ASCII-mark view gives every byte back, and its ASCII characters
    // are ASCII bytes that begin no double-byte character nor end one.
    const QString view = asciiMarkView(raw);
    FUZZ_CHECK(view.size() == raw.size() && asciiMarkBytes(view) == raw, QString::fromLatin1(raw.toHex()));
    for (qsizetype i = 0; i < view.size(); ++i)
        if (view.at(i).unicode() < 0x80) FUZZ_CHECK(i == 0 || !isLeadByteAt(raw, i - 1), QString::fromLatin1(raw.toHex()));

    const QString text = fromCp950(raw);
    const Cp950Bytes back = toCp950(text);
    FUZZ_CHECK(cp950Width(text) == back.size(), QString::fromLatin1(raw.toHex()));
    (void)hexPairs(raw);
    return 0;
}
