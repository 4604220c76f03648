// Raw printer bytes inside the running document of a printing control: each
// write becomes one raw block of the document, in printing order, and the
// printer gets the blocks' bytes when the layout ends the document. The
// channel neither begins nor ends the document.
#pragma once

#include "platform/channel.h"

namespace qdx {

class PrintView;

// Largest payload of one block: its count is a signed 16-bit number.
constexpr qsizetype kMaxPassthroughPayload = 32767;

// Throws QdxError (Overflow) when a payload is too long for one block.
void checkPassthroughPayload(qsizetype size);

// The block as the printer driver's passthrough escape takes it: count low
// byte, count high byte, payload. Throws QdxError (Overflow) past the
// largest payload.
QByteArray passthroughBlock(QByteArrayView payload);

class PassthroughChannel : public Channel {
public:
    // The control whose running document takes the bytes.
    explicit PassthroughChannel(PrintView& view);
    // The control found by the device context of its running document.
    explicit PassthroughChannel(qint64 deviceContext);

    // True when the control has a running document.
    bool open() override;
    // One block per write; a write longer than a block goes in several
    // blocks, in order.
    bool write(QByteArrayView bytes) override;
    bool finish() override;
    void close() override { open_ = false; }
    bool isOpen() const override;
    QString name() const override;

private:
    // Found afresh each time: the handle names only a running document, so
    // an ended document or a control gone is never written to.
    PrintView* view() const;
    qint64 deviceContext_ = 0;
    bool open_ = false;
};

} // namespace qdx
