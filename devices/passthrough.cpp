#include "devices/passthrough.h"

#include "core/cp950.h"
#include "core/log.h"
#include "devices/escpos_writer.h"
#include "platform/passthrough_channel.h"

namespace qdx {
namespace {

void openOrThrow(Channel& ch) {
    if (!ch.open()) throw QdxError(ch.lastError().number, ch.lastError().description);
}

// Exactly one block, or QdxError.
void sendBlock(qint64 deviceContext, QByteArrayView payload) {
    checkPassthroughPayload(payload.size());
    PassthroughChannel ch(deviceContext);
    openOrThrow(ch);
    if (!ch.write(payload)) throw QdxError(ch.lastError().number, ch.lastError().description);
}

template <typename Fn>
void guarded(const QString& procedure, Fn&& fn) {
    try {
        fn();
    } catch (const QdxError& e) {
        ShowError(procedure, e.error());
    }
}

template <typename Fn>
void guarded(const char* procedure, Fn&& fn) {
    guarded(QString::fromLatin1(procedure), std::forward<Fn>(fn));
}

} // namespace

void EscText(qint64 deviceContext, const QString& text) {
    EscText(deviceContext, text, QStringLiteral("frmTM88II_EscText"));
}

void EscTextLF(qint64 deviceContext, const QString& text) {
    EscTextLF(deviceContext, text, QStringLiteral("frmTM88II_EscTextLF"));
}

void EscByte(qint64 deviceContext, const QByteArray& bytes) {
    EscByte(deviceContext, QByteArrayView(bytes), QStringLiteral("frmTM88II_EscByte"));
}

void EscText(qint64 deviceContext, const QString& text, const QString& procedure) {
    guarded(procedure, [&] { sendBlock(deviceContext, toCp950(text).view()); });
}

void EscTextLF(qint64 deviceContext, const QString& text, const QString& procedure) {
    guarded(procedure, [&] { sendBlock(deviceContext, toCp950(text).raw() + '\n'); });
}

void EscByte(qint64 deviceContext, QByteArrayView bytes, const QString& procedure) {
    guarded(procedure, [&] { sendBlock(deviceContext, bytes); });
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
        PassthroughChannel ch(deviceContext);
        openOrThrow(ch);
        // One block per command and per caption line; the data go one byte
        // a block. Model and error level are the printer's own.
        EscPosWriter out(ch, PaperProfile::byName(u"80mm-driver"));
        out.align(Align::Centre);
        if (!qrText.isEmpty()) {
            const QByteArray data = toCp950(qrText).raw();
            out.qrModuleSize(7).qrStore(data.size());
            for (qsizetype i = 0; i < data.size(); ++i) out.raw(QByteArrayView(data).sliced(i, 1));
            out.qrPrint();
        }
        if (!lines.isEmpty()) {
            for (const QString& piece : lines.split(QLatin1Char('\\'))) {
                const Cp950Bytes text = toCp950(piece);
                checkPassthroughPayload(text.size() + 2);
                out.line(text, LineEnd::CrLf);
            }
        }
        out.feed(2);
    } catch (const QdxError& e) {
        failed = true;
        ShowError(procedure, e.error());
    }
    try {
        PassthroughChannel ch(deviceContext);
        openOrThrow(ch);
        EscPosWriter(ch).init();
    } catch (const QdxError& e) {
        // Already shown once for this call: record only.
        if (failed) LogError(procedure, e.error());
        else ShowError(procedure, e.error());
    }
}

} // namespace qdx
