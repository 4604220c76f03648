// Fixed-width fields: every aligned text is exactly the width in CP950
// bytes, a split keeps all of the value, record fields never crash.
#include "core/cp950.h"
#include "common/fixed_width.h"
#include "fuzz_support.h"

using namespace qdx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const int width = in.ConsumeIntegralInRange(-2, 120);
    const int first = in.ConsumeIntegralInRange(-2, 200);
    const int count = in.ConsumeIntegralInRange(-2, 200);
    const bool asBig5 = in.ConsumeBool();
    const QByteArray raw = qdxfuzz::bytes(in.ConsumeRemainingBytesAsString());
    // Either Big5 bytes as a slip file holds them or any text.
    const QString value = asBig5 ? fromCp950(raw) : QString::fromUtf8(raw);
    const qsizetype expected = width > 0 ? width : 0;
    const QString detail = QString::fromLatin1(raw.toHex()) + QStringLiteral(" w=") + QString::number(width);

    FUZZ_CHECK(cp950Width(AlignLeft(value, width)) == expected, detail);
    FUZZ_CHECK(cp950Width(AlignRight(value, width)) == expected, detail);
    FUZZ_CHECK(cp950Width(ZeroFill(value, width)) == expected, detail);

    QString rest = QStringLiteral("untouched");
    const QString head = getAnsiSubStr(value, width, rest);
    FUZZ_CHECK(cp950Width(head) == expected, detail);
    if (width > 0 && rest != QStringLiteral("untouched")) {
        // What was cut off plus what fitted is the whole (converted) value.
        const QByteArray all = toCp950(value).raw();
        QByteArray kept = toCp950(head).raw();
        while (kept.endsWith(' ') && kept.size() + toCp950(rest).size() > all.size()) kept.chop(1);
        FUZZ_CHECK(kept + toCp950(rest).raw() == all, detail);
    }

    (void)AnsiField(raw, first, count);
    (void)AnsiFieldRaw(raw, first, count);
    (void)AnsiToText(raw);
    return 0;
}
