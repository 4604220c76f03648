// Format with any code over numbers, dates and texts, and the date reader.
#include "common/date_value.h"
#include "common/format.h"
#include "fuzz_support.h"

#include <cmath>

using namespace qdx;

// No result is checked in this harness; it only drives the formatting and date routines so that
// crashes and sanitizer reports surface.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    // Kinds 3 and 4 both fall to default, so free text is tried in two of every five choices.
    const int kind = in.ConsumeIntegralInRange(0, 4);
    const QString code = qdxfuzz::text(in.ConsumeRandomLengthString(40));
    switch (kind) {
    case 0: {
        const double v = in.ConsumeFloatingPoint<double>();
        (void)FormatNumber(v, code);
        (void)Format(QVariant(v), code);
        (void)plainNumber(v);
        (void)roundHalfAway(v, in.ConsumeIntegralInRange(-20, 20));
        (void)roundHalfEven(v);
        (void)wholePart(v);
        break;
    }
    case 1: {
        const qint64 v = in.ConsumeIntegral<qint64>();
        (void)Format(QVariant(v), code);
        break;
    }
    case 2: {
        // The day is kept at 28 or below, so it is valid in every month the fuzzer picks.
        const QDate d(in.ConsumeIntegralInRange(-5000, 12000), in.ConsumeIntegralInRange(1, 12),
                      in.ConsumeIntegralInRange(1, 28));
        const QTime t(in.ConsumeIntegralInRange(0, 23), in.ConsumeIntegralInRange(0, 59),
                      in.ConsumeIntegralInRange(0, 59));
        (void)FormatDate(QDateTime(d, t), code);
        (void)Format(QVariant(QDateTime(d, t)), code);
        (void)rocYear(d.year());
        break;
    }
    default: {
        // This consumes all remaining bytes, so it must be the last draw from the provider in this
        // branch.
        const QString value = qdxfuzz::text(in.ConsumeRemainingBytesAsString());
        (void)dateValueOf(QVariant(value));
        (void)Format(QVariant(value), code);
        (void)ordinaryText(QVariant(value));
        break;
    }
    }
    return 0;
}
