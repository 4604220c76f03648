// QR codes drawn by the printer itself (GS ( k): model, module size, error
// level, store the data, print. The data are CP950 bytes (QRCodeCmd) or
// UTF-8 bytes (QRCodeUTF8Cmd, GEN_QRCode_UTF8); the whole sequence is the
// data plus 41 bytes. URLEncode makes a web address safe for a code.
#pragma once

#include <QByteArray>
#include <QString>

namespace qdx {

// Sequence from data bytes. Model, size and level must lie in 0..255 and the
// data must fit the store command's signed 16-bit length (at most 32,764
// bytes); otherwise QdxError (Overflow).
QByteArray qrSequence(int model, int size, int level, const QByteArray& data);

QByteArray QRCodeCmd(int model, int size, int level, const QString& text);
QByteArray QRCodeUTF8Cmd(int model, int size, int level, const QString& text);
// As QRCodeUTF8Cmd, but never throws: an argument out of range is written to
// the error file and the result is empty (no sequence with missing bytes).
QByteArray GEN_QRCode_UTF8(int qrModel, int qrSize, int qrErrorLevel, const QString& printData);

// Characters 32..126 stay as they are; every other character becomes its
// UTF-8 bytes, each as "%" and two upper-case hex digits.
QString URLEncode(const QString& url);

// The store command's header (1D 28 6B pL pH 31 50 30) for `count` data bytes.
QByteArray qrStoreHeader(qsizetype count);
// The single steps of the sequence: model, module size, error level, print.
QByteArray qrModelCmd(int model);
QByteArray qrModuleSizeCmd(int size);
QByteArray qrErrorLevelCmd(int level);
QByteArray qrPrintCmd();

} // namespace qdx
