/*
 * Adds ESC/POS payloads to a running document of the printing control, found by its device
 * context. Each routine runs its work inside trapped under a procedure name, so a thrown failure
 * is handled there and the caller goes on. sendBlock checks the size, opens a fresh
 * PassthroughChannel and makes one write. Two sendBlock calls therefore mean two opens and two
 * blocks. Esc_QRCode instead keeps one channel and builds its commands with EscPosWriter, then
 * sends the init reset on a second channel.
 */
#include "devices/passthrough.h"

#include "core/cp950.h"
#include "core/log.h"
#include "core/trap.h"
#include "devices/escpos_writer.h"
#include "platform/passthrough_channel.h"

namespace qdx {
namespace {

void openOrThrow(Channel& ch) {
    if (!ch.open()) ch.throwLastError();
}

// Exactly one block, or QdxError.
void sendBlock(qint64 deviceContext, QByteArrayView payload) {
    // The size check comes before the channel is opened, so an oversized payload opens and sends
    // nothing.
    checkPassthroughPayload(payload.size());
    PassthroughChannel ch(deviceContext);
    openOrThrow(ch);
    if (!ch.write(payload)) ch.throwLastError();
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
    trapped(procedure, [&] { sendBlock(deviceContext, toCp950(text).view()); });
}

void EscTextLF(qint64 deviceContext, const QString& text, const QString& procedure) {
    trapped(procedure, [&] { sendBlock(deviceContext, toCp950(text).raw() + '\n'); });
}

void EscByte(qint64 deviceContext, QByteArrayView bytes, const QString& procedure) {
    trapped(procedure, [&] { sendBlock(deviceContext, bytes); });
}

void EscByte2(qint64 deviceContext, const QByteArray& bytes) {
    trapped(QStringLiteral("frmTM88II_EscByte2"), [&] {
        const QByteArrayView all(bytes);
        // Example: a 300-byte array goes as bytes 0 to 127 in the first block and 128 to 299 in
        // the second; 100 bytes go in a single block.
        sendBlock(deviceContext, all.first(std::min<qsizetype>(all.size(), 128)));
        if (all.size() > 128) sendBlock(deviceContext, all.sliced(128));
    });
}

void Esc_QRCode(qint64 deviceContext, const QString& qrText, const QString& lines) {
    const QString procedure = QStringLiteral("frmTM88II_Esc_QRCode");
    const bool sent = trapped(procedure, [&] {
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
                // The check counts the two CR LF bytes the line adds, and it is made before the
                // line is written, so a caption line that is too long sends none of its bytes.
                checkPassthroughPayload(text.size() + 2);
                out.line(text, LineEnd::CrLf);
            }
        }
        out.feed(2);
        return true;
    }, false);
    // The reset opens its own channel, so it is attempted whether or not the QR channel failed.
    const auto reset = [&] {
        PassthroughChannel ch(deviceContext);
        openOrThrow(ch);
        EscPosWriter(ch).init();
    };
    // Already shown once for this call: record only.
    if (sent) trapped(procedure, reset);
    else trappedLogged(procedure, reset);
}

} // namespace qdx
