// Passthrough: ESC/POS bytes inside a running document of the printing
// control, found by its device context (PrintView::DeviceContext). Each call
// adds one block (two for EscByte2) in call order; the printer receives the
// payloads as they are, in that order, when the layout ends the document.
// The caller begins and ends the document; these only add blocks.
//
// A failure (no running document for the handle, a payload over 32,767
// bytes) shows and records the routine's error ("frmTM88II_EscText", ...)
// and sends nothing of that call; the caller goes on.
#pragma once

#include <QByteArray>
#include <QString>

namespace qdx {

// The text's CP950 bytes in one block.
void EscText(qint64 deviceContext, const QString& text);
// The text's CP950 bytes and LF in one block.
void EscTextLF(qint64 deviceContext, const QString& text);
// All bytes in one block.
void EscByte(qint64 deviceContext, const QByteArray& bytes);

// The same sends for a form of its own: a failure is shown and recorded
// under `procedure` ("frmTMSlip_EscText", ...) in place of the default name.
void EscText(qint64 deviceContext, const QString& text, const QString& procedure);
void EscTextLF(qint64 deviceContext, const QString& text, const QString& procedure);
void EscByte(qint64 deviceContext, QByteArrayView bytes, const QString& procedure);
// The first 128 bytes in one block, the rest (when any) in a second.
void EscByte2(qint64 deviceContext, const QByteArray& bytes);

// A QR code of CP950 text at module size 7, centred, with caption lines
// (split at "\", each followed by CR LF), a feed of two lines and ESC @.
// Each data byte goes in a block of its own. ESC @ is sent also after a
// failure.
void Esc_QRCode(qint64 deviceContext, const QString& qrText, const QString& lines);

} // namespace qdx
