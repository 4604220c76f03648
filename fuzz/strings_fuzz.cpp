// The splitter, the quote cleaner, the check sum and the stroke count.
#include "core/run_error.h"
#include "common/strings.h"
#include "fuzz_support.h"

using namespace qdx;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const QString delimiter = qdxfuzz::text(in.ConsumeRandomLengthString(3));
    const QString qualifier = qdxfuzz::text(in.ConsumeRandomLengthString(2));
    const QString escape = qdxfuzz::text(in.ConsumeRandomLengthString(2));
    // Each flag takes its own byte before the rest becomes the text.
    const bool merge = in.ConsumeBool(), dropEscape = in.ConsumeBool(), strip = in.ConsumeBool();
    const QString text = qdxfuzz::text(in.ConsumeRemainingBytesAsString());

    const QStringList fields = SplitQuoted(text, delimiter, qualifier, merge, escape, dropEscape, strip);
    // Without escapes, merging or stripping the fields joined by the
    // delimiter give the text back.
    if (!delimiter.isEmpty() && escape.isEmpty() && !merge && !strip)
        FUZZ_CHECK(fields.join(delimiter) == text, text + QStringLiteral(" | ") + delimiter + QStringLiteral(" | ") + qualifier);

    const QString unquoted = UnQuote(text);
    // UnQuote may drop at most two characters and never adds any: a four-character "ab" with
    // quotes must come back with two to four characters.
    FUZZ_CHECK(unquoted.size() <= text.size() && unquoted.size() + 2 >= text.size());
    (void)QuotStr(text);
    (void)trimSpaces(text);
    (void)RemoveLineBreaks(text);
    // TextCheckSum may raise QdxError. The round-trip check runs only when a sum was produced.
    try {
        const qint32 sum = TextCheckSum(text);
        FUZZ_CHECK(TextCheckSumIs(text, sum));
    } catch (const QdxError&) {
    }
    const int strokes = StrokeCount(text);
    // Any text, including empty, must give a stroke count from 0 to 99.
    FUZZ_CHECK(strokes >= 0 && strokes < 100, QString::number(strokes));
    return 0;
}
