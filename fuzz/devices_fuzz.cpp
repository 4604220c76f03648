// URLEncode and the argument checks of the QR code and ESC/POS builders: an
// argument out of range throws (or gives nothing), never short bytes.
#include "devices/escpos_commands.h"
#include "devices/qr_code.h"
#include "fuzz_support.h"

using namespace qdx;

// Sets up the home once, before any input runs.
extern "C" int LLVMFuzzerInitialize(int*, char***) { qdxfuzz::setUpHome(); return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    int n[8];
    // Each number is either near the byte range (-2..300, which reaches 0, 255 and just past them)
    // or any int.
    for (int& v : n) v = in.ConsumeBool() ? in.ConsumeIntegralInRange(-2, 300) : in.ConsumeIntegral<int>();
    const qint64 big = in.ConsumeIntegral<qint64>();
    // Any UTF-16 unit, lone surrogates included.
    const QChar c(in.ConsumeIntegral<char16_t>());
    const QString text = qdxfuzz::text(in.ConsumeRemainingBytesAsString());

    const QString url = URLEncode(text);
    // Whatever the text, the encoded form holds only characters 32..126.
    for (QChar ch : url) FUZZ_CHECK(ch.unicode() >= 32 && ch.unicode() <= 126, url);

    // Only QdxError is caught; any other exception escapes and stops the run.
    auto guarded = [](auto&& build) {
        try {
            (void)build();
        } catch (const QdxError&) {
        }
    };
    guarded([&] {
        const QByteArray q = QRCodeCmd(n[0], n[1], n[2], text);
        return q;
    });
    guarded([&] {
        const QByteArray utf8 = text.toUtf8();
        const QByteArray q = QRCodeUTF8Cmd(n[0], n[1], n[2], text);
        // Reached only when the builder did not throw: the sequence must be the whole UTF-8 data
        // plus 41 bytes.
        FUZZ_CHECK(q.size() == utf8.size() + 41);
        return q;
    });
    {
        // Not guarded: GEN_QRCode_UTF8 must not throw, and gives either nothing or the full
        // sequence.
        const QByteArray q = GEN_QRCode_UTF8(n[0], n[1], n[2], text);
        FUZZ_CHECK(q.isEmpty() || q.size() == text.toUtf8().size() + 41);
    }
    // Any qint64, including negatives and values far above the limit.
    guarded([&] { return qrStoreHeader(big); });
    guarded([&] { return BarcodeCmd(n[0], n[1], n[2], n[3], n[4], text); });
    guarded([&] { return PageTextCmd(n[0], n[1], n[2], n[3], n[4], n[5], n[6], text); });
    guarded([&] { return PageNVGraphicsCutCmd(n[0], n[1], n[2], n[3], n[4], n[5], n[6]); });
    guarded([&] { return PagePosCmd(n[0], n[1], n[2], n[3], n[4]); });
    guarded([&] { return PageModeCmd(n[0], n[1], n[2]); });
    guarded([&] { return PageModeCmd2(n[0], n[1], n[2]); });
    guarded([&] { return ProcessIdCmd(n[0], n[1], n[2], n[3]); });
    guarded([&] { return ProcessIdNumCmd(big); });
    guarded([&] { return TopLogoSetCmd(n[0], n[1], c, c); });
    guarded([&] { return LogoExtCmd(c, c, c, c, c); });
    guarded([&] { return CutCmd(n[0], n[1]); });
    guarded([&] { return CutValCmd(n[0], n[1]); });
    guarded([&] { return NVGraphicsCmd(n[0], n[1], n[2], n[3]); });
    guarded([&] { return VerticalPosCmd(n[0], n[1]); });
    guarded([&] { return HorizontalPosCmd(n[0], n[1]); });
    guarded([&] { return PageCell30BCmd(n[0], n[1]); });
    guarded([&] { return PageCell26Cmd(n[0], n[1]); });
    guarded([&] { return PageCell30Cmd(n[0], n[1]); });
    guarded([&] { return AutoStatusCmd(n[0]); });
    guarded([&] { return RealTimeRequestCmd(n[0]); });
    guarded([&] { return characterByte(c, "c"); });
    // commandByte gets any qint64, beyond int range as well.
    guarded([&] { return commandByte(big, "n"); });
    return 0;
}
