/*
 * Sends bytes into the running document of a print view as raw blocks. The channel keeps only the
 * device context and looks the view up on each call, so open, write, finish and name all see
 * whether a document is still running. open records whether one was found; write splits the bytes
 * into blocks of at most kMaxPassthroughPayload bytes; finish reports whether the channel is still
 * usable with no recorded error and then marks it closed. passthroughBlock is the separate byte
 * layout of one block, with its two-byte count prefix.
 */
#include "platform/passthrough_channel.h"

#include "platform/print_view.h"

namespace qdx {

void checkPassthroughPayload(qsizetype size) {
    if (size > kMaxPassthroughPayload)
        throw QdxError(ErrOverflow, QStringLiteral("Overflow (a passthrough block of %1 bytes; at most %2)")
                                        .arg(size).arg(kMaxPassthroughPayload));
}

QByteArray passthroughBlock(QByteArrayView payload) {
    checkPassthroughPayload(payload.size());
    QByteArray block;
    block.reserve(payload.size() + 2);
    // The count is little-endian: a 300-byte payload starts with 0x2C, 0x01.
    block.append(static_cast<char>(payload.size() & 0xFF));
    block.append(static_cast<char>(payload.size() >> 8));
    block.append(payload);
    return block;
}

PassthroughChannel::PassthroughChannel(PrintView& view) : deviceContext_(view.DeviceContext()) {}

PassthroughChannel::PassthroughChannel(qint64 deviceContext) : deviceContext_(deviceContext) {}

PrintView* PassthroughChannel::view() const {
    PrintView* v = PrintView::fromDeviceContext(deviceContext_);
    return v && v->isDocumentOpen() ? v : nullptr;
}

bool PassthroughChannel::isOpen() const { return open_ && view(); }

QString PassthroughChannel::name() const {
    const PrintView* v = view();
    // With no view left, the name falls back to the number so an error can still say which job it
    // was.
    return v ? v->DeviceName() : QStringLiteral("device context %1").arg(deviceContext_);
}

bool PassthroughChannel::open() {
    clearError();
    open_ = view() != nullptr;
    if (!open_)
        return fail(QdxError(ErrInvalidArgument, QStringLiteral("Invalid procedure call or argument (no running print job for device context %1)")
                                                     .arg(deviceContext_)));
    return true;
}

bool PassthroughChannel::write(QByteArrayView bytes) {
    if (!isOpen())
        return fail(QdxError(ErrInvalidArgument, QStringLiteral("Invalid procedure call or argument (no running print job for device context %1)")
                                                     .arg(deviceContext_)));
    PrintView* v = view();
    // An empty write still adds one empty block, so every successful write yields at least one
    // block.
    if (bytes.isEmpty()) {
        v->addRawBlock(QByteArray());
        return true;
    }
    // Slices follow one another in order: 70000 bytes become blocks of 32767, 32767 and 4466.
    for (qsizetype at = 0; at < bytes.size(); at += kMaxPassthroughPayload)
        v->addRawBlock(bytes.sliced(at, std::min(kMaxPassthroughPayload, bytes.size() - at)).toByteArray());
    return true;
}

bool PassthroughChannel::finish() {
    // Any error recorded since open makes finish false; the channel is closed either way.
    const bool ok = isOpen() && lastError().number == 0;
    open_ = false;
    return ok;
}

} // namespace qdx
