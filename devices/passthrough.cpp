#include "devices/passthrough.h"

#include "core/cp950.h"
#include "core/log.h"
#include "devices/qr_code.h"
#include "platform/passthrough_channel.h"

namespace qdx {
namespace {

// Exactly one block, or QdxError.
void sendBlock(qint64 deviceContext, QByteArrayView payload) {
    checkPassthroughPayload(payload.size());
    PassthroughChannel ch(deviceContext);
    if (!ch.open() || !ch.write(payload)) throw QdxError(ch.lastError().number, ch.lastError().description);
}

template <typename Fn>
void guarded(const char* procedure, Fn&& fn) {
    try {
        fn();
    } catch (const QdxError& e) {
        ShowError(QString::fromLatin1(procedure), e.error());
    }
}

} // namespace

void EscText(qint64 deviceContext, const QString& text) {
    guarded("frmTM88II_EscText", [&] { sendBlock(deviceContext, toCp950(text).view()); });
}

void EscTextLF(qint64 deviceContext, const QString& text) {
    guarded("frmTM88II_EscTextLF", [&] { sendBlock(deviceContext, toCp950(text).raw() + '\n'); });
}

void EscByte(qint64 deviceContext, const QByteArray& bytes) {
    guarded("frmTM88II_EscByte", [&] { sendBlock(deviceContext, bytes); });
}

void EscByte2(qint64 deviceContext, const QByteArray& bytes) {
    guarded("frmTM88II_EscByte2", [&] {
        const QByteArrayView all(bytes);
        sendBlock(deviceContext, all.first(std::min<qsizetype>(all.size(), 128)));
        if (all.size() > 128) sendBlock(deviceContext, all.sliced(128));
    });
}

void Esc_QRCode(qint64 deviceContext, const QString& qrText, const QString& lines) {
    const QString procedure = QStringLiteral("frmTM88II_Esc_QRCode");
    bool failed = false;
    try {
        sendBlock(deviceContext, QByteArrayView("\x1B\x61\x01", 3));
        if (!qrText.isEmpty()) {
            const QByteArray data = toCp950(qrText).raw();
            sendBlock(deviceContext, QByteArrayView("\x1D\x28\x6B\x03\x00\x31\x43\x07", 8));
            sendBlock(deviceContext, qrStoreHeader(data.size()));
            for (qsizetype i = 0; i < data.size(); ++i) sendBlock(deviceContext, QByteArrayView(data).sliced(i, 1));
            sendBlock(deviceContext, QByteArrayView("\x1D\x28\x6B\x03\x00\x31\x51\x30", 8));
        }
        if (!lines.isEmpty()) {
            for (const QString& piece : lines.split(QLatin1Char('\\')))
                sendBlock(deviceContext, toCp950(piece).raw() + "\r\n");
        }
        sendBlock(deviceContext, QByteArrayView("\x1B\x64\x02", 3));
    } catch (const QdxError& e) {
        failed = true;
        ShowError(procedure, e.error());
    }
    try {
        sendBlock(deviceContext, QByteArrayView("\x1B\x40", 2));
    } catch (const QdxError& e) {
        // Already shown once for this call: record only.
        if (failed) LogError(procedure, e.error());
        else ShowError(procedure, e.error());
    }
}

} // namespace qdx
