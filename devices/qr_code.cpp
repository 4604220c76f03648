/*
 * Builds the printer's own QR commands as byte arrays. Separate builders make the model, module
 * size, error level, store header and print steps, and qrSequence joins them around the data
 * bytes. The two public builders differ only in how text becomes bytes, CP950 or UTF-8.
 * GEN_QRCode_UTF8 runs the UTF-8 builder inside trappedLogged. URLEncode is independent of the
 * rest and works on text.
 */
#include "devices/qr_code.h"

#include "common/bytes.h"
#include "core/cp950.h"
#include "core/log.h"
#include "core/trap.h"
#include "devices/escpos_commands.h"

namespace qdx {
namespace {

// The store command's length is a signed 16-bit number: data plus 3.
constexpr qsizetype kMaxStoreLength = 32767;

} // namespace

QByteArray qrStoreHeader(qsizetype count) {
    if (count < 0 || count > kMaxStoreLength - 3)
        throw QdxError(ErrOverflow, QStringLiteral("Overflow (QR data of %1 bytes is too long)").arg(count));
    // Example: 300 data bytes give p = 303, stored low byte first as 0x2F and then 0x01. The limit
    // of 32764 keeps p at or below 32767.
    const qsizetype p = count + 3;
    QByteArray out("\x1D\x28\x6B\x00\x00\x31\x50\x30", 8);
    out[3] = static_cast<char>(p & 0xFF);
    out[4] = static_cast<char>(p >> 8);
    return out;
}

QByteArray qrModelCmd(int model) {
    QByteArray out("\x1D\x28\x6B\x04\x00\x31\x41", 7);
    // Seven fixed bytes, the model byte and a trailing zero make 9 bytes in all.
    return out.append(static_cast<char>(commandByte(model, "model"))).append('\0');
}

QByteArray qrModuleSizeCmd(int size) {
    return QByteArray("\x1D\x28\x6B\x03\x00\x31\x43", 7).append(static_cast<char>(commandByte(size, "size")));
}

QByteArray qrErrorLevelCmd(int level) {
    return QByteArray("\x1D\x28\x6B\x03\x00\x31\x45", 7).append(static_cast<char>(commandByte(level, "level")));
}

QByteArray qrPrintCmd() { return QByteArray("\x1D\x28\x6B\x03\x00\x31\x51\x30", 8); }

QByteArray qrSequence(int model, int size, int level, const QByteArray& data) {
    // Every argument is checked before any byte is laid out.
    const QByteArray head = qrModelCmd(model) + qrModuleSizeCmd(size) + qrErrorLevelCmd(level);
    const QByteArray store = qrStoreHeader(data.size());
    QByteArray out;
    // 41 = 9 (model) + 8 (size) + 8 (level) + 8 (store header) + 8 (print).
    out.reserve(data.size() + 41);
    out.append(head).append(store).append(data).append(qrPrintCmd());
    return out;
}

QByteArray QRCodeCmd(int model, int size, int level, const QString& text) {
    return qrSequence(model, size, level, toCp950(text).raw());
}

QByteArray QRCodeUTF8Cmd(int model, int size, int level, const QString& text) {
    return qrSequence(model, size, level, EncodeToBytes(text));
}

QByteArray GEN_QRCode_UTF8(int qrModel, int qrSize, int qrErrorLevel, const QString& printData) {
    return trappedLogged(QStringLiteral("frmTM88II_GEN_QRCode_UTF8"),
                         [&] { return QRCodeUTF8Cmd(qrModel, qrSize, qrErrorLevel, printData); });
}

QString URLEncode(const QString& url) {
    static const char kHex[] = "0123456789ABCDEF";
    QString out;
    out.reserve(url.size());
    for (qsizetype i = 0; i < url.size(); ++i) {
        const QChar c = url.at(i);
        // Example: "é" becomes "%C3%A9" and a tab becomes "%09".
        if (c.unicode() >= 32 && c.unicode() <= 126) {
            out.append(c);
            continue;
        }
        // A surrogate pair is one character; a lone surrogate has no UTF-8
        // form and is encoded as U+FFFD.
        qsizetype len = 1;
        if (c.isHighSurrogate() && i + 1 < url.size() && url.at(i + 1).isLowSurrogate()) len = 2;
        const QByteArray utf8 = QStringView(url).sliced(i, len).toUtf8();
        for (char b : utf8) {
            const auto u = static_cast<unsigned char>(b);
            out.append(u'%').append(QLatin1Char(kHex[u >> 4])).append(QLatin1Char(kHex[u & 15]));
        }
        // Skips the low half of a pair; the loop's ++i then moves past it.
        i += len - 1;
    }
    return out;
}

} // namespace qdx
